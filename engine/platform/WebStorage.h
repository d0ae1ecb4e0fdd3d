// SPDX-License-Identifier: MIT
// The player's folder in the browser build: /save, a folder of Emscripten's
// IDBFS kept in the page's IndexedDB. web/pre.js mounts it and loads it
// before main runs, so the record is read as from a disk; what is written
// lives in memory until Sync() copies the folder's changes to IndexedDB.
// A save is written as on the desktop (a second file, then the rename), and
// one sync carries the folder's state of that moment in one IndexedDB
// transaction, so a reload finds the last synced record whole.
#pragma once

namespace zv::WebStorage {

// Where the page's saves go.
inline constexpr const char* FOLDER = "/save";

// Copies the folder's changes to IndexedDB in the background. A call while a
// copy is under way runs one more copy after it, so the last save always
// gets there.
void Sync();

}  // namespace zv::WebStorage
