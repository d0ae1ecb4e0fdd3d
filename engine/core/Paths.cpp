// SPDX-License-Identifier: MIT
#include "engine/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace zv {

namespace fs = std::filesystem;

namespace {
// Finds the folders for assets, libraries, translations and user data, and checks relative paths.
// Assets come from the environment, else from the installed place relative to the program, else
// from a build tree recognised by its marker file. Init settles the assets and user data folders
// at once; without it, the getters search on first use and keep the result.
std::string assetsFolder;
std::string userDataFolder;
// Kept apart from the folder itself, because an empty userDataFolder is a valid result that must
// not start a new search.
bool userDataFound = false;

bool HasResources(const fs::path& folder) {
    std::error_code ec;
    // With an error code, a missing or unreadable folder gives false instead of an exception.
    return fs::is_directory(folder / "Resources", ec);
}

// A build tree holds this file next to its programs' folders: one line, the
// source tree's asset folder. Installs have none.
constexpr const char* BUILD_TREE_MARKER = "zorvane-dev-assets";

std::string FromBuildTree(const fs::path& programFolder, fs::path* buildFolder = nullptr) {
    // Climbs towards the root: for /a/b/bin it tries /a/b/bin, /a/b, /a and then /. A marker that
    // names a folder without Resources is passed over and the climb goes on.
    for (fs::path folder = programFolder; !folder.empty(); folder = folder.parent_path()) {
        std::ifstream marker(folder / BUILD_TREE_MARKER);
        std::string line;
        if (marker && std::getline(marker, line) && !line.empty() && HasResources(line)) {
            if (buildFolder)
                *buildFolder = folder;
            return line;
        }
        // The root is its own parent, so without this stop the loop would never end.
        if (folder == folder.root_path())
            break;
    }
    return {};
}

std::string FindAssets(const std::string& executablePath) {
    // Taken as it is, with no check for Resources, so a wrong value is not replaced by a search.
    if (const char* env = std::getenv("ZORVANE_ASSETS"); env && *env)
        return env;
    std::error_code ec;
    fs::path exe = executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executablePath);
    fs::path installed = (exe.parent_path() / ZV_ASSETS_FROM_PROGRAM).lexically_normal();
    // When the program's path cannot be read, exe is empty and there is no folder to climb from.
    if (exe.empty() || HasResources(installed))
        return installed.string();
    if (std::string built = FromBuildTree(exe.parent_path()); !built.empty())
        return built;
    Log::Error("Paths: no game assets at ", installed.string(), " (set ZORVANE_ASSETS to the asset folder)");
    return installed.string();
}

std::string FindUserData(const std::string& overrideDir) {
    if (!overrideDir.empty())
        return overrideDir;
    if (const char* env = std::getenv("ZORVANE_DATA_DIR"); env && *env)
        return env;
    // The XDG rule: a relative XDG_DATA_HOME is invalid and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        if (xdg[0] == '/')
            return std::string(xdg) + "/zorvane";
        Log::Warning("zorvane: XDG_DATA_HOME \"", xdg, "\" is not an absolute path; ignored");
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/zorvane";
    // No folder at all: the game plays without saving (SaveFolder says so),
    // rather than writing wherever it was started from.
    return {};
}
}  // namespace

void Paths::Init(const std::string& executablePath, const std::string& dataDirOverride) {
    assetsFolder = FindAssets(executablePath);
    userDataFolder = FindUserData(dataDirOverride);
    userDataFound = true;
}

std::string Paths::LocaleFolder(const std::string& executablePath) {
    std::error_code ec;
    fs::path exe = executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executablePath);
    fs::path installed = (exe.parent_path() / ZV_LOCALE_FROM_PROGRAM).lexically_normal();
    // Here the build tree wins over the installed place, the reverse of the order in FindAssets
    // and LibraryFolder.
    if (fs::path build; !exe.empty() && !FromBuildTree(exe.parent_path(), &build).empty())
        return (build / "locale").string();
    return installed.string();
}

std::string Paths::LibraryFolder(const std::string& executablePath) {
    std::error_code ec;
    fs::path exe = executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executablePath);
    fs::path installed = (exe.parent_path() / ZV_LIBRARY_FROM_PROGRAM).lexically_normal();
    if (exe.empty() || fs::is_directory(installed, ec))
        return installed.string();
    if (fs::path build; !FromBuildTree(exe.parent_path(), &build).empty())
        return build.string();
    return installed.string();
}

const std::string& Paths::AssetsFolder() {
    // Empty means not looked up yet, so SetAssetsFolder with an empty string brings back the
    // search, while SetUserDataFolder with one sticks.
    if (assetsFolder.empty())
        assetsFolder = FindAssets({});
    return assetsFolder;
}

const std::string& Paths::UserDataFolder() {
    if (!userDataFound) {
        userDataFolder = FindUserData({});
        userDataFound = true;
    }
    return userDataFolder;
}

void Paths::SetAssetsFolder(const std::string& folder) {
    assetsFolder = folder;
}
void Paths::SetUserDataFolder(const std::string& folder) {
    userDataFolder = folder;
    userDataFound = true;
}

bool Paths::IsSafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos || path.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // The bound includes size() so that a trailing slash is seen: in "a/" the last part starts at
    // 2, is empty and is refused. "a//b" and "a/../b" are refused too, while "a..b" and "./a"
    // pass.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

}  // namespace zv
