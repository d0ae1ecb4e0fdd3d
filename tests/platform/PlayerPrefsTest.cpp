// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/platform/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using zv::FilePlayerPrefsStorage;
using zv::PlayerPrefs;

// Checks that saved preferences survive restarts, failed writes and damaged files. Changes live in
// a map in memory until Save hands them to the storage, and the file form writes a temporary file
// that it then renames over the real one. The tests put files, folders or links in those places by
// hand, drop the map to imitate a new process, and compare both the values read back and the bytes
// on disk. Loading happens at the first access, so a file must be in place before that.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that cannot be opened gives an empty string, so a comparison with the expected text
    // fails instead of throwing.
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is flushed and closed on return, so the text is on
// disk for the next call.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each test has its own user data folder (the fixture's), so the file form
// starts from nothing every time.
class PlayerPrefsTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The storage is global and outlives a test. Null selects the file form again and drops
        // values loaded earlier, so the next access reads from this test's folder.
        PlayerPrefs::SetStorage(nullptr);
    }
    void TearDown() override {
        PlayerPrefs::SetStorage(nullptr);
        EngineTest::TearDown();
    }
    fs::path prefsFile() const { return dataDir / FilePlayerPrefsStorage::FILE_NAME; }
    // Same path with a suffix, so the temporary file is in the folder of the real one and a rename
    // can replace it in one step.
    fs::path tempFile() const { return prefsFile().string() + FilePlayerPrefsStorage::TEMP_SUFFIX; }
    // Forgets the in-memory map, as a new process would.
    void Restart() { PlayerPrefs::SetStorage(nullptr); }
};

TEST_F(PlayerPrefsTest, SavedValuesSurviveARestart) {
    // Quotes, backslashes and a non-ASCII letter must come back unchanged after being stored as a
    // string inside JSON.
    PlayerPrefs::SetString("data", R"({"level":3,"name":"Zoë \"quoted\""})");
    PlayerPrefs::SetString("cpvideo", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("data"), R"({"level":3,"name":"Zoë \"quoted\""})");
    EXPECT_TRUE(PlayerPrefs::HasKey("cpvideo"));
    // A stored empty string counts as a value: the fallback is for missing keys only.
    EXPECT_EQ(PlayerPrefs::GetString("cpvideo", "absent"), "");
    EXPECT_EQ(PlayerPrefs::GetString("missing", "absent"), "absent");
    EXPECT_FALSE(fs::exists(tempFile()));
}

TEST_F(PlayerPrefsTest, ChangesWithoutSaveAreNotOnDisk) {
    PlayerPrefs::SetString("a", "1");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("a", "2");
    PlayerPrefs::SetString("b", "x");
    // Drops the unsaved "2" and the new key b, so the file written by the one Save decides what is
    // read.
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, DeletedKeysStayDeletedAfterSave) {
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("b", "2");
    PlayerPrefs::Save();
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::Save();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("b"), "2");
    // Like DeleteKey, this reaches the file only with the Save that follows.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

// A save that died after writing part of its temporary file and before the
// rename: the previous save is what the next run reads.
TEST_F(PlayerPrefsTest, SaveInterruptedBeforeRenameLeavesThePreviousSave) {
    PlayerPrefs::SetString("data", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string before = ReadFile(prefsFile());
    // Cut off in the middle of a value, as a process killed while writing would leave it.
    WriteFile(tempFile(), R"({"data": "ne)");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("data"), "old");
    EXPECT_EQ(ReadFile(prefsFile()), before);
    EXPECT_TRUE(log->Contains("did not finish"));
    // The stale temporary file does not get in the way of the next save.
    PlayerPrefs::SetString("data", "new");
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("data"), "new");
    EXPECT_FALSE(fs::exists(tempFile()));
}

TEST_F(PlayerPrefsTest, FailedWriteKeepsThePreviousSaveAndTheChanges) {
    PlayerPrefs::SetString("data", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string before = ReadFile(prefsFile());
    // A directory where the temporary file must go makes the write fail.
    fs::create_directory(tempFile());
    PlayerPrefs::SetString("data", "new");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log->Contains("the previous save is kept"));
    EXPECT_EQ(ReadFile(prefsFile()), before);
    // The failed Save does not roll back the map, so the game keeps its new value and a later Save
    // can try again.
    EXPECT_EQ(PlayerPrefs::GetString("data"), "new");

    // With the obstacle gone, the same pending change is saved without being set again.
    fs::remove(tempFile());
    EXPECT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("data"), "new");
}

