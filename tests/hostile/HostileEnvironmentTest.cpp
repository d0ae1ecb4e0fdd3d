// SPDX-License-Identifier: MIT
// Save folders and files built to stop the game: wrongly typed fields, values
// that overflow, pipes and devices in place of files, folders that cannot be
// examined, settings far outside their ranges, environments without a data
// folder, and a second game on the same folder. Each gets one clear line and
// a safe outcome; the player's progress is never replaced without a copy.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/FileRead.h"
#include "engine/core/Paths.h"
#include "engine/core/SaveFolder.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/DesktopAds.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/data/UserData.h"
#include "tests/support/EngineTest.h"

// StartGame hands this to posix_spawn, so the games it starts inherit the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
const std::string INPUTS = ZV_HOSTILE_INPUTS;

// A file that cannot be opened comes back as empty text, so a log can be polled or put in a
// failure message without a check first.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HostileEnvironmentTest : public zvtest::EngineTest {
protected:
    void TearDown() override {
        // The storage, the notifications and the save folder are shared by the whole process. They
        // are put back here so that the next test does not start with this one's.
        zv::PlayerPrefs::SetStorage(nullptr);
        zv::LocalNotifications::Set(nullptr);
        zv::SaveFolder::Reset();
        EngineTest::TearDown();
    }
    // Puts a kept input in the data folder under `name`.
    fs::path Place(const std::string& input, const std::string& name) {
        fs::path file = dataDir / name;
        fs::copy_file(INPUTS + "/" + input, file, fs::copy_options::overwrite_existing);
        return file;
    }
    // The number of log lines that contain `text`.
    int Lines(const std::string& text) const { return log->Count(text); }
};

TEST_F(HostileEnvironmentTest, NotificationFieldsOfTheWrongTypeOrRangeAreSkippedInOneLine) {
    Place("notifications-wrong-types.json", "notifications.json");
    std::unique_ptr<zv::DesktopLocalNotifications> store;
    // The constructor is what reads the file, so the input has to be in place before this line.
    ASSERT_NO_THROW(store = std::make_unique<zv::DesktopLocalNotifications>());
    ASSERT_EQ(store->channels().size(), 1u);
    EXPECT_EQ(store->channels()[0].id, "daily");
    EXPECT_EQ(store->channels()[0].importance, 4);
    // Only id 5 holds: 2147483647 would overflow the next id, +-9.2e18 s the
    // clock, a title of 6 is no text; "shown" is not a list.
    ASSERT_EQ(store->scheduled().size(), 1u);
    EXPECT_EQ(store->scheduled()[0].id, 5);
    // However many entries are bad, they share one line that carries their count.
    EXPECT_EQ(Lines("Notifications:"), 1);
    EXPECT_TRUE(log->Contains("8 entries of"));
    EXPECT_TRUE(log->Contains("malformed or out of range; skipped"));
    // The next id follows the kept one, and what is written reads back.
    EXPECT_EQ(store->Schedule({0, "Gift", "Again", "daily", store->Now() + std::chrono::hours(1)}), 6);
    // The first store is gone before the second is built, so what the second holds can only have
    // come from the file.
    store.reset();
    log->Clear();
    zv::DesktopLocalNotifications again;
    // These are the kept entry, id 5, and the one just scheduled, id 6.
    EXPECT_EQ(again.scheduled().size(), 2u);
    EXPECT_FALSE(log->Contains("Notifications:"));
}

TEST_F(HostileEnvironmentTest, FoldersThatCannotBeExaminedAreReadAsHoldingNothing) {
    // A link that loops: every status call on a path through it fails with
    // ELOOP, as one through an unreadable folder fails with EACCES.
    fs::path loop = dataDir / "loop";
    // The link's target is its own path, so resolving it never reaches a real folder.
    fs::create_symlink(loop, loop);
    zv::Paths::SetUserDataFolder(loop.string());
    zv::Paths::SetAssetsFolder(loop.string());
    EXPECT_NO_THROW(zv::DesktopLocalNotifications());
    EXPECT_NO_THROW(zv::DesktopAdSettings::Load());
    EXPECT_NO_THROW(zv::PhysicsSettings::Load(zv::Paths::SettingsFolder() + "/Physics.json"));
    // Dropping the storage makes the next PlayerPrefs call read again, now from the looping
    // folder.
    zv::PlayerPrefs::SetStorage(nullptr);
    EXPECT_FALSE(zv::PlayerPrefs::HasKey("data"));
    EXPECT_TRUE(log->Contains("Too many levels of symbolic links"));
}

