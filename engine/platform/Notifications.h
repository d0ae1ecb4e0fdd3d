// SPDX-License-Identifier: MIT
// Local notifications: channels, notifications scheduled for a fire time,
// cancelling everything scheduled, removing everything already shown.
//
// Forms: DesktopLocalNotifications keeps the scheduled and shown ones in
// notifications.json in the user's data folder; when the program starts,
// one that has come due meanwhile is shown (a line in the log: the desktop
// has no notification tray of ours) and counts as shown. ClockedLocal-
// Notifications is the test form: its clock is set by the test, and a
// scheduled notification is shown when the clock passes its fire time.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zv {

using NotificationTime = std::chrono::system_clock::time_point;

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    // none 0, low 2, default 3, high 4.
    int importance = 3;
};

struct Notification {
    int id = 0;
    std::string title;
    std::string text;
    std::string channelId;
    NotificationTime fireTime;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // Registers a channel or replaces one with the same id.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules on a channel; returns the id the platform gave it.
    virtual int Schedule(const Notification& notification) = 0;
    virtual void CancelAllScheduled() = 0;
    virtual void RemoveAllShown() = 0;
    // The device's current time.
    virtual NotificationTime Now() const = 0;

    virtual std::vector<NotificationChannel> channels() const = 0;
    virtual std::vector<Notification> scheduled() const = 0;
    virtual std::vector<Notification> shown() const = 0;

    static LocalNotifications& Get();
    // nullptr goes back to the desktop form.
    static void Set(std::unique_ptr<LocalNotifications> service);
};

// Shared bookkeeping of both forms.
class NotificationStore : public LocalNotifications {
public:
    void RegisterChannel(const NotificationChannel& channel) override;
    int Schedule(const Notification& notification) override;
    void CancelAllScheduled() override;
    void RemoveAllShown() override;
    std::vector<NotificationChannel> channels() const override { return channels_; }
    std::vector<Notification> scheduled() const override { return scheduled_; }
    std::vector<Notification> shown() const override { return shown_; }

protected:
    // Moves scheduled notifications due at `now` to the shown ones; returns them.
    std::vector<Notification> ShowDue(NotificationTime now);
    virtual void Changed() {}

    std::vector<NotificationChannel> channels_;
    std::vector<Notification> scheduled_;
    std::vector<Notification> shown_;
    int nextId_ = 1;
};

class DesktopLocalNotifications : public NotificationStore {
public:
    // Reads the file and shows what has come due since the last run.
    DesktopLocalNotifications();
    NotificationTime Now() const override { return std::chrono::system_clock::now(); }
    static std::string FilePath();

protected:
    void Changed() override;

private:
    void Load();
};

class ClockedLocalNotifications : public NotificationStore {
public:
    explicit ClockedLocalNotifications(NotificationTime start = NotificationTime{} +
                                                                std::chrono::hours(24 * 365 * 50))
        : now_(start) {}
    NotificationTime Now() const override { return now_; }
    // Moves the clock; notifications that fall due are shown.
    void Advance(std::chrono::system_clock::duration by);
    // Every notification ever scheduled, in order.
    std::vector<Notification> history;
    int cancelCalls = 0;
    int removeCalls = 0;

    int Schedule(const Notification& notification) override;
    void CancelAllScheduled() override;
    void RemoveAllShown() override;

private:
    NotificationTime now_;
};

}  // namespace zv
