// Where the game's files are: the asset folder (templates under Resources/,
// the read-only data folder Data/, Settings/) and the user's data folder for
// saves. Found at run time: ZORVANE_ASSETS overrides, then an installed
// prefix (<exe>/../share/zorvane/assets), then the source tree it was built
// from. The user folder is --data-dir, else ZORVANE_DATA_DIR, else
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
    static void SetAssetsFolder(const std::string& folder);
    static void SetUserDataFolder(const std::string& folder);

    // A relative path of plain names: no leading '/', no '..' part, no
    // backslash, no empty name, no NUL. Stage files and templates name
    // resources with these.
    static bool IsSafeRelative(const std::string& path);
};

}  // namespace zv
