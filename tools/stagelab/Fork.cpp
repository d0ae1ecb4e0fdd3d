// SPDX-License-Identifier: MIT
#include "tools/stagelab/Fork.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <malloc.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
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

namespace {

// The kernel's asynchronous write tracking (Linux 6.7 on), spelled out
// where the system headers predate it.
constexpr uint64_t FEATURE_WP_UNPOPULATED = 1u << 13;
constexpr uint64_t FEATURE_WP_ASYNC = 1u << 15;
constexpr uint64_t PAGE_IS_WPALLOWED = 1u << 0;
constexpr uint64_t PAGE_IS_WRITTEN = 1u << 1;
constexpr uint64_t PAGE_IS_PRESENT = 1u << 3;
constexpr uint64_t PAGE_IS_PFNZERO = 1u << 5;
constexpr uint64_t SCAN_WP_MATCHING = 1u << 0;
struct PageRegion {
    uint64_t start, end, categories;
};
struct ScanArg {
    uint64_t size, flags, start, end, walkEnd, vec, vecLen, maxPages, categoryInverted, categoryMask,
        categoryAnyofMask, returnMask;
};
constexpr unsigned long PAGEMAP_SCAN_IOCTL = _IOWR('f', 16, ScanArg);

// Pages of the process (the first number of /proc/self/statm), or -1.
long ProcessPages() {
    int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128] = {};
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    return n > 0 ? std::strtol(text, nullptr, 10) : -1;
}

// Threads of the process (/proc/self/stat), read without allocating: a
// restored heap must not be touched after it is put back.
int ThreadCount() {
    int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[1024] = {};
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return -1;
    // After the name's closing parenthesis, the 18th field is the count.
    const char* p = std::strrchr(text, ')');
    if (!p)
        return -1;
    for (int field = 0; field < 18 && p; ++field)
        p = std::strchr(p + 1, ' ');
    return p ? static_cast<int>(std::strtol(p + 1, nullptr, 10)) : -1;
}

uintptr_t KernelBreak() {
    return static_cast<uintptr_t>(syscall(SYS_brk, 0));
}

}  // namespace

SavedMemory::~SavedMemory() {
    if (uffd_ >= 0)
        close(uffd_);
    if (pagemap_ >= 0)
        close(pagemap_);
    if (image_)
        munmap(image_, imageSize_);
    if (ranges_)
        munmap(ranges_, sizeof(Range) * 4096);
    if (filled_)
        munmap(filled_, filledSize_);
    if (regions_)
        munmap(regions_, sizeof(PageRegion) * regionCap_);
}

