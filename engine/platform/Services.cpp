// SPDX-License-Identifier: MIT
#include "engine/platform/Services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SaveFolder.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/ServiceSlot.h"

// Implements three services behind replaceable slots: attribution, achievements and opening links.
// Achievement requests store their callback on the main thread, and a pushed platform event later
// triggers it; the event carries only a number, so callbacks and lists wait in members until it
// arrives. The desktop form times its answers with a service thread and keeps progress in a JSON
// file, while the recording form answers when told to. Links are checked in the base class before
// a form sees them.
extern char** environ;

namespace zv {

namespace {

// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialization.
ServiceSlot<AttributionService, DesktopAttributionService>& AttributionSlot() {
    static ServiceSlot<AttributionService, DesktopAttributionService> slot;
    return slot;
}
ServiceSlot<AchievementsService, DesktopAchievementsService>& AchievementsSlot() {
    static ServiceSlot<AchievementsService, DesktopAchievementsService> slot;
    return slot;
}
ServiceSlot<UrlOpener, DesktopUrlOpener>& OpenerSlot() {
    static ServiceSlot<UrlOpener, DesktopUrlOpener> slot;
    return slot;
}

// Event types pushed under a service's own source. ANSWER is used by the desktop form, the other
// three by the recording form.
enum AchievementEvent { AUTH = 1, LOAD = 2, REPORT = 3, ANSWER = 4 };

// A missing file is the normal first run and gives an empty map without a log line. Entries that
// are not numbers are skipped: {"a": 50, "b": "x"} yields only a = 50.
std::map<std::string, double> ReadProgress(const std::string& file) {
    std::map<std::string, double> progress;
    std::string error;
    bool absent = false;
    std::optional<nlohmann::json> doc = ParseJsonFile(file, error, MAX_SETTINGS_FILE_BYTES, &absent);
    if (absent)
        return progress;
    if (!doc || !doc->is_object()) {
        Log::Error("Achievements: ", file, " is not a JSON object (", doc ? "another value" : error,
                   "); starting from no progress");
        return progress;
    }
    for (auto& [id, value] : doc->items())
        if (value.is_number())
            progress[id] = value.get<double>();
    return progress;
}

}  // namespace

AttributionService& AttributionService::Get() {
    return AttributionSlot().Get();
}
void AttributionService::Set(std::unique_ptr<AttributionService> service) {
    AttributionSlot().Set(std::move(service));
}

// An empty key leaves the state untouched. A key that differs from the one set earlier is only
// warned about, then replaces it. The log lines mention neither key.
void DesktopAttributionService::Start(const std::string& key, const std::string& receiver) {
    if (key.empty()) {
        Log::Error("Attribution: no key set; tracking not started");
        return;
    }
    if (!key_.empty() && key != key_)
        Log::Warning("Attribution: started with a key other than the one set");
    key_ = key;
    started_ = true;
    Log::Info("Attribution: tracking ", appId_.empty() ? "(no application id)" : appId_, " for ", receiver,
              debug_ ? " (debug)" : "");
}

AchievementsService& AchievementsService::Get() {
    return AchievementsSlot().Get();
}
void AchievementsService::Set(std::unique_ptr<AchievementsService> service) {
    AchievementsSlot().Set(std::move(service));
}

DesktopAchievementsService::DesktopAchievementsService() : source_(PlatformEvents::NewSource()) {}

DesktopAchievementsService::~DesktopAchievementsService() {
    PlatformEvents::Forget(source_);
}

std::string DesktopAchievementsService::FilePath() {
    return Paths::UserDataFolder() + "/achievements.json";
}

// Files the callback under a fresh ticket and sends that ticket through the service thread as the
// event's value. The listener, back on the main thread, uses it to find the callback, so pending_
// needs no lock.
void DesktopAchievementsService::Answer(std::function<void()> answer) {
    int64_t ticket = nextAnswer_++;
    pending_[ticket] = std::move(answer);
    // A new engine clears listeners: listen with every request.
    PlatformEvents::Listen(source_, [this](const PlatformEvent& event) {
        auto it = pending_.find(event.value);
        if (it == pending_.end())
            return;
        // Taken out of the map before the call, so a ticket runs once and the callback is free to
        // make another request, which changes pending_.
        auto answer = std::move(it->second);
        pending_.erase(it);
        answer();
    });
    // The job captures plain values instead of `this`, so the service thread never touches the
    // service's members.
    uint64_t source = source_;
    thread_.Post(0.05, [source, ticket] { PlatformEvents::Push({source, ANSWER, {}, ticket}); });
}

void DesktopAchievementsService::Authenticate(std::function<void(bool)> done) {
    Answer([this, done = std::move(done)] {
        authenticated_ = true;
        if (done)
            done(true);
    });
}

void DesktopAchievementsService::LoadAchievements(std::function<void(std::vector<std::string>)> done) {
    // The path is fixed when the request is made; a data folder changed before the answer does not
    // redirect it. The file itself is read only when the answer runs.
    std::string file = FilePath();
    Answer([file, done = std::move(done)] {
        std::vector<std::string> ids;
        for (auto& [id, value] : ReadProgress(file))
            ids.push_back(id);
        if (done)
            done(std::move(ids));
    });
}

// Reads, merges and writes the whole file inside the answer, so of two reports made close together
// the second builds on what the first stored. An empty `done` is allowed.
void DesktopAchievementsService::ReportProgress(const std::string& id, double progress,
                                                std::function<void(bool)> done) {
    std::string file = FilePath();
    Answer([file, id, progress, done = std::move(done)] {
        std::map<std::string, double> all = ReadProgress(file);
        double& kept = all[id];
        // Progress is limited to 0..100 and never goes down: with 40 stored, a report of 25 keeps
        // 40 and one of 130 stores 100. An id not seen before starts at 0.
        kept = std::max(kept, std::clamp(progress, 0.0, 100.0));
        nlohmann::json doc = nlohmann::json::object();
        for (auto& [k, v] : all)
            doc[k] = v;
        if (!SaveFolder::Writable()) {
            if (done)
                done(false);
            return;
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        std::ofstream out(file, std::ios::trunc);
        out << doc.dump(2) << '\n';
        bool ok = static_cast<bool>(out);
        if (!ok)
            Log::Error("Achievements: cannot write ", file);
        if (done)
            done(ok);
    });
}

RecordingAchievementsService::RecordingAchievementsService() : source_(PlatformEvents::NewSource()) {}

RecordingAchievementsService::~RecordingAchievementsService() {
    PlatformEvents::Forget(source_);
}

// Queues the request and registers the one listener that delivers all three kinds of answer, so
// Authenticate has to come before load or report answers can arrive. Each event serves the oldest
// waiting request of its kind; with none waiting it is ignored.
void RecordingAchievementsService::Authenticate(std::function<void(bool)> done) {
    ++authenticateCalls;
    authWaiting_.push_back(std::move(done));
    PlatformEvents::Listen(source_, [this](const PlatformEvent& event) {
        if (event.type == AUTH && !authWaiting_.empty()) {
            // Removed from the queue before it is called, so a callback that asks again joins the
            // end of the queue and is not answered by this event.
            auto done = std::move(authWaiting_.front());
            authWaiting_.erase(authWaiting_.begin());
            authenticated = event.value != 0;
            if (done)
                done(authenticated);
        } else if (event.type == LOAD && !loadWaiting_.empty()) {
            auto done = std::move(loadWaiting_.front());
            loadWaiting_.erase(loadWaiting_.begin());
            std::vector<std::string> ids;
            {
                // The lock covers only taking the list, because AnswerLoad may add one from
                // another thread. It is released before the callback runs.
                std::lock_guard lock(mutex_);
                if (!loadAnswers_.empty()) {
                    ids = std::move(loadAnswers_.front());
                    loadAnswers_.erase(loadAnswers_.begin());
                }
            }
            if (done)
                done(std::move(ids));
        } else if (event.type == REPORT && !reportWaiting_.empty()) {
            auto done = std::move(reportWaiting_.front());
            reportWaiting_.erase(reportWaiting_.begin());
            if (done)
                done(event.value != 0);
        }
    });
}

void RecordingAchievementsService::LoadAchievements(std::function<void(std::vector<std::string>)> done) {
    ++loadCalls;
    loadWaiting_.push_back(std::move(done));
}

void RecordingAchievementsService::ReportProgress(const std::string& id, double progress,
                                                  std::function<void(bool)> done) {
    reports.emplace_back(id, progress);
    reportWaiting_.push_back(std::move(done));
}

void RecordingAchievementsService::AnswerAuthentication(bool success) {
    PlatformEvents::Push({source_, AUTH, {}, success ? 1 : 0});
}

// The ids are stored before the event is pushed, so the listener finds them however soon it runs.
// Lists and load events are matched by order.
void RecordingAchievementsService::AnswerLoad(std::vector<std::string> ids) {
    {
        std::lock_guard lock(mutex_);
        loadAnswers_.push_back(std::move(ids));
    }
    PlatformEvents::Push({source_, LOAD, {}, 0});
}

void RecordingAchievementsService::AnswerReport(bool success) {
    PlatformEvents::Push({source_, REPORT, {}, success ? 1 : 0});
}

bool IsWebUrl(const std::string& url) {
    std::string lower;
    for (char ch : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    size_t hostStart;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#')
        return false;
    // Rejects spaces, control characters and DEL anywhere in the URL. Bytes above 0x7f pass.
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch == 0x7f)
            return false;
    return true;
}

// Not virtual, so the check comes before every form's OpenWebUrl, the recording one included. The
// logged link is cut to 200 characters.
bool UrlOpener::Open(const std::string& url) {
    if (!IsWebUrl(url)) {
        Log::Error("Refused to open a link that is not an http or https URL: ",
                   Log::Join(url.substr(0, 200)));
        return false;
    }
    return OpenWebUrl(url);
}

UrlOpener& UrlOpener::Get() {
    return OpenerSlot().Get();
}
void UrlOpener::Set(std::unique_ptr<UrlOpener> opener) {
    OpenerSlot().Set(std::move(opener));
}

bool DesktopUrlOpener::OpenWebUrl(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // In the browser a link opens in a new tab, the page staying as it is.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
#else
    std::string program = "xdg-open";
    // The argument vector must end with a null pointer and takes non-const pointers, hence the
    // cast.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number directly instead of setting errno.
    // Success means only that the program was started; its exit status is not reported.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Error("Cannot open ", url, ": xdg-open could not be started (", rc, ")");
        return false;
    }
    // Reap it in the background so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#endif
}

}  // namespace zv
