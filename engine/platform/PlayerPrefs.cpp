// SPDX-License-Identifier: MIT
#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SaveFolder.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebStorage.h"
#endif

namespace zv {

namespace fs = std::filesystem;

namespace {

// Writes all of `text` to a new file and forces it to disk before closing.
// The file must not exist yet, and is never opened through a link: a stale
// temporary file (or a link planted in its place) is removed first.
bool WriteDurably(const std::string& path, const std::string& text, std::string& error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        error = std::string("cannot remove the stale temporary file (") + std::strerror(errno) + ")";
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// Writes `text` to the first free name of `path + suffix`, then ".1", ".2",
// ...: an earlier copy is never replaced. The name used, or empty (with
// `error`) when no copy could be written.
std::string KeepCopy(const std::string& path, const std::string& suffix, const std::string& text,
                     std::string& error) {
    for (int n = 0; n < 10000; ++n) {
        std::string kept = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
        int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = std::strerror(errno);
            return {};
        }
        ::close(fd);
        if (!WriteDurably(kept, text, error))
            return {};
        return kept;
    }
    error = "no free name left";
    return {};
}

// Moves `path` aside to the first free name of `path + suffix`, then
// `path + suffix + ".1"`, ".2", ...: an earlier copy is never replaced.
// The name used, or empty (with `error`) when the move failed.
std::string SetAside(const std::string& path, const std::string& suffix, std::string& error) {
    for (int n = 0; n < 10000; ++n) {
        std::string kept = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
#ifdef __EMSCRIPTEN__
        // The browser has no renameat2; nothing else writes the page's
        // folder, so a name seen free stays free until the rename.
        if (::access(kept.c_str(), F_OK) == 0)
            errno = EEXIST;
        else if (::rename(path.c_str(), kept.c_str()) == 0)
            return kept;
#else
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return kept;
#endif
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return {};
        }
    }
    error = "no free name left";
    return {};
}

// After a rename the directory entry itself must reach the disk too.
void SyncDirectory(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

struct PrefsState {
    std::mutex mutex;
    std::unique_ptr<PlayerPrefsStorage> storage;
    std::map<std::string, std::string> values;
    std::string loadedFrom;
    bool loaded = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Caller holds the mutex.
PlayerPrefsStorage& StorageLocked(PrefsState& s) {
    if (!s.storage)
        s.storage = std::make_unique<FilePlayerPrefsStorage>();
    return *s.storage;
}

// Caller holds the mutex. Reads the map on first use and whenever the
// storage now points somewhere else.
std::map<std::string, std::string>& ValuesLocked(PrefsState& s) {
    PlayerPrefsStorage& storage = StorageLocked(s);
    std::string location = storage.Location();
    if (!s.loaded || location != s.loadedFrom) {
        s.values.clear();
        storage.Read(s.values);
        s.loadedFrom = location;
        s.loaded = true;
    }
    return s.values;
}

}  // namespace

std::string FilePlayerPrefsStorage::FilePath() const {
    return Paths::UserDataFolder() + "/" + FILE_NAME;
}

std::string FilePlayerPrefsStorage::Location() const {
    return FilePath();
}

void FilePlayerPrefsStorage::Read(std::map<std::string, std::string>& out) {
    out.clear();
    readFailed_ = false;
    refusalLogged_ = false;
    std::error_code ec;
    std::string path = FilePath();
    if (fs::exists(TempPath(), ec) || fs::is_symlink(TempPath(), ec)) {
        Log::Warning("PlayerPrefs: ignoring ", TempPath(), ", left by a save that did not finish");
    }
    std::string text, error;
    FileReadResult result = ReadWholeFile(path, MAX_SAVE_FILE_BYTES, text, error);
    if (result == FileReadResult::ABSENT)
        return;
    if (result == FileReadResult::REFUSED) {
        // Not corruption: the save may be perfectly good. Play on from
        // memory and leave the file alone.
        readFailed_ = true;
        Log::Error("PlayerPrefs: ", path, " ", error,
                   "; playing on without it, and it will not be written over");
        return;
    }
    std::string parseError;
    auto doc = ParseJsonText(text, parseError);
    if (!doc || !doc->is_object()) {
        std::string setAsideError;
        std::string kept = SetAside(path, UNREADABLE_SUFFIX, setAsideError);
        if (kept.empty()) {
            readFailed_ = true;
            Log::Error("PlayerPrefs: ", path, " is damaged (", doc ? "not a JSON object" : parseError,
                       ") and cannot be set aside (", setAsideError,
                       "); playing on without it, and it will not be written over");
            return;
        }
        Log::Error("PlayerPrefs: ", path, " is damaged (", doc ? "not a JSON object" : parseError,
                   "); starting empty, the file is kept as ", kept);
        return;
    }
    std::vector<std::string> dropped;
    for (auto& [key, value] : doc->items()) {
        if (value.is_string())
            out[key] = value.get<std::string>();
        else
            dropped.push_back(key);
    }
    if (dropped.empty())
        return;
    // What was read cannot be kept as it stands: the next save would lose
    // those values, so the whole text is copied aside before playing on.
    std::string keys;
    for (size_t i = 0; i < dropped.size() && i < 3; ++i)
        keys += (i ? ", \"" : "\"") + dropped[i] + "\"";
    if (dropped.size() > 3)
        keys += " and " + std::to_string(dropped.size() - 3) + " more";
    std::string copyError;
    std::string kept = KeepCopy(path, UNREADABLE_SUFFIX, text, copyError);
    if (kept.empty()) {
        readFailed_ = true;
        Log::Error("PlayerPrefs: ", path, " holds values that are not text (", keys,
                   ") and no copy of it can be kept (", copyError,
                   "); playing on without them, and it will not be written over");
        return;
    }
    Log::Error("PlayerPrefs: ", path, " holds values that are not text (", keys,
               "); playing on without them, the file is kept as ", kept);
}

bool FilePlayerPrefsStorage::Write(const std::map<std::string, std::string>& values) {
    if (!SaveFolder::Writable())
        return false;
    if (readFailed_) {
        if (!refusalLogged_)
            Log::Error("PlayerPrefs: not saving over ", FilePath(),
                       ", which could not be read; changes stay in memory");
        refusalLogged_ = true;
        return false;
    }
    std::string folder = Paths::UserDataFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values)
        doc[key] = value;
    std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);

