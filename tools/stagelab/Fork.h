// SPDX-License-Identifier: MIT
// A forked child process as a saved game state: it starts from this
// process's exact memory (the engine, the loaded stage, the bodies in
// flight), plays on, and reports back, leaving this process as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace stagelab {

// Runs `job` in a forked child and returns the text it returned; nullopt
// when the child could not be started or died before answering. Waits for
// the child.
std::optional<std::string> InChild(const std::function<std::string()>& job);

// A child started by StartChild and not yet waited for.
struct Child {
    int pid = -1;
    int fd = -1;
};
// Starts `job` in a forked child without waiting for it.
std::optional<Child> StartChild(const std::function<std::string()>& job);
// The text the child's job returned (nullopt when it died first); waits for it.
std::optional<std::string> FinishChild(const Child& child);

// Before a fork: the engine's file worker thread must not run (a child has
// only the thread that forked), and buffered output must not be written twice.
void PrepareFork();

// Before a process forks many children: moves every written private
// mapping of this process (the libraries' data, the heap, the rest of its
// memory but the stack) into new mappings with the same contents at the
// same addresses, each run of adjacent ones merged into one. A fork copies
// each written mapping and links it to the same mapping of every ancestor
// (a lock they all share), so fewer mappings with no ancestors make each
// fork cheaper and the forks of different processes independent. What
// runs in the process sees the same memory. Nothing happens while another
// thread runs (-1); otherwise returns the mappings made. PrepareFork calls
// it before the first fork of a process tree.
int FreshMappings();

// A saved state kept inside this process: a copy of its written memory
// (what FreshMappings moves: the libraries' data, the heap, the rest but
// the stack) and the kernel's record of the pages written since, so that
// putting the state back copies only those pages, with no fork. What lives
// on the stack is not saved: keep the saved objects (the StageRun too) on
// the heap. Needs the kernel's asynchronous write tracking (userfaultfd
// write-protect and PAGEMAP_SCAN); Save is false without it, or while
// another thread runs, and then nothing is changed. While a state is
// saved the heap neither gives memory back nor maps new blocks. Threads
// must allocate from the main heap (mallopt(M_ARENA_MAX, 1) before the
// first thread starts): a thread's heap of its own grows by changing the
// protection of memory that no saved range covers.
class SavedMemory {
public:
    SavedMemory() = default;
    ~SavedMemory();
    SavedMemory(const SavedMemory&) = delete;
    SavedMemory& operator=(const SavedMemory&) = delete;

    // Saves the memory as it stands now.
    bool Save();
    // Puts the saved memory back: every page written since Save, the last
    // Restore or Update, and the heap's end. False when the process's
    // mappings changed in a way it cannot undo (a block mapped or unmapped,
    // a thread started): the state is then lost and the process must stop.
    bool Restore();
    // Makes the memory as it stands now the saved one.
    bool Update();
    bool saved() const { return saved_; }
    // Pages copied by the last Restore or Update.
    long pages() const { return pages_; }

private:
    struct Range {
        uintptr_t start, end;
        size_t offset;  // into the image
    };
    enum ScanMode { SCAN_LIST, SCAN_PROTECT, SCAN_PRESENT };
    // Calls `each` for every run of pages the scan finds (with the kernel's
    // categories of the run), write-protecting them with SCAN_PROTECT.
    bool Scan(int mode, long (*each)(SavedMemory&, uintptr_t, uintptr_t, uint64_t));
    // Copies the saved pages of [start, end) into the image, or back from it.
    long Copy(uintptr_t start, uintptr_t end, bool back);
    // Copies back the pages of [start, end), absent now, that the image holds.
    long Refill(uintptr_t start, uintptr_t end);
    bool saved_ = false;
    int uffd_ = -1;
    int pagemap_ = -1;
    Range* ranges_ = nullptr;
    int rangeCount_ = 0;
    unsigned char* image_ = nullptr;
    size_t imageSize_ = 0;
    unsigned char* filled_ = nullptr;  // per page of the image: 1 where it holds a copy
    size_t filledSize_ = 0;
    void* regions_ = nullptr;  // the kernel's answer to a scan
    size_t regionCap_ = 0;
    uintptr_t low_ = 0, high_ = 0;
    uintptr_t brk_ = 0;
    long size_ = 0;  // the process's pages, as /proc/self/statm counts them
    long pages_ = 0;
};

// Processes that play share the machine's cores through a count of tokens
// kept in memory every forked process sees: one that plays holds a token,
// one that only waits for others holds none. Until Init, Acquire and Release
// do nothing.
namespace Cores {
// `count` tokens (0: one per core); call once, before forking.
void Init(int count);
void Acquire();
void Release();
int Count();
}  // namespace Cores

// Writes all of `data` to `fd`; false when the other end went.
bool WriteAll(int fd, const void* data, size_t size);
// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool ReadAll(int fd, void* data, size_t size);

}  // namespace stagelab
