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
#include "engine/core/SaveFolder.h"
#include "engine/platform/ServiceSlot.h"

namespace zv {

namespace {
// Keeps the channels and the scheduled and shown notifications as lists in memory, shared by a
// desktop form that mirrors them to a JSON file and a form with a hand-moved clock. Registering,
// scheduling and clearing alter the lists and then call Changed, which the desktop form overrides
// to rewrite the whole file. ShowDue moves due entries from scheduled to shown but does not call
// Changed, so a caller that needs the move stored must do so itself. At startup the desktop form
// loads the file, then shows what is due.
ServiceSlot<LocalNotifications, DesktopLocalNotifications>& Slot() {
    static ServiceSlot<LocalNotifications, DesktopLocalNotifications> slot;
    return slot;
}

// Whole seconds only: a fire time of 10.9 s is stored as 10 and comes back as 10, so a reloaded
// notification can fall due up to a second earlier.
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

// Ids are handed out counting up from 1; far below INT_MAX so the next one fits.
constexpr int64_t MAX_ID = 1000000000;
// Fire times in seconds since 1970, up to the year 2200: well inside what
// the clock's nanosecond count holds (about the year 2262).
constexpr int64_t MAX_FIRE_SECONDS = 7258118400;
// The platforms' importance levels: none (0) to urgent (5).
constexpr int64_t MAX_IMPORTANCE = 5;

// The integer at `key` when it is one within [low, high].
std::optional<int64_t> IntegerIn(const nlohmann::json& j, const char* key, int64_t low, int64_t high) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        return std::nullopt;
    // The JSON library parses non-negative integers as unsigned. Comparing with the upper bound
    // before the cast matters, because 18446744073709551615 read as int64_t would turn into -1.
    // Negative numbers take the signed path below.
    if (it->is_number_unsigned()) {
        uint64_t u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(high))
            return std::nullopt;
        return static_cast<int64_t>(u);
    }
    int64_t v = it->get<int64_t>();
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

// Returns a pointer into the JSON value itself, not a copy, so it must not outlive or survive a
// change to `j`. A missing key and a value that is not text both give nullptr.
const std::string* StringAt(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Each field is required, and `n` is written only once they have all been read, so a refused entry
// leaves it untouched.
bool FromJson(const nlohmann::json& j, Notification& n) {
    if (!j.is_object())
        return false;
    auto id = IntegerIn(j, "id", 1, MAX_ID);
    auto fire = IntegerIn(j, "fireTime", 0, MAX_FIRE_SECONDS);
    const std::string* title = StringAt(j, "title");
    const std::string* text = StringAt(j, "text");
    const std::string* channel = StringAt(j, "channel");
    if (!id || !fire || !title || !text || !channel)
        return false;
    n.id = static_cast<int>(*id);
    n.title = *title;
    n.text = *text;
    n.channelId = *channel;
    n.fireTime = FromSeconds(*fire);
    return true;
}

// A channel needs a text id; a name or description that is not text, or an
// importance that is not one of the levels, makes the entry malformed.
bool ChannelFromJson(const nlohmann::json& c, NotificationChannel& out) {
    if (!c.is_object())
        return false;
    const std::string* id = StringAt(c, "id");
    if (!id)
        return false;
    // Starts from the defaults, so an absent name or description stays empty and an absent
    // importance stays 3. A later failure can leave `out` half filled; Load discards it then.
    out = NotificationChannel{};
    out.id = *id;
    for (auto [key, field] : {std::pair{"name", &out.name}, std::pair{"description", &out.description}}) {
        if (!c.contains(key))
            continue;
        const std::string* value = StringAt(c, key);
        if (!value)
            return false;
        *field = *value;
    }
    if (c.contains("importance")) {
        auto importance = IntegerIn(c, "importance", 0, MAX_IMPORTANCE);
        if (!importance)
            return false;
        out.importance = static_cast<int>(*importance);
    }
    return true;
}
}  // namespace

LocalNotifications& LocalNotifications::Get() {
    return Slot().Get();
}

void LocalNotifications::Set(std::unique_ptr<LocalNotifications> service) {
    Slot().Set(std::move(service));
}

// Replacing happens in place and notifications refer to a channel by id alone, so those already
// scheduled on it need no update.
void NotificationStore::RegisterChannel(const NotificationChannel& channel) {
    auto it =
        std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Changed();
}

// Any id in the argument is ignored and the stored copy gets the next one. Counting starts at 1,
// which leaves 0 free to mean refused; ClockedLocalNotifications relies on that.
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
    // nextId_ is not reset, so ids keep counting up for the rest of this run.
    scheduled_.clear();
    Changed();
}

