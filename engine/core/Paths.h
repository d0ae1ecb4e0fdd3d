// SPDX-License-Identifier: MIT
// Where the game's files are: the asset folder (templates under Resources/,
// the read-only data folder Data/, Settings/) and the user's data folder for
// saves. The asset folder is ZORVANE_ASSETS when set, else the installed one
// at a path relative to the program fixed when the build is configured
// (ZV_ASSETS_FROM_PROGRAM, from the install folders: bin/ and
// share/zorvane/assets give ../share/zorvane/assets), else, for a program
// that runs inside a build tree, the source tree's that the build tree's
// marker file names. No path of the machine that built it is in a program.
// The user folder is --data-dir, else ZORVANE_DATA_DIR, else
// $XDG_DATA_HOME/zorvane (when absolute), else ~/.local/share/zorvane, else
// none (empty): the game then plays without saving.
#pragma once

#include <string>

namespace zv {

class Paths {
public:
    static void Init(const std::string& executablePath = {}, const std::string& dataDirOverride = {});
    static const std::string& AssetsFolder();
    static std::string ResourceRoot() { return AssetsFolder() + "/Resources"; }
    static std::string DataFolder() { return AssetsFolder() + "/Data"; }
    static std::string SettingsFolder() { return AssetsFolder() + "/Settings"; }
    static const std::string& UserDataFolder();
    // The compiled translations (<language>/LC_MESSAGES/zorvane.mo): the
    // installed locale folder at a path relative to the program fixed at
    // configure time (ZV_LOCALE_FROM_PROGRAM), else, inside a build tree,
    // its locale/ folder next to the marker file.
    static std::string LocaleFolder(const std::string& executablePath = {});
    // The program's own shared modules (the video decoder): the installed
    // folder at a path relative to the program fixed at configure time
    // (ZV_LIBRARY_FROM_PROGRAM) when it is there, else, inside a build tree,
    // the folder of the marker file. Never from the environment: what is
    // loaded from here runs as the program.
    static std::string LibraryFolder(const std::string& executablePath = {});
    static void SetAssetsFolder(const std::string& folder);
    static void SetUserDataFolder(const std::string& folder);

    // A relative path of plain names: no leading '/', no '..' part, no
    // backslash, no empty name, no NUL. Stage files and templates name
    // resources with these.
    static bool IsSafeRelative(const std::string& path);
};

}  // namespace zv
