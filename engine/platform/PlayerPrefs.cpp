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

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Writes all of `text` to a new file and forces it to disk before closing.
// The file must not exist yet, and is never opened through a link: a stale
// temporary file (or a link planted in its place) is removed first.
bool WriteDurably(const std::string& path, const std::string& text, std::string& error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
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

enum class ReadResult { ABSENT, READ, FAILED };

// Reads a whole file. ABSENT when there is none; FAILED (with `error`) when
// it is there but cannot be read (no permission, a folder, an I/O error).
ReadResult ReadWhole(const std::string& path, std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::ABSENT;
        error = std::strerror(errno);
        return ReadResult::FAILED;
    }
    text.clear();
    char buffer[16384];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            ::close(fd);
            return ReadResult::FAILED;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ReadResult::READ;
}

// Moves `path` aside to the first free name of `path + suffix`, then
// `path + suffix + ".1"`, ".2", ...: an earlier copy is never replaced.
// The name used, or empty (with `error`) when the move failed.
std::string SetAside(const std::string& path, const std::string& suffix, std::string& error) {
    for (int n = 0; n < 10000; ++n) {
        std::string kept = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return kept;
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
    ReadResult result = ReadWhole(path, text, error);
    if (result == ReadResult::ABSENT)
        return;
    if (result == ReadResult::FAILED) {
        // Not corruption: the save may be perfectly good. Play on from
        // memory and leave the file alone.
        readFailed_ = true;
        Log::Error("PlayerPrefs: ", path, " cannot be read (", error,
                   "); playing on without it, and it will not be written over");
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
    for (auto& [key, value] : doc->items()) {
        if (!value.is_string()) {
            Log::Warning("PlayerPrefs: key \"", key, "\" in ", path, " is not a string; dropped");
            continue;
        }
        out[key] = value.get<std::string>();
    }
}

bool FilePlayerPrefsStorage::Write(const std::map<std::string, std::string>& values) {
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
    if (!WriteDurably(TempPath(), text, error)) {
        Log::Error("PlayerPrefs: cannot write ", TempPath(), ": ", error, "; the previous save is kept");
        return false;
    }
    if (::rename(TempPath().c_str(), FilePath().c_str()) != 0) {
        Log::Error("PlayerPrefs: cannot replace ", FilePath(), ": ", std::strerror(errno),
                   "; the previous save is kept");
        return false;
    }
    SyncDirectory(folder);
    return true;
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
    return StorageLocked(s).Write(values);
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
