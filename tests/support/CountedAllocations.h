// SPDX-License-Identifier: MIT
// Counts a test program's allocations while asked to: replaces the global
// operator new and delete (the nothrow forms too, or a sanitizer's own
// nothrow new would pair with the free below; std::stable_sort's buffer is
// one). Include it from exactly one source file of a test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace zvtest {
// Set to count; `allocations` is the number made while it was set.
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

// How many allocations `work` makes.
template <class Work>
long AllocationsDuring(Work&& work) {
    allocations = 0;
    counting = true;
    std::forward<Work>(work)();
    counting = false;
    return allocations.load();
}

// The count's check on itself: it sees a plain allocation (kept through a
// volatile pointer, so the compiler cannot drop the pair).
inline bool CountSeesAnAllocation() {
    static std::vector<int>* volatile kept = nullptr;
    return AllocationsDuring([] {
               kept = new std::vector<int>(64);
               delete kept;
               kept = nullptr;
           }) > 0;
}
}  // namespace zvtest

// Plain malloc and free underneath, which GCC cannot see pairs up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (zvtest::counting.load(std::memory_order_relaxed))
        zvtest::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (zvtest::counting.load(std::memory_order_relaxed))
        zvtest::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