void NotificationStore::RemoveAllShown() {
    shown_.clear();
    Changed();
}

std::vector<Notification> NotificationStore::ShowDue(NotificationTime now) {
    std::vector<Notification> due;
    // Entries still waiting go to the front and due ones to the tail, both in their old order.
    // With fire times 5, 20, 10 and now = 10 the list becomes 20 | 5, 10: a time equal to now is
    // due, and the result follows scheduling order, not fire time.
    auto it = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                    [&](const Notification& n) { return n.fireTime > now; });
    // The due entries are copied out before the erase, which invalidates `it`.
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
    // Without this save the file would still list them as scheduled, and the next start would log
    // the same reminders again.
    if (!due.empty())
        Changed();
}

void DesktopLocalNotifications::Load() {
    if (Paths::UserDataFolder().empty())
        return;
    std::string file = FilePath();
    std::string error;
    bool absent = false;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error, MAX_SETTINGS_FILE_BYTES, &absent);
    // No file yet is the normal first run, so nothing is logged.
    if (absent)
        return;
    if (!parsed || !parsed->is_object()) {
        Log::Error("Notifications: ", file, " is not a JSON object (", parsed ? "another value" : error,
                   "); starting with none scheduled");
        return;
    }
    nlohmann::json& doc = *parsed;
    // Bad entries are skipped and counted: one line for the whole file.
    int malformed = 0;
    // A section that is not an array counts as one malformed entry, however much it holds; a
    // missing section is simply empty.
    auto list = [&](const char* key, std::vector<Notification>& out) {
        if (!doc.contains(key))
            return;
        if (!doc[key].is_array()) {
            ++malformed;
            return;
        }
        for (const auto& item : doc[key]) {
            Notification n;
            if (FromJson(item, n)) {
                out.push_back(n);
                // The counter itself is not in the file, so it is rebuilt from both lists:
                // scheduled id 4 and shown id 9 give a next id of 10. MAX_ID keeps the + 1 from
                // overflowing.
                nextId_ = std::max(nextId_, n.id + 1);
            } else {
                ++malformed;
            }
        }
    };
    list("scheduled", scheduled_);
    list("shown", shown_);
    if (doc.contains("channels")) {
        if (!doc["channels"].is_array()) {
            ++malformed;
        } else {
            for (const auto& c : doc["channels"]) {
                NotificationChannel channel;
                if (ChannelFromJson(c, channel))
                    channels_.push_back(channel);
                else
                    ++malformed;
            }
        }
    }
    if (malformed > 0)
        Log::Error("Notifications: ", malformed, malformed == 1 ? " entry" : " entries", " of ", file,
                   " malformed or out of range; skipped");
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
    // Without a writable save folder the change lives in memory only.
    if (!SaveFolder::Writable())
        return;
    std::string file = FilePath();
    std::error_code ec;
    // The error code is not checked here; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        // By default dump throws on text that is not valid UTF-8; the replace handler writes a
        // substitute character instead.
        out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (!out) {
            Log::Error("Notifications: cannot write ", temp);
            return;
        }
    }
    // The stream is closed by the end of its block before the rename. A write error seen above
    // returns earlier, so the previous file stays in place.
    std::filesystem::rename(temp, file, ec);
    if (ec)
        Log::Error("Notifications: cannot replace ", file, ": ", ec.message());
}

void ClockedLocalNotifications::Advance(std::chrono::system_clock::duration by) {
    // The clock moves first, so a notification due in exactly `by` is shown by this call.
    now_ += by;
    ShowDue(now_);
}

int ClockedLocalNotifications::Schedule(const Notification& notification) {
    int id = NotificationStore::Schedule(notification);
    if (id != 0) {
        // The base class has just appended the entry, id included, so back() is the new one. It
        // must be copied before ShowDue, which moves it away at once if its fire time is not after
        // the clock. Refused notifications never enter the history.
        history.push_back(scheduled_.back());
        ShowDue(now_);
    }
    return id;
}

void ClockedLocalNotifications::CancelAllScheduled() {
    // Counts calls, even when nothing was scheduled.
    ++cancelCalls;
    NotificationStore::CancelAllScheduled();
}

void ClockedLocalNotifications::RemoveAllShown() {
    ++removeCalls;
    NotificationStore::RemoveAllShown();
}

}  // namespace zv