TEST_F(PlayerPrefsTest, UnreadableFileStartsEmptyAndIsKeptAside) {
    const std::string garbage = "{\"data\": \"half";
    WriteFile(prefsFile(), garbage);
    // The first access since SetUp, so this is the call that loads the damaged file and logs the
    // single error.
    EXPECT_FALSE(PlayerPrefs::HasKey("data"));
    EXPECT_EQ(log->Errors().size(), 1u);
    fs::path kept = prefsFile().string() + FilePlayerPrefsStorage::UNREADABLE_SUFFIX;
    EXPECT_EQ(ReadFile(kept), garbage);
    PlayerPrefs::SetString("data", "fresh");
    ASSERT_TRUE(PlayerPrefs::Save());
    // The new save goes to the normal path and must leave the copy set aside as it was.
    EXPECT_EQ(ReadFile(kept), garbage);
}

TEST_F(PlayerPrefsTest, NonStringValuesAreDroppedOthersKept) {
    // Valid JSON, but only a holds a string. The number and the null are dropped one by one, and
    // the log names the key.
    WriteFile(prefsFile(), R"({"a": "1", "b": 2, "c": null})");
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_TRUE(log->Contains("\"b\""));
}

TEST_F(PlayerPrefsTest, FollowsTheUserDataFolder) {
    PlayerPrefs::SetString("a", "first");
    PlayerPrefs::Save();
    fs::path other = dataDir / "other";
    fs::create_directories(other);
    zv::Paths::SetUserDataFolder(other.string());
    // No restart is needed: after the folder changes, the next access reads from the new one,
    // which has no file yet.
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::SetString("a", "second");
    PlayerPrefs::Save();
    zv::Paths::SetUserDataFolder(dataDir.string());
    // Back in the first folder, its own save is read, so the two folders do not mix.
    EXPECT_EQ(PlayerPrefs::GetString("a"), "first");
}

TEST_F(PlayerPrefsTest, MemoryStorageRecordsSavesAndCanFail) {
    auto memory = std::make_unique<zv::MemoryPlayerPrefsStorage>();
    // PlayerPrefs takes ownership below. The raw pointer stays valid until the storage is
    // replaced, which TearDown does.
    auto* storage = memory.get();
    storage->stored["data"] = "preset";
    PlayerPrefs::SetStorage(std::move(memory));
    EXPECT_EQ(PlayerPrefs::GetString("data"), "preset");
    PlayerPrefs::SetString("data", "changed");
    // Setting a value touches only the map; the storage sees it at Save.
    EXPECT_EQ(storage->writeCount, 0);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(storage->writeCount, 1);
    EXPECT_EQ(storage->stored["data"], "changed");
    storage->failWrites = true;
    PlayerPrefs::SetString("data", "lost?");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(storage->stored["data"], "changed");
    // With memory storage in place, nothing may reach the user data folder.
    EXPECT_FALSE(fs::exists(prefsFile()));
}

// Text that was read and does not parse is corruption: the file is set
// aside and the store starts empty, and nothing crashes on the way.
class PlayerPrefsDamagedFileTest : public PlayerPrefsTest,
                                   public ::testing::WithParamInterface<std::pair<const char*, std::string>> {
};

TEST_P(PlayerPrefsDamagedFileTest, StartsEmptyAndKeepsTheFileAside) {
    const std::string& text = GetParam().second;
    WriteFile(prefsFile(), text);
    // Two of the texts do hold the word data, but a damaged file is rejected as a whole, so
    // nothing is salvaged from it.
    EXPECT_FALSE(PlayerPrefs::HasKey("data"));
    EXPECT_EQ(log->Errors().size(), 1u);
    EXPECT_EQ(ReadFile(prefsFile().string() + FilePlayerPrefsStorage::UNREADABLE_SUFFIX), text);
    PlayerPrefs::SetString("data", "fresh");
    EXPECT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("data"), "fresh");
}

