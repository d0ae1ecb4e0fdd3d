// SPDX-License-Identifier: MIT
#include "game/services/LocalNotificationManager.h"

#include <chrono>

#include "engine/core/Catalogue.h"
#include "engine/core/Random.h"
#include "engine/platform/Notifications.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/Quarvel.h"

namespace game {

namespace {
// An index outside the list gives an empty string. The two lists may differ in length: with three
// titles and two bodies, index 2 has a title but an empty body, and SetOneDayNotificaiton then
// schedules nothing.
std::string Entry(const std::vector<std::string>& list, int i) {
    if (i < 0 || static_cast<size_t>(i) >= list.size())
        return {};
    return list[static_cast<size_t>(i)];
}
}  // namespace

void LocalNotificationManager::Awake() {
    SingletonComponent::Awake();
    // A list that is already set is kept. If loading fails `messages` stays null, which the
    // methods below treat as an empty list.
    if (!messages) {
        messages = zv::Resources::Load<PushNotificationMessages>(MESSAGES_PATH);
        if (!messages)
            Quarvel::LogError(std::string("No reminder messages at ") + MESSAGES_PATH +
                              "; no reminders this run");
    }
}

// The text is drawn here because a later pause only reads `title` and `body`; a pause before this
// finds them empty unless SetNotification has filled them.
void LocalNotificationManager::Start() {
    ClearNotification();
    SetMessages();
}

void LocalNotificationManager::OnApplicationPause(bool pause) {
    // Done in both directions: on the way out it removes the reminder of an earlier pause, so that
    // repeated pauses do not pile up reminders.
    ClearNotification();
    if (!pause) {
        Quarvel::Log("cancel All Notifications");
        return;
    }
    Quarvel::Log("setOneDay Notification");
    SetOneDayNotificaiton();
}

void LocalNotificationManager::ClearNotification() {
    zv::LocalNotifications& service = zv::LocalNotifications::Get();
    service.CancelAllScheduled();
    service.RemoveAllShown();
}

void LocalNotificationManager::SetMessages() {
    int count = messages ? static_cast<int>(messages->pushNotificationProperty.Title().size()) : 0;
    // Title and body share one index, so entries at the same position belong together. Only the
    // titles are counted; with none, whatever index comes back, Entry yields an empty title.
    int i = zv::Random::Range(0, count);
    title = GetitleMessage(i);
    body = GetBodyMessage(i);
}

std::string LocalNotificationManager::GetitleMessage(int i) const {
    return messages ? Entry(messages->pushNotificationProperty.Title(), i) : std::string();
}

std::string LocalNotificationManager::GetBodyMessage(int i) const {
    return messages ? Entry(messages->pushNotificationProperty.Body(), i) : std::string();
}

// Replaces the drawn text for the pauses that follow, until SetMessages draws again. An empty
// title or body turns the reminder off.
void LocalNotificationManager::SetNotification(const std::string& newTitle, const std::string& newBody) {
    title = newTitle;
    body = newBody;
}

// Adds a reminder without cancelling earlier ones, so a caller other than OnApplicationPause has
// to call ClearNotification first to keep just one.
void LocalNotificationManager::SetOneDayNotificaiton() {
    if (title.empty() || body.empty())
        return;
    zv::LocalNotifications& service = zv::LocalNotifications::Get();
    // Registered before scheduling because the notification refers to the channel by its id, and
    // Android 8 and later does not show a notification whose channel does not exist.
    service.RegisterChannel({CHANNEL_ID, CHANNEL_NAME, CHANNEL_DESCRIPTION, CHANNEL_IMPORTANCE});
    zv::Notification n;
    // `title` and `body` keep the authored entries; they go through Tr at each scheduling, not
    // when they are drawn.
    n.title = zv::Tr(title);
    n.text = zv::Tr(body);
    n.channelId = CHANNEL_ID;
    n.fireTime = service.Now() + std::chrono::hours(DELAY_HOURS);
    service.Schedule(n);
}

ZV_REGISTER_TYPE(PushNotificationProperty) {
    type.Field("t", &PushNotificationProperty::t).Field("b", &PushNotificationProperty::b);
}

ZV_REGISTER_TYPE(PushNotificationMessages) {
    type.Field("pushNotificationProperty", &PushNotificationMessages::pushNotificationProperty);
}

ZV_REGISTER_TYPE(LocalNotificationManager) {
    type.Field("messages", &LocalNotificationManager::messages)
        .Operation("ClearNotification", &LocalNotificationManager::ClearNotification)
        .Operation("SetOneDayNotificaiton", &LocalNotificationManager::SetOneDayNotificaiton);
}

}  // namespace game