TEST_F(HostileEnvironmentTest, AStoredRecordThatCannotBeUsedAsItStandsIsCopiedFirst) {
    struct Case {
        const char* input;
        bool recordDropped;  // the store drops a record that is not text
    };
    const Case cases[] = {
        {"prefs-data-number.json", true},
        {"prefs-data-object.json", true},
        {"prefs-level-word.json", false},
        {"prefs-level-fraction.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case starts from an empty folder, so a copy kept by the case before cannot satisfy
        // this one.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        fs::path file = Place(c.input, zv::FilePlayerPrefsStorage::FILE_NAME);
        // This is read before Load and Save run, because afterwards the file no longer holds this
        // text.
        std::string original = ReadText(file);
        zv::PlayerPrefs::SetStorage(nullptr);
        log->Clear();
        game::UserData data = game::UserData::Load();
        // Saving is the step that would lose the old record, so the checks for the copy come after
        // it.
        data.Save();
        // There are two ways to keep a record. A value that is not text has the whole file copied
        // beside it under a suffix; a text whose contents cannot be used is stored as it was under
        // CORRUPT_KEY in the same preferences.
        if (c.recordDropped) {
            fs::path kept = file.string() + zv::FilePlayerPrefsStorage::UNREADABLE_SUFFIX;
            EXPECT_EQ(ReadText(kept), original) << "the whole text is kept before anything is dropped";
            EXPECT_TRUE(log->Contains("holds values that are not text (\"data\")"));
            EXPECT_TRUE(log->Contains("the file is kept as " + kept.string()));
        } else {
            EXPECT_EQ(zv::PlayerPrefs::GetString(game::UserData::CORRUPT_KEY),
                      nlohmann::json::parse(original)["data"].get<std::string>());
        }
        // Played on from a fresh record, and the save went through.
        EXPECT_EQ(data.level, 1);
        EXPECT_NE(ReadText(file), original);
    }
}

TEST_F(HostileEnvironmentTest, PipesDevicesFoldersAndHugeFilesAreRefusedWithoutWaiting) {
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does, so a reader that did not look first would hang the test.
    fs::path fifo = dataDir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::path zero = dataDir / "zero";
    // This device yields zeros without end, so reading it to the end would not finish.
    fs::create_symlink("/dev/zero", zero);
    fs::path folder = dataDir / "folder";
    fs::create_directories(folder);
    fs::path huge = dataDir / "huge";
    std::ofstream(huge).close();
    // One byte over the limit is the smallest size that must be refused: 16777216 + 1 gives the
    // 16777217 in the expected message. The file is created first because resize_file needs one
    // that exists.
    fs::resize_file(huge, zv::MAX_SAVE_FILE_BYTES + 1);  // sparse: no disk used
    struct Case {
        fs::path file;
        const char* said;
    };
    const Case cases[] = {
        {fifo, "is a pipe, not a file"},
        {zero, "is a device, not a file"},
        {folder, "is a folder, not a file"},
        {huge, "is 16777217 bytes, more than the "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::string bytes, error;
        EXPECT_EQ(zv::ReadWholeFile(c.file.string(), zv::MAX_SAVE_FILE_BYTES, bytes, error),
                  zv::FileReadResult::REFUSED);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the expected words.
        EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
        EXPECT_TRUE(bytes.empty());

        // In the place of the save, the notifications and the analytics.
        for (const char* name : {"PlayerPrefs.json", "notifications.json", "analytics.jsonl"}) {
            // This removes the link left by the case before, not what it points at. Without it
            // create_symlink would fail, since the name would be taken; in the first case there is
            // nothing to remove.
            fs::remove(dataDir / name);
            fs::create_symlink(c.file, dataDir / name);
        }
        log->Clear();
        // The storage is dropped so that HasKey reads the file again, now through the new link.
        zv::PlayerPrefs::SetStorage(nullptr);
        EXPECT_FALSE(zv::PlayerPrefs::HasKey("data"));
        EXPECT_TRUE(log->Contains(std::string("PlayerPrefs.json ") + c.said));
        EXPECT_FALSE(zv::PlayerPrefs::Save()) << "what could not be read is not written over";
        zv::DesktopLocalNotifications notifications;
        EXPECT_TRUE(log->Contains(std::string("notifications.json is not a JSON object (") + c.said));
        EXPECT_FALSE(zv::AppendAnalyticsLine(R"({"kind":"test"})"))
            << "events are never appended through a link";
    }
    std::string bytes, error;
    // A file that is not there has a result of its own, apart from REFUSED, so a caller can tell a
    // first start from a file it must leave alone.
    EXPECT_EQ(zv::ReadWholeFile((dataDir / "absent").string(), 1, bytes, error), zv::FileReadResult::ABSENT);
}

TEST_F(HostileEnvironmentTest, PhysicsSettingsOutsideTheirRangesKeepTheDefault) {
    struct Case {
        const char* input;
        const char* said;
    };
    // Several of these values turn harmless or infinite if narrowed before the check. 4294967297
    // is 2^32 + 1, which cut to 32 bits becomes 1 and would pass as a solver count; 1e39 is beyond
    // the largest float, about 3.4e38, while 1e30 fits a float and is refused by the range alone.
    const Case cases[] = {
        {"physics-gravity-1e300.json",
         "\"gravity\" [0,1e+300,0] must be [x, y, z], each within [-1000, 1000]"},
        {"physics-gravity-1e30.json", "\"gravity\" [0,-1e+30,0] must be"},
        {"physics-gravity-minus-1e39.json", "\"gravity\" [-1e+39,-9.81,0] must be"},
        {"physics-solver-4294967297.json",
         "\"solverIterations\" 4294967297 must be a whole number in [1, 255]; keeping 10"},
        {"physics-sleep-1e300.json",
         "\"sleepLinearVelocity\" 1e+300 must be a number in [0, 10]; keeping 0.1"},
    };
    const zv::PhysicsSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        log->Clear();
        zv::PhysicsSettings s = zv::PhysicsSettings::Load(INPUTS + "/" + c.input);
        // All four settings are compared in each case, so a bad value in one field must leave the
        // others at their defaults too.
        EXPECT_EQ(s.gravity, defaults.gravity);
        EXPECT_EQ(s.solverIterations, defaults.solverIterations);
        EXPECT_EQ(s.sleepLinearVelocity, defaults.sleepLinearVelocity);
        EXPECT_EQ(s.sleepAngularVelocity, defaults.sleepAngularVelocity);
        EXPECT_TRUE(log->Contains(c.said));
    }
    // The log is cleared at the start of each case, so it still holds the lines of the last one,
    // whose file has a second bad value.
    EXPECT_TRUE(log->Contains("\"sleepAngularVelocity\" -1 must be a number in [0, 10]"));
}

TEST_F(HostileEnvironmentTest, TimeSettingsOutsideTheirRangesKeepTheDefault) {
    // The fixture's engine is released before another is built, because the settings are read from
    // the assets folder while an engine is being constructed.
    engine.reset();
    zv::EngineOptions options;
    options.dataDir = dataDir.string();
    options.assetsDir = INPUTS + "/max-delta-1e-30";
    engine = std::make_unique<zv::Engine>(options);
    // The time settings are static members, so they are read from the class and not from the new
    // engine.
    EXPECT_FLOAT_EQ(zv::Time::maximumDeltaTime, 0.3333333f);
    EXPECT_EQ(zv::Time::targetFrameRate, 60);
    EXPECT_TRUE(log->Contains("maximumDeltaTime 1e-30 is outside [0.01, 1]; keeping 0.333333"));
    EXPECT_TRUE(
        log->Contains("targetFrameRate 4294967297 is outside [10, 1000] or not a whole number; keeping 60"));
}

TEST_F(HostileEnvironmentTest, AnalyticsStartEachEventOnAFreshLineAndStayBounded) {
    fs::path file = zv::AnalyticsFile();
    // The text has no newline at its end, as after a write that was cut off. An event appended
    // straight to it would be joined to the broken one and both would be unreadable.
    std::ofstream(file) << R"({"kind":"cut sh)";
    ASSERT_TRUE(zv::AppendAnalyticsLine(R"({"kind":"next"})"));
    EXPECT_EQ(ReadText(file), "{\"kind\":\"cut sh\n{\"kind\":\"next\"}\n");

    // Filled past the bound, the file becomes the older generation.
    std::string line = R"({"kind":"design","event":")" + std::string(200, 'x') + "\"}";
    uint64_t written = 0;
    // Three times the bound is enough to fill the file and move it aside more than once, so
    // replacing an existing older generation is covered as well.
    while (written < 3 * zv::ANALYTICS_MAX_BYTES) {
        ASSERT_TRUE(zv::AppendAnalyticsLine(line));
        // The extra byte is the newline written after each event.
        written += line.size() + 1;
    }
    EXPECT_LE(fs::file_size(file), zv::ANALYTICS_MAX_BYTES);
    EXPECT_LE(fs::file_size(file.string() + ".1"), zv::ANALYTICS_MAX_BYTES);
    // The file is moved aside only when the next event no longer fits. An event here is 228
    // characters and a newline, so the older file must end less than 229 bytes short of the bound.
    EXPECT_GT(fs::file_size(file.string() + ".1"), zv::ANALYTICS_MAX_BYTES - line.size() - 1);
    std::ifstream in(file);
    // The broken line from the start has been moved out of the current file by now, so each line
    // left must be a whole copy of this event.
    for (std::string read; std::getline(in, read);)
        ASSERT_EQ(read, line);
}