bool SavedMemory::Save() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#endif
    // The engine's file worker is started again by the next read that
    // needs it; its memory (the thread's stack kept for reuse) is saved.
    zv::Worker::Shutdown();
    if (saved_ || Threads() != 1)
        return false;
    // While saved, the heap grows only at its end and never shrinks, so
    // putting back its end and its pages puts back the whole heap.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Room at the heap's end for what a play allocates, so that it never
    // has to grow (its pages stay untouched until used).
    if (void* room = std::malloc(size_t{32} << 20))
        std::free(room);
    std::vector<Mapping> maps = Mappings();
    constexpr int MAX_RANGES = 4096;
    std::vector<Range> ranges;
    size_t total = 0;
    for (const Mapping& m : maps) {
        if (!Mergeable(m) || m.perms[1] != 'w')
            continue;
        ranges.push_back({m.start, m.end, total});
        total += m.end - m.start;
    }
    if (ranges.empty() || ranges.size() > MAX_RANGES)
        return false;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    uffd_ = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
    pagemap_ = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    auto fail = [this] {
        if (uffd_ >= 0)
            close(uffd_);  // unregisters every range
        if (pagemap_ >= 0)
            close(pagemap_);
        uffd_ = pagemap_ = -1;
        return false;
    };
    if (uffd_ < 0 || pagemap_ < 0)
        return fail();
    uffdio_api api{};
    api.api = UFFD_API;
    api.features = FEATURE_WP_ASYNC | FEATURE_WP_UNPOPULATED;
    if (ioctl(uffd_, UFFDIO_API, &api) != 0)
        return fail();
    // Memory of its own, none of it saved.
    void* r =
        mmap(nullptr, sizeof(Range) * MAX_RANGES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    regionCap_ = total / page + 1;
    void* g = mmap(nullptr, sizeof(PageRegion) * regionCap_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* img = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    filledSize_ = total / page + 1;
    void* f = mmap(nullptr, filledSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (f == MAP_FAILED) {
        filledSize_ = 0;
    } else {
        filled_ = static_cast<unsigned char*>(f);
    }
    if (r == MAP_FAILED || g == MAP_FAILED || img == MAP_FAILED || !filled_) {
        if (r != MAP_FAILED)
            munmap(r, sizeof(Range) * MAX_RANGES);
        if (g != MAP_FAILED)
            munmap(g, sizeof(PageRegion) * regionCap_);
        if (img != MAP_FAILED)
            munmap(img, total);
        if (filled_)
            munmap(filled_, filledSize_);
        filled_ = nullptr;
        return fail();
    }
    ranges_ = static_cast<Range*>(r);
    regions_ = g;
    image_ = static_cast<unsigned char*>(img);
    imageSize_ = total;
    rangeCount_ = static_cast<int>(ranges.size());
    std::copy(ranges.begin(), ranges.end(), ranges_);
    low_ = ranges.front().start;
    high_ = ranges.back().end;
    bool ok = true;
    for (int i = 0; i < rangeCount_ && ok; ++i) {
        uffdio_register reg{};
        reg.range.start = ranges_[i].start;
        reg.range.len = ranges_[i].end - ranges_[i].start;
        reg.mode = UFFDIO_REGISTER_MODE_WP;
        ok = ioctl(uffd_, UFFDIO_REGISTER, &reg) == 0;
    }
    if (ok) {
        // Copied after registering, which changes nothing the program sees;
        // a page never touched (or the shared zero page) stays zero in the image.
        pages_ = 0;
        ok = Scan(SCAN_PRESENT, [](SavedMemory& self, uintptr_t start, uintptr_t end, uint64_t) -> long {
            return self.Copy(start, end, false);
        });
        for (int i = 0; i < rangeCount_ && ok; ++i) {
            uffdio_writeprotect wp{};
            wp.range.start = ranges_[i].start;
            wp.range.len = ranges_[i].end - ranges_[i].start;
            wp.mode = UFFDIO_WRITEPROTECT_MODE_WP;
            ok = ioctl(uffd_, UFFDIO_WRITEPROTECT, &wp) == 0;
        }
    }
    brk_ = KernelBreak();
    size_ = ProcessPages();
    if (!ok || size_ < 0) {
        munmap(ranges_, sizeof(Range) * MAX_RANGES);
        munmap(regions_, sizeof(PageRegion) * regionCap_);
        munmap(image_, imageSize_);
        munmap(filled_, filledSize_);
        filled_ = nullptr;
        ranges_ = nullptr;
        regions_ = nullptr;
        image_ = nullptr;
        return fail();
    }
    saved_ = true;
    pages_ = 0;
    return true;
}

// Finds the pages written since the last protecting scan (write-protecting
// them again when `protect`) and calls `each` for every run of them.
bool SavedMemory::Scan(int mode, long (*each)(SavedMemory&, uintptr_t, uintptr_t, uint64_t)) {
    uintptr_t at = low_;
    while (at < high_) {
        ScanArg arg{};
        arg.size = sizeof arg;
        arg.flags = mode == SCAN_PROTECT ? SCAN_WP_MATCHING : 0;
        arg.start = at;
        arg.end = high_;
        arg.vec = reinterpret_cast<uintptr_t>(regions_);
        arg.vecLen = regionCap_;
        if (mode == SCAN_LIST) {
            // Written pages of the saved ranges (the others are not
            // tracked), and those absent now.
            arg.categoryMask = PAGE_IS_WPALLOWED;
            arg.categoryInverted = PAGE_IS_PRESENT;
            arg.categoryAnyofMask = PAGE_IS_WRITTEN | PAGE_IS_PRESENT;
            arg.returnMask = PAGE_IS_WRITTEN | PAGE_IS_PRESENT;
        } else if (mode == SCAN_PRESENT) {
            // Pages that hold something: present, not the shared zero page.
            arg.categoryMask = PAGE_IS_WPALLOWED | PAGE_IS_PRESENT | PAGE_IS_PFNZERO;
            arg.categoryInverted = PAGE_IS_PFNZERO;
            arg.returnMask = PAGE_IS_PRESENT;
        } else {
            arg.categoryMask = PAGE_IS_WPALLOWED | PAGE_IS_WRITTEN;
            arg.returnMask = PAGE_IS_WRITTEN;
        }
        long n = ioctl(pagemap_, PAGEMAP_SCAN_IOCTL, &arg);
        if (n < 0)
            return false;
        const auto* found = static_cast<const PageRegion*>(regions_);
        for (long i = 0; i < n; ++i)
            pages_ += each(*this, found[i].start, found[i].end, found[i].categories);
        if (arg.walkEnd <= at)
            return false;
        at = arg.walkEnd;
    }
    return true;
}

long SavedMemory::Copy(uintptr_t start, uintptr_t end, bool back) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The saved ranges are in address order; a run may span ranges that touch.
    int lo = 0, hi = rangeCount_ - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (ranges_[mid].start <= start)
            lo = mid;
        else
            hi = mid - 1;
    }
    long pages = 0;
    for (uintptr_t at = start; at < end && lo < rangeCount_; ++lo) {
        const Range& r = ranges_[lo];
        if (at < r.start)
            at = r.start;
        uintptr_t stop = std::min(end, r.end);
        if (at >= stop)
            continue;
        size_t first = (r.offset + (at - r.start)) / page;
        size_t count = (stop - at) / page;
        if (!back) {
            std::memcpy(image_ + first * page, reinterpret_cast<const void*>(at), stop - at);
            std::memset(filled_ + first, 1, count);
        } else {
            // Pages the image holds are copied back; a page it never held
            // was zero, and is given back to the kernel (read as zero again)
            // instead of being filled: a thread's stack, released when the
            // thread ends, is thousands of such pages.
            for (size_t i = 0; i < count;) {
                size_t j = i;
                while (j < count && filled_[first + j] == filled_[first + i])
                    ++j;
                void* live = reinterpret_cast<void*>(at + i * page);
                if (filled_[first + i])
                    std::memcpy(live, image_ + (first + i) * page, (j - i) * page);
                else
                    madvise(live, (j - i) * page, MADV_DONTNEED);
                i = j;
            }
        }
        pages += static_cast<long>(count);
        at = stop;
    }
    return pages;
}

