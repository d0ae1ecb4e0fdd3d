// SPDX-License-Identifier: MIT
// A forked child process as a saved game state: it starts from this
// process's exact memory (the engine, the loaded stage, the bodies in
// flight), plays on, and reports back, leaving this process as it was.
#pragma once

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