// Sets an environment variable for one test; puts it back after.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const char* value) : name_(name) {
        // The old value is copied before anything is set, because the pointer getenv returns may
        // stop being valid once the environment changes.
        if (const char* old = std::getenv(name))
            old_ = old;
        // This tells a variable that was not set from one set to an empty text, so the destructor
        // puts back the right one of the two.
        had_ = std::getenv(name) != nullptr;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentSetting() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; the callers pass
    // literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST_F(HostileEnvironmentTest, WithoutAUsableDataFolderTheGameSaysSoOnceAndPlaysWithoutSaving) {
    // Unset for the whole test, so a value in the shell that runs the tests cannot reach
    // Paths::Init.
    EnvironmentSetting noOverride("ZORVANE_DATA_DIR", nullptr);
    {
        // The settings end with their block and are undone in reverse order, so the next block
        // starts from the original environment.
        EnvironmentSetting relative("XDG_DATA_HOME", "relative/data");
        EnvironmentSetting home("HOME", dataDir.c_str());
        zv::Paths::Init();
        // With the relative path ignored, the folder is built from HOME instead.
        EXPECT_EQ(zv::Paths::UserDataFolder(), dataDir.string() + "/.local/share/zorvane");
        EXPECT_TRUE(log->Contains("XDG_DATA_HOME \"relative/data\" is not an absolute path; ignored"));
    }
    {
        EnvironmentSetting noXdg("XDG_DATA_HOME", nullptr);
        EnvironmentSetting noHome("HOME", nullptr);
        zv::Paths::Init();
        EXPECT_EQ(zv::Paths::UserDataFolder(), "");
        EXPECT_FALSE(zv::SaveFolder::Claim());
        zv::PlayerPrefs::SetStorage(nullptr);
        // The value is held in memory, so setting it works without a folder; it is the saves below
        // that fail.
        zv::PlayerPrefs::SetString("data", "played");
        // Each failed save is counted, and the closing line checked below must give the same
        // number, 9.
        for (int i = 0; i < 9; ++i)
            EXPECT_FALSE(zv::PlayerPrefs::Save());
        EXPECT_FALSE(zv::AppendAnalyticsLine(R"({"kind":"test"})"));
        // The refused claim, the nine saves and the analytics event all met the same missing
        // folder, and together they produce one line.
        EXPECT_EQ(Lines("playing without saving"), 1);
        EXPECT_TRUE(log->Contains("there is no data folder (HOME is not set"));
        EXPECT_EQ(zv::SaveFolder::LostSavesLine(),
                  "zorvane: none of the 9 saves of this run was written; the progress made in it is lost");
        EXPECT_FALSE(fs::exists("PlayerPrefs.json")) << "nothing is written where the game started";
    }
    // The folder's state is cleared as well as the log, so the next failure is reported afresh and
    // not taken as already said.
    zv::SaveFolder::Reset();
    log->Clear();
    // A folder that cannot be made (a file stands in its way) is said once, truly.
    std::ofstream(dataDir / "file").close();
    // A path that goes through a regular file fails with ENOTDIR, whatever the user's permissions
    // are, so this also works when the tests run as root.
    zv::Paths::SetUserDataFolder((dataDir / "file" / "zorvane").string());
    EXPECT_FALSE(zv::SaveFolder::Claim());
    EXPECT_EQ(Lines("zorvane:"), 1);
    EXPECT_TRUE(log->Contains("/file/zorvane cannot be made (Not a directory); playing without saving"));
    EXPECT_FALSE(log->Contains("No such file"));
}

