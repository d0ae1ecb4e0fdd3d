// SPDX-License-Identifier: MIT
// Counts a test program's allocations while asked to: replaces the global
// operator new and delete (the nothrow forms too, or a sanitizer's own
// nothrow new would pair with the free below; std::stable_sort's buffer is
// one). Include it from exactly one source file of a test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace zvtest {
// Set to count; `allocations` is the number made while it was set.
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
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
