// SPDX-License-Identifier: MIT
#include "engine/core/SaveFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace zv {

namespace {
// Decides whether this run may save, and counts how its saves went. Claim opens and locks a file
// in the data folder and keeps the descriptor; a failure there, or an empty folder path seen by
// Writable, turns saving off through StopSaving. The result, the descriptor and the counts sit in
// one State behind a mutex that is not recursive, so functions that lock it are called before it
// is taken.
constexpr const char* NO_FOLDER =
    "there is no data folder (HOME is not set, nor XDG_DATA_HOME or --data-dir)";

struct State {
    std::mutex mutex;
    int lockFd = -1;
    bool stopped = false;
    int tried = 0;
    int written = 0;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

bool SaveFolder::Claim() {
    const std::string& folder = Paths::UserDataFolder();
    if (folder.empty()) {
        StopSaving(NO_FOLDER);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        StopSaving("the data folder " + folder + " cannot be made (" + ec.message() + ")");
        return false;
    }
    std::string file = folder + "/" + LOCK_FILE;
    // O_NOFOLLOW refuses a symbolic link at the lock's name, and O_CLOEXEC keeps the descriptor,
    // and the lock with it, out of programs this one executes.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        StopSaving("the data folder " + folder + " cannot be written (" + std::strerror(errno) + ")");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept because close may overwrite errno.
        int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            StopSaving("the data folder " + folder + " is in use by another Zorvane");
        else
            StopSaving("the data folder " + folder + " cannot be locked (" + std::strerror(why) + ")");
        return false;
    }
    // Locked only now, since StopSaving above takes the same mutex.
    std::lock_guard lock(S().mutex);
    if (S().lockFd >= 0)
        ::close(S().lockFd);
    S().lockFd = fd;
    return true;
}

void SaveFolder::Release() {
    std::lock_guard lock(S().mutex);
    if (S().lockFd >= 0)
        ::close(S().lockFd);
    S().lockFd = -1;
}

// The first reason wins; later calls return silently. The inner block lets go of the mutex before
// logging.
void SaveFolder::StopSaving(const std::string& why) {
    {
        std::lock_guard lock(S().mutex);
        if (S().stopped)
            return;
        S().stopped = true;
    }
    Log::Error("zorvane: ", why, "; playing without saving");
}

bool SaveFolder::Writable() {
    if (Paths::UserDataFolder().empty())
        StopSaving(NO_FOLDER);
    std::lock_guard lock(S().mutex);
    return !S().stopped;
}

void SaveFolder::NoteSave(bool written) {
    std::lock_guard lock(S().mutex);
    ++S().tried;
    if (written)
        ++S().written;
}

int SaveFolder::SavesTried() {
    std::lock_guard lock(S().mutex);
    return S().tried;
}

int SaveFolder::SavesWritten() {
    std::lock_guard lock(S().mutex);
    return S().written;
}

// With 3 tried and 0 written it says "none of the 3 saves"; a single written save makes the line
// empty.
std::string SaveFolder::LostSavesLine() {
    std::lock_guard lock(S().mutex);
    if (S().tried == 0 || S().written > 0)
        return {};
    return "zorvane: none of the " + std::to_string(S().tried) + (S().tried == 1 ? " save" : " saves") +
           " of this run was written; the progress made in it is lost";
}

// Release comes before the lock because it takes the mutex itself.
void SaveFolder::Reset() {
    Release();
    std::lock_guard lock(S().mutex);
    S().stopped = false;
    S().tried = 0;
    S().written = 0;
}

}  // namespace zv
