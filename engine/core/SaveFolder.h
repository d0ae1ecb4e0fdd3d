// SPDX-License-Identifier: MIT
// Whether this run may write the user's data folder, and how its saves went.
//
// The game program claims the folder at start: an advisory lock (flock) on
// LOCK_FILE inside it. A second game started on the same folder finds the
// lock held, says so in one line and plays without saving, so neither game
// writes over the other's progress. A folder that cannot be made or written,
// or no folder at all (no HOME), is said once the same way. Every writer of
// the folder (saves, notifications, achievements, analytics) asks Writable()
// first and writes nothing when it is false.
//
// Saves report here; a run in which saves were tried and none was written
// ends with a line saying so and a non-zero exit.
#pragma once

#include <string>

namespace zv {

class SaveFolder {
public:
    static constexpr const char* LOCK_FILE = ".zorvane.lock";

    // Takes the lock on Paths::UserDataFolder(), making the folder first.
    // False (one line logged) when saving is off for this run. The lock is
    // held until Release() or the end of the process.
    static bool Claim();
    static void Release();

    // Turns saving off for the rest of the run, logging `why` once.
    static void StopSaving(const std::string& why);
    static bool Writable();

    // A save of the player's progress was tried; `written` when it reached the disk.
    static void NoteSave(bool written);
    static int SavesTried();
    static int SavesWritten();
    // The closing line when saves were tried and none was written, else empty.
    static std::string LostSavesLine();

    // Back to a fresh run: saving on, no saves counted, no lock (tests).
    static void Reset();
};

}  // namespace zv
