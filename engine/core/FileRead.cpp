// SPDX-License-Identifier: MIT
#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zv {

namespace {

// Reads a whole file into a string or a byte vector through one template, ReadInto, which both
// ReadWholeFile overloads call. It opens the path, checks kind and size on the open descriptor,
// then reads to the end while keeping to the bound. Every return after a successful open closes
// the descriptor first, and `bytes` is empty unless the result is READ.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

template <typename Buffer>
FileReadResult ReadInto(const std::string& path, size_t maxBytes, Buffer& bytes, std::string& error) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one. It has no effect on a regular file's reads.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A path through something that is not a folder names no file either.
        if (errno == ENOENT || errno == ENOTDIR)
            return FileReadResult::ABSENT;
        error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return FileReadResult::REFUSED;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot be examined (") + std::strerror(errno) + ")";
        ::close(fd);
        return FileReadResult::REFUSED;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("is ") + KindOf(st.st_mode) + ", not a file";
        ::close(fd);
        return FileReadResult::REFUSED;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                " such a file may have";
        ::close(fd);
        return FileReadResult::REFUSED;
    }
    // The reported size is only a first guess. Many files under /proc report 0; for those the
    // buffer starts at 4096 bytes and doubles as needed.
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    // Only a read of 0 bytes ends the loop. A 100-byte file fills its buffer in the first read,
    // which then grows to 4096 for the read that finds the end.
    while (true) {
        // One byte past the bound shows a file that grew while being read.
        if (have == bytes.size())
            bytes.resize(std::min(maxBytes + 1, std::max<size_t>(have * 2, 4096)));
        // The count asked for is never 0, which would look like the end of the file: `have` is at
        // most maxBytes here and the buffer may grow to one more.
        ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            // A signal interrupted the call before any data came; the same read is tried again.
            if (errno == EINTR)
                continue;
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            bytes.clear();
            return FileReadResult::REFUSED;
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
        if (have > maxBytes) {
            error = "holds more than the " + std::to_string(maxBytes) + " bytes such a file may have";
            ::close(fd);
            bytes.clear();
            return FileReadResult::REFUSED;
        }
    }
    ::close(fd);
    // Cuts off the unused room left by the growth above.
    bytes.resize(have);
    return FileReadResult::READ;
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                             std::string& error) {
    return ReadInto(path, maxBytes, bytes, error);
}

FileReadResult ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                             std::string& error) {
    return ReadInto(path, maxBytes, bytes, error);
}

}  // namespace zv
