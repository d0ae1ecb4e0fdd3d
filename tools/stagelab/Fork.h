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

// Before a fork: the engine's file worker thread must not run (a child has
// only the thread that forked), and buffered output must not be written twice.
void PrepareFork();

// Writes all of `data` to `fd`; false when the other end went.
bool WriteAll(int fd, const void* data, size_t size);
// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool ReadAll(int fd, void* data, size_t size);

}  // namespace stagelab
