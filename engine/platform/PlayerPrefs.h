// SPDX-License-Identifier: MIT
// The persistent preference store: a map of string keys to string values
// that survives the process. Changes live in memory until Save(), which
// writes the whole map at once.
//
// The desktop form keeps the map as one JSON file in the user's data
// folder, saved atomically: the text goes to a temporary file that is
// flushed to disk and then renamed over the old file, so a crash at any
// moment leaves either the old save or the new one, never a mix. The
// memory form keeps the "file" in memory and counts its saves (tests).
//
// Main thread only. The store follows Paths::UserDataFolder(): when the
// folder changes (a new engine with another --data-dir) the map is read
// afresh from there.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace zv {

// Where the map is kept between runs.
class PlayerPrefsStorage {
public:
    virtual ~PlayerPrefsStorage() = default;
    // Reads the stored map into `out` (empty when nothing is stored yet).
    virtual void Read(std::map<std::string, std::string>& out) = 0;
    // Replaces the stored map; false (logged) when it could not, in which
    // case the previous stored map is still intact.
    virtual bool Write(const std::map<std::string, std::string>& values) = 0;
    // Identifies the place read from; a change makes the store re-read.
    virtual std::string Location() const = 0;
};

// One JSON file in Paths::UserDataFolder().
class FilePlayerPrefsStorage : public PlayerPrefsStorage {
public:
    static constexpr const char* FILE_NAME = "PlayerPrefs.json";
    static constexpr const char* TEMP_SUFFIX = ".tmp";
    // A file that was read but does not parse is moved aside under this
    // suffix (then ".1", ".2", ... when that name is taken) and the store
    // starts empty. A file that cannot be read at all is left alone, and
    // saves are refused until the store is read again: it may be a good save.
    // A file that parses but holds values that are not text is copied under
    // this suffix (the same free-name rule) before those values are dropped.
    static constexpr const char* UNREADABLE_SUFFIX = ".unreadable";

    void Read(std::map<std::string, std::string>& out) override;
    bool Write(const std::map<std::string, std::string>& values) override;
    std::string Location() const override;

    std::string FilePath() const;
    std::string TempPath() const { return FilePath() + TEMP_SUFFIX; }

private:
    bool readFailed_ = false;
    bool refusalLogged_ = false;
    std::string lastFailure_;
    int repeatedFailures_ = 0;
};

// Keeps the last written map in memory; `failWrites` makes saves fail.
class MemoryPlayerPrefsStorage : public PlayerPrefsStorage {
public:
    void Read(std::map<std::string, std::string>& out) override { out = stored; }
    bool Write(const std::map<std::string, std::string>& values) override;
    std::string Location() const override { return "memory"; }

    std::map<std::string, std::string> stored;
    int writeCount = 0;
    bool failWrites = false;
};

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every change to permanent storage now; false (logged) when the
    // write failed, the changes then stay in memory for the next Save().
    static bool Save();

    // Replaces where the map is kept (nullptr: back to the file form); the
    // map is re-read from the new storage.
    static void SetStorage(std::unique_ptr<PlayerPrefsStorage> storage);
    static PlayerPrefsStorage& Storage();
};

}  // namespace zv
