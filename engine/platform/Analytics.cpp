// SPDX-License-Identifier: MIT
#include "engine/platform/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#ifdef __EMSCRIPTEN__
#include <cstdio>
#endif

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SaveFolder.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/ServiceSlot.h"

namespace zv {

namespace {

// Writes analytics and social events as JSON lines to a file in the user's data folder, or records
// them in memory for tests. The desktop services build one JSON object per event and pass it to
// AppendAnalyticsLine, which holds this mutex for the whole append so that lines from different
// threads do not mix. The social SDKs also report back: they push events through PlatformEvents,
// and the listener installed by Init turns them into callbacks. Init must therefore come before
// any such event is expected.
std::mutex fileMutex;

ServiceSlot<GameAnalytics, DesktopGameAnalytics>& AnalyticsSlot() {
    static ServiceSlot<GameAnalytics, DesktopGameAnalytics> slot;
    return slot;
}
ServiceSlot<SocialSdk, DesktopSocialSdk>& SocialSlot() {
    static ServiceSlot<SocialSdk, DesktopSocialSdk> slot;
    return slot;
}

// Sent as PlatformEvent::type. The numbers need to be distinct only within one source, because
// each SDK listens on its own id.
enum SocialEvent { INITIALIZED = 1, HIDE_GAME = 2 };

// The visitor is generic, so every alternative of AppEventValue must convert to JSON.
nlohmann::json ValueJson(const AppEventValue& value) {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

// Seconds since the epoch with a fraction. This is wall-clock time, so a clock change can make a
// later line carry an earlier time.
double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::START:
            return "Start";
        case ProgressionStatus::COMPLETE:
            return "Complete";
        case ProgressionStatus::FAIL:
            return "Fail";
    }
    return "?";
}

std::string AppEventValueText(const AppEventValue& value) {
    return ValueJson(value).dump();
}

GameAnalytics& GameAnalytics::Get() {
    return AnalyticsSlot().Get();
}

void GameAnalytics::Set(std::unique_ptr<GameAnalytics> service) {
    AnalyticsSlot().Set(std::move(service));
}

SocialSdk& SocialSdk::Get() {
    return SocialSlot().Get();
}

void SocialSdk::Set(std::unique_ptr<SocialSdk> sdk) {
    SocialSlot().Set(std::move(sdk));
}

std::string AnalyticsFile() {
    return Paths::UserDataFolder() + "/analytics.jsonl";
}

namespace {
// A failure is said once; the same failure on the next events is not repeated.
void Failed(std::string& last, const std::string& why) {
    if (why == last)
        return;
    last = why;
    Log::Error("Analytics: ", why, "; events are not kept");
}
}  // namespace

// Returns true only once the whole line is written. An unwritable save folder gives false without
// a log entry; the other failures go through Failed.
bool AppendAnalyticsLine(const std::string& jsonObject) {
    std::lock_guard lock(fileMutex);
    static std::string lastFailure;
    if (!SaveFolder::Writable())
        return false;
    std::string file = AnalyticsFile();
    std::error_code ec;
    // The error code is not examined: if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string line = jsonObject + '\n';
    // Never through a link, never blocking on a pipe; only a regular file is appended to.
    const int flags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // Opened for reading too, because the last byte is read back before appending. The mode
    // matters only when the file is created.
    int fd = ::open(file.c_str(), flags, 0644);
    struct stat st {};
    // The new line counts towards the limit. If the limit were 1000, a 10-byte line would still
    // fit a 990-byte file, but 11 bytes would start a new one.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) + line.size() > ANALYTICS_MAX_BYTES) {
        // Full: the file becomes the one older generation, and a new one starts.
        ::close(fd);
        std::string older = file + ".1";
        // rename replaces an existing older file, so at most two generations remain. If it fails,
        // the event is dropped rather than letting the full file grow.
        if (::rename(file.c_str(), older.c_str()) != 0) {
            Failed(lastFailure, "cannot move " + file + " to " + older + " (" + std::strerror(errno) + ")");
            return false;
        }
        fd = ::open(file.c_str(), flags, 0644);
        // Zeroed so the old file's size and mode are not used for the new one; if fstat then
        // fails, the regular-file test below refuses it.
        st = {};
        if (fd >= 0)
            ::fstat(fd, &st);
    }
    if (fd < 0) {
        Failed(lastFailure, "cannot open " + file + " (" + std::strerror(errno) + ")");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Failed(lastFailure, file + " is not a regular file");
        return false;
    }
    // A last line left without its newline (a write cut short) must not
    // swallow this event: start on a fresh line.
    char last = '\n';
    // pread leaves the file position alone. An empty file or a failed read counts as ending in a
    // newline.
    if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1)
        last = '\n';
    // After a cut-off line the event is written as newline, object, newline, so only the broken
    // line is unreadable.
    if (last != '\n')
        line.insert(line.begin(), '\n');
    const char* data = line.data();
    size_t left = line.size();
    // write may take part of the data: if 60 of 100 bytes go out, the next pass sends the other
    // 40. An interrupted call is retried, while a result of 0 counts as failure so the loop cannot
    // spin.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Failed(lastFailure, "cannot append to " + file + " (" + std::strerror(errno) + ")");
            ::close(fd);
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    ::close(fd);
    lastFailure.clear();
    return true;
}