long SavedMemory::Refill(uintptr_t start, uintptr_t end) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    long pages = 0;
    for (int i = 0; i < rangeCount_; ++i) {
        const Range& r = ranges_[i];
        uintptr_t from = std::max(start, r.start), to = std::min(end, r.end);
        for (uintptr_t at = from; at < to; at += page) {
            size_t index = (r.offset + (at - r.start)) / page;
            if (filled_[index]) {
                std::memcpy(reinterpret_cast<void*>(at), image_ + index * page, page);
                ++pages;
            }
        }
    }
    return pages;
}

bool SavedMemory::Restore() {
    if (!saved_)
        return false;
    // A play may have started the file worker (its stack comes from the
    // ones kept for reuse): it ends first, its memory put back with the rest.
    zv::Worker::Shutdown();
    pages_ = 0;
    // The written pages back from the image, then protected again (the copy
    // writes to pages already written, so it adds none). A page handed back
    // to the kernel since (the C library does that with the unused part of
    // a thread's stack when the thread ends) reads as zero without being
    // written: the image's copy of it goes back too.
    bool ok = Scan(SCAN_LIST, [](SavedMemory& self, uintptr_t start, uintptr_t end, uint64_t found) -> long {
        if (found & PAGE_IS_WRITTEN)
            return self.Copy(start, end, true);
        return self.Refill(start, end);
    });
    long copied = pages_;
    ok = ok && Scan(SCAN_PROTECT, [](SavedMemory&, uintptr_t, uintptr_t, uint64_t) -> long { return 0; });
    pages_ = copied;
    // The heap's end as it was (what the heap grew by is not saved: it goes).
    uintptr_t now = KernelBreak();
    if (now > brk_)
        now = static_cast<uintptr_t>(syscall(SYS_brk, brk_));
    if (!ok || now != brk_ || ProcessPages() != size_ || ThreadCount() != 1) {
        saved_ = false;
        return false;
    }
    return true;
}

bool SavedMemory::Update() {
    if (!saved_)
        return false;
    zv::Worker::Shutdown();
    pages_ = 0;
    bool ok = Scan(SCAN_PROTECT, [](SavedMemory& self, uintptr_t start, uintptr_t end, uint64_t) -> long {
        return self.Copy(start, end, false);
    });
    // The heap as it stands now is the saved one.
    if (!ok || KernelBreak() != brk_ || ProcessPages() != size_ || ThreadCount() != 1) {
        saved_ = false;
        return false;
    }
    return true;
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