TEST_F(HostileEnvironmentTest, RepeatedSaveFailuresAreFoldedAndNoPreviousSaveIsClaimed) {
    std::ofstream(dataDir / "file").close();
    zv::Paths::SetUserDataFolder((dataDir / "file" / "zorvane").string());
    zv::PlayerPrefs::SetStorage(nullptr);
    zv::PlayerPrefs::SetString("data", "played");
    // The first failure is logged and the eight repeats are not, though each call still returns
    // false.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(zv::PlayerPrefs::Save());
    EXPECT_EQ(Lines("PlayerPrefs:"), 1);
    // No save has succeeded in this run or before it, so the message must not speak of an earlier
    // one still being in place.
    EXPECT_TRUE(log->Contains("(Not a directory); nothing has been saved yet, the changes stay in memory"));
}

// Runs the game program; returns its exit status with what it printed in `output`.
struct Game {
    pid_t pid = -1;
    fs::path output;
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A game ended by a signal has no exit status and gives -1, which no normal exit can
        // produce, since those lie between 0 and 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

Game StartGame(const fs::path& data, const fs::path& output, std::vector<std::string> args) {
    // The arguments are taken by value because the pointers gathered below refer to these strings.
    // All insertions are done first, since a later one could move the strings and leave the
    // pointers dangling.
    args.insert(args.begin(), {ZV_GAME_BINARY, "--headless", "--data-dir", data.string()});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The order matters: standard output is opened on the file first, then standard error is made
    // a copy of it. They share one file position, so neither overwrites the other's lines.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    Game game;
    game.output = output;
    EXPECT_EQ(posix_spawn(&game.pid, ZV_GAME_BINARY, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    return game;
}

TEST_F(HostileEnvironmentTest, ASecondGameOnTheSameFolderPlaysWithoutSavingAndLosesNothing) {
    // The saves have a folder of their own, and the games' logs are written beside it, not in it.
    fs::path data = dataDir / "saves";
    fs::path prefs = data / zv::FilePlayerPrefsStorage::FILE_NAME;
    // A won level 1 is on record.
    Game before = StartGame(data, dataDir / "before.log", {"--frames", "3000", "--level", "1", "--replay"});
    // The game has to have ended before the next one starts, or it would still be holding the
    // folder.
    ASSERT_EQ(before.Wait(), 0) << ReadText(before.output);
    const std::string firstSave = ReadText(prefs);
    // The player's record is JSON text stored as a string inside another JSON file, so its quotes
    // are escaped on disk and the search looks for the backslashes too.
    ASSERT_NE(firstSave.find("\\\"level\\\":2"), std::string::npos) << firstSave;

    // The first game holds the folder, idling on its menu, once it has begun to play.
    Game first = StartGame(data, dataDir / "first.log", {"--frames", "100000000"});
    // A failed assertion returns from the test early, and without this the first game would go on
    // idling through its hundred million frames. It holds a reference to the pid, so setting that
    // to -1 later switches it off.
    struct KillAtEnd {
        pid_t& pid;
        ~KillAtEnd() {
            // The check is needed because kill with a pid of -1 signals every process the user may
            // signal.
            if (pid > 0)
                ::kill(pid, SIGKILL);
        }
    } killFirst{first.pid};
    // This waits at most 1000 times 10 ms, about ten seconds, and ends early once the line
    // appears. Starting the second game sooner could let it take the folder first.
    for (int i = 0; i < 1000 && ReadText(first.output).find("Desktop adverts") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(ReadText(first.output).find("Desktop adverts"), std::string::npos) << ReadText(first.output);

    // The second starts from the same folder and wins level 1: a win it may not save.
    Game second = StartGame(data, dataDir / "second.log", {"--frames", "3000", "--level", "1", "--replay"});
    int secondStatus = second.Wait();
    std::string said = ReadText(second.output);
    EXPECT_NE(said.find("zorvane: the data folder " + data.string() +
                        " is in use by another Zorvane; playing without saving"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Replay: stage 1 won"), std::string::npos) << said;
    // A win that could not be saved ends with status 3, while the runs that could save end with 0,
    // so a script can tell the two apart.
    EXPECT_EQ(secondStatus, 3) << said;
    EXPECT_NE(said.find("none of the"), std::string::npos);
    EXPECT_EQ(ReadText(prefs), firstSave) << "the second game wrote over the first one's save";
    // The first ends the hard way; the system frees its lock with it.
    ::kill(first.pid, SIGKILL);
    // Waiting here makes sure the process is gone, and its lock with it, before the third game
    // tries to take the folder.
    first.Wait();
    // The pid has been collected and the system may give it to another process, so killFirst must
    // not signal it any more.
    first.pid = -1;
    // The game that came first must not have been told that the folder was taken; that message
    // belongs to the second alone.
    EXPECT_EQ(ReadText(first.output).find("in use"), std::string::npos);

    // Once the first has ended the folder is free again.
    Game third = StartGame(data, dataDir / "third.log", {"--frames", "3000", "--level", "2", "--replay"});
    EXPECT_EQ(third.Wait(), 0) << ReadText(third.output);
    // The changed file shows that the third game took the folder and its win on level 2 was
    // written.
    EXPECT_NE(ReadText(prefs), firstSave);
}

}  // namespace
