// SPDX-License-Identifier: MIT
#include "tools/stagelab/Fork.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "engine/platform/Worker.h"

namespace stagelab {

void PrepareFork() {
    zv::Worker::Shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> InChild(const std::function<std::string()>& job) {
    PrepareFork();
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string answer = job();
        uint64_t size = answer.size();
        bool ok = WriteAll(fds[1], &size, sizeof size) && WriteAll(fds[1], answer.data(), answer.size());
        close(fds[1]);
        // No destructors, no exit handlers: they belong to the parent's state.
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::optional<std::string> out;
    uint64_t size = 0;
    if (ReadAll(fds[0], &size, sizeof size) && size < (1ull << 32)) {
        std::string text(static_cast<size_t>(size), '\0');
        if (ReadAll(fds[0], text.data(), text.size()))
            out = std::move(text);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

}  // namespace stagelab
