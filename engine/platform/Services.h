// SPDX-License-Identifier: MIT
// Smaller platform services: the attribution service, the achievements
// service, and opening a URL with the platform. Each has a desktop form and a
// recording form for tests; callbacks run on the main thread at the frame's
// event point.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ServiceThread.h"

namespace zv {

// Install attribution. The key is a secret of the account: no form logs it.
class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void SetKey(const std::string& key) = 0;
    virtual void SetDebug(bool debug) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // Starts tracking; `receiver` names the scene object that takes its callbacks.
    virtual void Start(const std::string& key, const std::string& receiver) = 0;

    static AttributionService& Get();
    static void Set(std::unique_ptr<AttributionService> service);
};

// Keeps the settings and logs the start, never the key.
class DesktopAttributionService : public AttributionService {
public:
    void SetKey(const std::string& key) override { key_ = key; }
    void SetDebug(bool debug) override { debug_ = debug; }
    void SetAppId(const std::string& appId) override { appId_ = appId; }
    void Start(const std::string& key, const std::string& receiver) override;
    bool started() const { return started_; }

private:
    std::string key_;
    std::string appId_;
    bool debug_ = false;
    bool started_ = false;
};

class RecordingAttributionService : public AttributionService {
public:
    void SetKey(const std::string& key) override { calls.push_back("key " + key); }
    void SetDebug(bool debug) override { calls.push_back(debug ? "debug on" : "debug off"); }
    void SetAppId(const std::string& appId) override { calls.push_back("app " + appId); }
    void Start(const std::string& key, const std::string& receiver) override {
        calls.push_back("start " + key + " " + receiver);
    }
    std::vector<std::string> calls;
};

// The platform's achievements: a local user that can be authenticated, the
// list of achievements, progress reports (0 to 100).
class AchievementsService {
public:
    virtual ~AchievementsService() = default;
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    virtual void LoadAchievements(std::function<void(std::vector<std::string> ids)> done) = 0;
    virtual void ReportProgress(const std::string& id, double progress,
                                std::function<void(bool success)> done) = 0;

    static AchievementsService& Get();
    static void Set(std::unique_ptr<AchievementsService> service);
};

// Answers from its own thread; progress is kept in achievements.json in the
// user's data folder (the highest report of each achievement).
class DesktopAchievementsService : public AchievementsService {
public:
    DesktopAchievementsService();
    ~DesktopAchievementsService() override;
    bool IsAuthenticated() const override { return authenticated_; }
    void Authenticate(std::function<void(bool)> done) override;
    void LoadAchievements(std::function<void(std::vector<std::string>)> done) override;
    void ReportProgress(const std::string& id, double progress, std::function<void(bool)> done) override;

    static std::string FilePath();

private:
    // Main thread: runs `answer` at a later event point.
    void Answer(std::function<void()> answer);
    uint64_t source_;
    bool authenticated_ = false;
    std::map<int64_t, std::function<void()>> pending_;
    int64_t nextAnswer_ = 1;
    ServiceThread thread_;
};

// Answers when the test says so (any thread), at the next event point.
class RecordingAchievementsService : public AchievementsService {
public:
    RecordingAchievementsService();
    ~RecordingAchievementsService() override;
    bool IsAuthenticated() const override { return authenticated; }
    void Authenticate(std::function<void(bool)> done) override;
    void LoadAchievements(std::function<void(std::vector<std::string>)> done) override;
    void ReportProgress(const std::string& id, double progress, std::function<void(bool)> done) override;
    // Answers the oldest open request of each kind.
    void AnswerAuthentication(bool success);
    void AnswerLoad(std::vector<std::string> ids);
    void AnswerReport(bool success);

    bool authenticated = false;
    int authenticateCalls = 0;
    int loadCalls = 0;
    std::vector<std::pair<std::string, double>> reports;

private:
    uint64_t source_;
    std::vector<std::function<void(bool)>> authWaiting_;
    std::vector<std::function<void(std::vector<std::string>)>> loadWaiting_;
    std::vector<std::function<void(bool)>> reportWaiting_;
    std::mutex mutex_;
    std::vector<std::vector<std::string>> loadAnswers_;
};

// True for an absolute http:// or https:// URL with a host and no control
// characters or spaces: the only links the game hands to the platform.
bool IsWebUrl(const std::string& url);

// Opens a link with the platform (the browser, the store).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Refuses (logged, false) anything but IsWebUrl links.
    bool Open(const std::string& url);

    static UrlOpener& Get();
    static void Set(std::unique_ptr<UrlOpener> opener);

protected:
    virtual bool OpenWebUrl(const std::string& url) = 0;
};

// xdg-open started through posix_spawn with an argument vector: no shell
// ever sees the URL.
class DesktopUrlOpener : public UrlOpener {
protected:
    bool OpenWebUrl(const std::string& url) override;
};

class RecordingUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool OpenWebUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace zv
