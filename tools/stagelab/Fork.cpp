// SPDX-License-Identifier: MIT
#include "tools/stagelab/Fork.h"

#include <dirent.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Worker.h"

namespace stagelab {

void PrepareFork() {
    zv::Worker::Shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    // Once for the whole tree of processes: the libraries' data, merged.
    static bool fresh = false;
    if (!fresh && FreshMappings() >= 0)
        fresh = true;
}

namespace {

int Threads() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            n += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
    }
    return n;
}

struct Mapping {
    uintptr_t start = 0, end = 0;
    std::string perms, name;
    long anonymousKb = 0;
};

std::vector<Mapping> Mappings() {
    std::vector<Mapping> out;
    std::ifstream in("/proc/self/smaps");
    std::string line;
    while (std::getline(in, line)) {
        unsigned long long a = 0, b = 0;
        char perms[8] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &a, &b, perms, &used) >= 3 &&
            line.find('-') < line.find(' ')) {
            Mapping m;
            m.start = static_cast<uintptr_t>(a);
            m.end = static_cast<uintptr_t>(b);
            m.perms = perms;
            m.name = used > 0 && static_cast<size_t>(used) <= line.size()
                         ? line.substr(static_cast<size_t>(used))
                         : "";
            out.push_back(m);
        } else if (!out.empty() && line.rfind("Anonymous:", 0) == 0) {
            out.back().anonymousKb = std::strtol(line.c_str() + 10, nullptr, 10);
        }
    }
    return out;
}

// Whether a mapping's pages belong in a merged copy: private, readable,
// not code, not the kernel's or the stack, and written (data, zeroed data,
// or a read-only part the loader wrote, which holds copied pages).
bool Mergeable(const Mapping& m) {
    if (m.perms.size() < 4 || m.perms[0] != 'r' || m.perms[2] == 'x' || m.perms[3] != 'p')
        return false;
    // A reservation this large is not data written by the program.
    if (m.end - m.start > (size_t{1} << 30))
        return false;
    if (!m.name.empty() && m.name[0] == '[' && m.name.rfind("[heap]", 0) != 0)
        return false;
    return m.perms[1] == 'w' || m.anonymousKb > 0;
}

}  // namespace

int FreshMappings() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow memory is not the program's to move.
    return -1;
#endif
    if (Threads() != 1)
        return -1;
    std::vector<Mapping> maps = Mappings();
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    int made = 0;
    for (size_t i = 0; i < maps.size();) {
        size_t j = i;
        while (j < maps.size() && Mergeable(maps[j]) && (j == i || maps[j].start == maps[j - 1].end))
            ++j;
        if (j == i) {
            ++i;
            continue;
        }
        uintptr_t start = maps[i].start, end = maps[j - 1].end;
        size_t size = end - start;
        void* fresh = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh != MAP_FAILED) {
            // Only the pages that hold something: a zero page stays unwritten.
            // Nothing between the copy and the move writes to memory.
            for (size_t off = 0; off < size; off += page) {
                const auto* from = reinterpret_cast<const unsigned char*>(start + off);
                const auto* words = reinterpret_cast<const uint64_t*>(from);
                bool zero = true;
                for (size_t w = 0; zero && w < page / sizeof(uint64_t); ++w)
                    zero = words[w] == 0;
                if (!zero)
                    std::memcpy(static_cast<unsigned char*>(fresh) + off, from, page);
            }
            // One call puts the copy in place of the old mappings.
            if (mremap(fresh, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(start)) !=
                MAP_FAILED)
                ++made;
            else
                munmap(fresh, size);
        }
        i = j;
    }
    return made;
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
