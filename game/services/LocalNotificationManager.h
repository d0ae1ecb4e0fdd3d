// SPDX-License-Identifier: MIT
// The daily reminder: whenever the game goes to the background one local
// notification is scheduled for 24 hours later, on the game's own channel;
// whenever it comes back (or starts) every notification of the game,
// scheduled or shown, is withdrawn. The title and text are drawn once per
// run from the authored message list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SingletonComponent.h"
#include "engine/resources/Asset.h"

namespace game {

class PushNotificationProperty {
public:
    std::vector<std::string> t;
    std::vector<std::string> b;

    const std::vector<std::string>& Title() const { return t; }
    void SetTitle(std::vector<std::string> value) { t = std::move(value); }
    const std::vector<std::string>& Body() const { return b; }
    void SetBody(std::vector<std::string> value) { b = std::move(value); }
};

class PushNotificationMessages : public zv::Asset {
public:
    PushNotificationProperty pushNotificationProperty;
};

class LocalNotificationManager : public zv::SingletonComponent<LocalNotificationManager> {
public:
    static constexpr const char* CHANNEL_ID = "com.zv.quarvel.sdk.ANDROID";
    static constexpr const char* CHANNEL_NAME = "Quarvel Channel";
    static constexpr const char* CHANNEL_DESCRIPTION = "This channel for Quarvel Games";
    static constexpr int CHANNEL_IMPORTANCE = 4;  // high
    static constexpr int DELAY_HOURS = 24;
    // The authored list used when none is set.
    static constexpr const char* MESSAGES_PATH = "Notifications/PushNotificationMessages";

    std::string title;
    std::string body;
    std::shared_ptr<PushNotificationMessages> messages;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pause) override;

    void ClearNotification();
    void SetMessages();
    std::string GetitleMessage(int i) const;
    std::string GetBodyMessage(int i) const;
    void SetNotification(const std::string& newTitle, const std::string& newBody);
    void SetOneDayNotificaiton();
    // Android asks no permission for local notifications.
    void RequestAuthorization() {}
};

}  // namespace game