// 1e999 is well-formed JSON but beyond the largest double, about 1.8e308. The second text opens
// 5000 arrays, which would strain a parser that recurses for each level. The third is valid JSON
// whose top level is an array and not an object.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlayerPrefsDamagedFileTest,
    ::testing::Values(
        std::pair<const char*, std::string>{"NumberBeyondDouble", R"({"data": "x", "a": 1e999})"},
        std::pair<const char*, std::string>{"NestedTooDeep", "{\"a\": " + std::string(5000, '[') + "}"},
        std::pair<const char*, std::string>{"NotAnObject", R"(["data", "x"])"}),
    [](const auto& info) { return std::string(info.param.first); });

TEST_F(PlayerPrefsTest, EachDamagedFileIsKeptUnderItsOwnName) {
    const std::string unreadable = prefsFile().string() + FilePlayerPrefsStorage::UNREADABLE_SUFFIX;
    WriteFile(prefsFile(), "first damage");
    EXPECT_FALSE(PlayerPrefs::HasKey("data"));
    // Without this the store would keep its empty map and not look at the second file.
    Restart();
    WriteFile(prefsFile(), "second damage");
    EXPECT_FALSE(PlayerPrefs::HasKey("data"));
    EXPECT_EQ(ReadFile(unreadable), "first damage");
    // The plain name is already taken by the first file, so the second gets a number and neither
    // is lost.
    EXPECT_EQ(ReadFile(unreadable + ".1"), "second damage");
}

// A save the game cannot read may still be a good one: it is neither set
// aside nor written over, and the game plays on from memory.
TEST_F(PlayerPrefsTest, FileThatCannotBeReadIsLeftAloneAndNotWrittenOver) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        bool (*intact)(const fs::path& file);
    };
    // make puts the obstacle in place, and intact tells whether it came through unharmed. The
    // permission case must first give the owner access again, or it could not read the text it
    // compares.
    const Case cases[] = {
        {"a folder where the file should be", [](const fs::path& f) { fs::create_directories(f / "inside"); },
         [](const fs::path& f) { return fs::is_directory(f / "inside"); }},
        {"no permission to read",
         [](const fs::path& f) {
             WriteFile(f, R"({"data": "saved progress"})");
             fs::permissions(f, fs::perms::none);
         },
         [](const fs::path& f) {
             fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
             return ReadFile(f) == R"({"data": "saved progress"})";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "no permission to read" && ::geteuid() == 0)
            continue;  // root reads anything; the folder case covers the path
        // Forgets the state of the previous case, so that the access after make loads from disk
        // again.
        Restart();
        c.make(prefsFile());
        EXPECT_FALSE(PlayerPrefs::HasKey("data"));
        EXPECT_TRUE(log->Contains("playing on without it, and it will not be written over"));
        PlayerPrefs::SetString("data", "played on");
        EXPECT_FALSE(PlayerPrefs::Save()) << "the unreadable file is not written over";
        EXPECT_EQ(PlayerPrefs::GetString("data"), "played on");
        EXPECT_FALSE(fs::exists(prefsFile().string() + FilePlayerPrefsStorage::UNREADABLE_SUFFIX));
        EXPECT_TRUE(c.intact(prefsFile()));
        // Clears the path for the next case, whether it holds a folder or a file.
        fs::remove_all(prefsFile());
    }
}

TEST_F(PlayerPrefsTest, TemporaryFileIsNeverWrittenThroughALink) {
    // Next to the data folder and not inside it, so the test removes it itself at the end.
    fs::path outside = dataDir.string() + "-outside";
    fs::create_directories(outside);
    fs::path victim = outside / "precious.txt";
    WriteFile(victim, "not yours");
    fs::create_symlink(victim, tempFile());
    PlayerPrefs::SetString("data", "progress");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadFile(victim), "not yours");
    // Had the save written through the link and renamed it, the preferences file would now be a
    // link to the victim.
    EXPECT_FALSE(fs::is_symlink(prefsFile()));
    // The link's destination still exists, so a leftover link would count as existing here.
    EXPECT_FALSE(fs::exists(tempFile()));
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("data"), "progress");
    fs::remove_all(outside);
}

}  // namespace
