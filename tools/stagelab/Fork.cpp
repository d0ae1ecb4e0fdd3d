// SPDX-License-Identifier: MIT
#include "tools/stagelab/Fork.h"

#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "engine/platform/Worker.h"

namespace stagelab {

void PrepareFork() {
    zv::Worker::Shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
}

namespace Cores {

namespace {
sem_t* tokens = nullptr;
int count = 1;
}  // namespace

void Init(int n) {
    if (tokens)
        return;
    count = n > 0 ? n : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    void* shared = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return;
    tokens = static_cast<sem_t*>(shared);
    sem_init(tokens, 1, static_cast<unsigned>(count));
}

void Acquire() {
    if (!tokens)
        return;
    while (sem_wait(tokens) != 0 && errno == EINTR) {
    }
}

void Release() {
    if (tokens)
        sem_post(tokens);
}

int Count() {
    return tokens ? count : 1;
}

}  // namespace Cores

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

std::optional<Child> StartChild(const std::function<std::string()>& job) {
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
    return Child{pid, fds[0]};
}

std::optional<std::string> FinishChild(const Child& child) {
    std::optional<std::string> out;
    uint64_t size = 0;
    if (ReadAll(child.fd, &size, sizeof size) && size < (1ull << 32)) {
        std::string text(static_cast<size_t>(size), '\0');
        if (ReadAll(child.fd, text.data(), text.size()))
            out = std::move(text);
    }
    close(child.fd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

std::optional<std::string> InChild(const std::function<std::string()>& job) {
    std::optional<Child> child = StartChild(job);
    if (!child)
        return std::nullopt;
    return FinishChild(*child);
}

}  // namespace stagelab