    std::string error;
    std::string failed;
    if (!WriteDurably(TempPath(), text, error))
        failed = "cannot write " + TempPath() + " (" + error + ")";
    else if (::rename(TempPath().c_str(), FilePath().c_str()) != 0)
        failed = "cannot replace " + FilePath() + " (" + std::strerror(errno) + ")";
    if (failed.empty()) {
        if (repeatedFailures_ > 0)
            Log::Error("PlayerPrefs: the same failure came ", repeatedFailures_,
                       " more times before this save");
        lastFailure_.clear();
        repeatedFailures_ = 0;
        SyncDirectory(folder);
        return true;
    }
    // The same failure again (a read-only folder fails every save) is
    // counted, not written out each time.
    if (failed == lastFailure_) {
        ++repeatedFailures_;
        return false;
    }
    if (repeatedFailures_ > 0)
        Log::Error("PlayerPrefs: the same failure came ", repeatedFailures_, " more times");
    lastFailure_ = failed;
    repeatedFailures_ = 0;
    bool previous = ::access(FilePath().c_str(), F_OK) == 0;
    Log::Error("PlayerPrefs: ", failed, "; ",
               previous ? "the previous save is kept" : "nothing has been saved yet",
               ", the changes stay in memory");
    return false;
}

bool MemoryPlayerPrefsStorage::Write(const std::map<std::string, std::string>& values) {
    if (failWrites) {
        Log::Error("PlayerPrefs: memory storage refused the write");
        return false;
    }
    stored = values;
    ++writeCount;
    return true;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto& values = ValuesLocked(s);
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    ValuesLocked(s)[key] = value;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return ValuesLocked(s).count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    ValuesLocked(s).erase(key);
}

void PlayerPrefs::DeleteAll() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    ValuesLocked(s).clear();
}

bool PlayerPrefs::Save() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto& values = ValuesLocked(s);
    bool written = StorageLocked(s).Write(values);
    SaveFolder::NoteSave(written);
#ifdef __EMSCRIPTEN__
    // The page's folder is in memory until it is copied to IndexedDB.
    if (written)
        WebStorage::Sync();
#endif
    return written;
}

void PlayerPrefs::SetStorage(std::unique_ptr<PlayerPrefsStorage> storage) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.storage = std::move(storage);
    s.loaded = false;
    s.values.clear();
}

PlayerPrefsStorage& PlayerPrefs::Storage() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return StorageLocked(s);
}

}  // namespace zv
