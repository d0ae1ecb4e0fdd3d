#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/resources/JsonText.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Writes all of `text` to a new file and forces it to disk before closing.
bool WriteDurably(const std::string& path, const std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    std::error_code ec;
    std::string path = FilePath();
    if (fs::exists(TempPath(), ec)) {
        Log::Warning("PlayerPrefs: ignoring ", TempPath(), ", left by a save that did not finish");
    }
    if (!fs::exists(path, ec))
        return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string parseError;
    auto doc = in ? ParseJsonText(buffer.str(), parseError) : std::nullopt;
    if (!in || !doc || !doc->is_object()) {
        std::string kept = path + UNREADABLE_SUFFIX;
        Log::Error("PlayerPrefs: ", path, " cannot be read (",
                   parseError.empty() ? "not a JSON object" : parseError,
                   "); starting empty, the file is kept as ", kept);
        fs::rename(path, kept, ec);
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
