// SPDX-License-Identifier: MIT
#include "engine/platform/Notifications.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/platform/ServiceSlot.h"

namespace zv {

namespace {
ServiceSlot<LocalNotifications, DesktopLocalNotifications>& Slot() {
    static ServiceSlot<LocalNotifications, DesktopLocalNotifications> slot;
    return slot;
}

int64_t Seconds(NotificationTime t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
NotificationTime FromSeconds(int64_t s) {
    return NotificationTime{} + std::chrono::seconds(s);
}

nlohmann::json ToJson(const Notification& n) {
    return {{"id", n.id},
            {"title", n.title},
            {"text", n.text},
            {"channel", n.channelId},
            {"fireTime", Seconds(n.fireTime)}};
}

bool FromJson(const nlohmann::json& j, Notification& n) {
    if (!j.is_object() || !j.value("id", nlohmann::json()).is_number_integer() ||
        !j.value("title", nlohmann::json()).is_string() || !j.value("text", nlohmann::json()).is_string() ||
        !j.value("channel", nlohmann::json()).is_string() ||
        !j.value("fireTime", nlohmann::json()).is_number_integer())
        return false;
    n.id = j["id"].get<int>();
    n.title = j["title"].get<std::string>();
    n.text = j["text"].get<std::string>();
    n.channelId = j["channel"].get<std::string>();
    n.fireTime = FromSeconds(j["fireTime"].get<int64_t>());
    return true;
}
}  // namespace

LocalNotifications& LocalNotifications::Get() {
    return Slot().Get();
}

void LocalNotifications::Set(std::unique_ptr<LocalNotifications> service) {
    Slot().Set(std::move(service));
}

void NotificationStore::RegisterChannel(const NotificationChannel& channel) {
    auto it =
        std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Changed();
}

int NotificationStore::Schedule(const Notification& notification) {
    bool known = std::any_of(channels_.begin(), channels_.end(),
                             [&](const auto& c) { return c.id == notification.channelId; });
    if (!known) {
        Log::Error("Notifications: no channel \"", notification.channelId, "\"; not scheduled");
        return 0;
    }
    Notification n = notification;
    n.id = nextId_++;
    scheduled_.push_back(n);
    Changed();
    return n.id;
}

void NotificationStore::CancelAllScheduled() {
    scheduled_.clear();
    Changed();
}

void NotificationStore::RemoveAllShown() {
    shown_.clear();
    Changed();
}

std::vector<Notification> NotificationStore::ShowDue(NotificationTime now) {
    std::vector<Notification> due;
    auto it = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                    [&](const Notification& n) { return n.fireTime > now; });
    due.assign(it, scheduled_.end());
    scheduled_.erase(it, scheduled_.end());
    shown_.insert(shown_.end(), due.begin(), due.end());
    return due;
}

std::string DesktopLocalNotifications::FilePath() {
    return Paths::UserDataFolder() + "/notifications.json";
}

DesktopLocalNotifications::DesktopLocalNotifications() {
    Load();
    std::vector<Notification> due = ShowDue(Now());
    for (const Notification& n : due)
        Log::Info("Reminder: ", n.title, " \xE2\x80\x94 ", n.text);
    if (!due.empty())
        Changed();
}

void DesktopLocalNotifications::Load() {
    std::string file = FilePath();
    if (!std::filesystem::exists(file))
        return;
    std::string error;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error);
    if (!parsed || !parsed->is_object()) {
        Log::Error("Notifications: ", file, " is not a JSON object (", parsed ? "another value" : error,
                   "); starting with none scheduled");
        return;
    }
    nlohmann::json& doc = *parsed;
    auto list = [&](const char* key, std::vector<Notification>& out) {
        if (!doc.contains(key) || !doc[key].is_array())
            return;
        for (const auto& item : doc[key]) {
            Notification n;
            if (FromJson(item, n)) {
                out.push_back(n);
                nextId_ = std::max(nextId_, n.id + 1);
            } else {
                Log::Error("Notifications: an entry of ", file, " is malformed; skipped");
            }
        }
    };
    list("scheduled", scheduled_);
    list("shown", shown_);
    if (doc.contains("channels") && doc["channels"].is_array()) {
        for (const auto& c : doc["channels"]) {
            if (!c.is_object() || !c.value("id", nlohmann::json()).is_string())
                continue;
            channels_.push_back({c["id"].get<std::string>(), c.value("name", std::string()),
                                 c.value("description", std::string()), c.value("importance", 3)});
        }
    }
}

void DesktopLocalNotifications::Changed() {
    nlohmann::json doc{{"channels", nlohmann::json::array()},
                       {"scheduled", nlohmann::json::array()},
                       {"shown", nlohmann::json::array()}};
    for (const auto& c : channels_)
        doc["channels"].push_back(
            {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    for (const auto& n : scheduled_)
        doc["scheduled"].push_back(ToJson(n));
    for (const auto& n : shown_)
        doc["shown"].push_back(ToJson(n));
    std::string file = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(2) << '\n';
        if (!out) {
            Log::Error("Notifications: cannot write ", temp);
            return;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec)
        Log::Error("Notifications: cannot replace ", file, ": ", ec.message());
}

void ClockedLocalNotifications::Advance(std::chrono::system_clock::duration by) {
    now_ += by;
    ShowDue(now_);
}

int ClockedLocalNotifications::Schedule(const Notification& notification) {
    int id = NotificationStore::Schedule(notification);
    if (id != 0) {
        history.push_back(scheduled_.back());
        ShowDue(now_);
    }
    return id;
}

void ClockedLocalNotifications::CancelAllScheduled() {
    ++cancelCalls;
    NotificationStore::CancelAllScheduled();
}

void ClockedLocalNotifications::RemoveAllShown() {
    ++removeCalls;
    NotificationStore::RemoveAllShown();
}

}  // namespace zv