void DesktopGameAnalytics::Initialize() {
    AppendAnalyticsLine(nlohmann::json{{"time", Now()}, {"kind", "initialize"}}.dump());
}

void DesktopGameAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& part1,
                                            const std::string& part2, const std::string& part3) {
    // json::array keeps this a list even when there is a single part.
    nlohmann::json parts = nlohmann::json::array({part1});
    if (!part2.empty())
        parts.push_back(part2);
    // A third part without a second is dropped, so a position in the list always means the same
    // level: "a", "", "c" is written as ["a"].
    if (!part2.empty() && !part3.empty())
        parts.push_back(part3);
#ifdef __EMSCRIPTEN__
    // The page's console gets every progression event as a line too.
    std::printf("progression %s %s\n", ProgressionStatusName(status), parts.dump().c_str());
    std::fflush(stdout);
#endif
    AppendAnalyticsLine(nlohmann::json{
        {"time", Now()},
        {"kind", "progression"},
        {"status", ProgressionStatusName(status)},
        {"parts", parts}}.dump());
}

void DesktopGameAnalytics::DesignEvent(const std::string& eventName, float value) {
    AppendAnalyticsLine(
        nlohmann::json{{"time", Now()}, {"kind", "design"}, {"event", eventName}, {"value", value}}.dump());
}

void RecordingGameAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& part1,
                                              const std::string& part2, const std::string& part3) {
    // Follows the same rule for empty parts as the desktop form; the two must change together for
    // tests to see what would be written.
    Event e{"progression", status, {part1}, {}, 0.0f};
    if (!part2.empty())
        e.parts.push_back(part2);
    if (!part2.empty() && !part3.empty())
        e.parts.push_back(part3);
    events.push_back(std::move(e));
}

DesktopSocialSdk::DesktopSocialSdk() : source_(PlatformEvents::NewSource()) {}

DesktopSocialSdk::~DesktopSocialSdk() = default;

bool DesktopSocialSdk::IsInitialized() const {
    return initialized_;
}

void DesktopSocialSdk::Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) {
    onInitialized_ = std::move(onInitialized);
    onHideGame_ = std::move(onHideGame);
    // Listeners are cleared by every new engine: listen again with each Init.
    PlatformEvents::Listen(source_, [this](const PlatformEvent& event) {
        if (event.type == INITIALIZED) {
            // Set before the callback, so code run from it already sees IsInitialized() as true.
            initialized_ = true;
            if (onInitialized_)
                onInitialized_();
        } else if (event.type == HIDE_GAME && onHideGame_) {
            onHideGame_(event.value != 0);
        }
    });
    // The task captures a copy of the id instead of this, so it does not touch the SDK object.
    // Posting it means onInitialized runs from the event listener, not inside Init.
    uint64_t source = source_;
    thread_.Post(0.05, [source] { PlatformEvents::Push({source, INITIALIZED, {}, 1}); });
}

void DesktopSocialSdk::ActivateApp() {
    AppendAnalyticsLine(nlohmann::json{{"time", Now()}, {"kind", "activate"}}.dump());
}

void DesktopSocialSdk::LogAppEvent(const std::string& eventName, std::optional<float> valueToSum,
                                   const AppEventParameters& parameters) {
    // Starts as an object, so an event without parameters is written with {} rather than null.
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : parameters)
        params[key] = ValueJson(value);
    nlohmann::json line{{"time", Now()}, {"kind", "app"}, {"event", eventName}, {"parameters", params}};
    // The key is left out when no value was given, which keeps "no value" apart from 0.
    if (valueToSum)
        line["valueToSum"] = *valueToSum;
#ifdef __EMSCRIPTEN__
    // The page's console gets every app event as a line (tests wait for them).
    std::printf("app event %s %s\n", eventName.c_str(), params.dump().c_str());
    std::fflush(stdout);
#endif
    AppendAnalyticsLine(line.dump());
}

RecordingSocialSdk::RecordingSocialSdk() : source_(PlatformEvents::NewSource()) {}

RecordingSocialSdk::~RecordingSocialSdk() {
    // The listener captures this and must not outlive the object.
    PlatformEvents::Forget(source_);
}

// Nothing is posted here: initialization stays open until the test calls CompleteInit.
void RecordingSocialSdk::Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) {
    ++initCalls;
    onInitialized_ = std::move(onInitialized);
    onHideGame_ = std::move(onHideGame);
    PlatformEvents::Listen(source_, [this](const PlatformEvent& event) {
        if (event.type == INITIALIZED) {
            // A failed initialization still runs the callback, with initialized false, so the
            // callback has to check the flag.
            initialized = event.value != 0;
            if (onInitialized_)
                onInitialized_();
        } else if (event.type == HIDE_GAME && onHideGame_) {
            onHideGame_(event.value != 0);
        }
    });
}

void RecordingSocialSdk::CompleteInit(bool success) {
    PlatformEvents::Push({source_, INITIALIZED, {}, success ? 1 : 0});
}

void RecordingSocialSdk::HideGame(bool isGameShown) {
    PlatformEvents::Push({source_, HIDE_GAME, {}, isGameShown ? 1 : 0});
}

}  // namespace zv
