// SPDX-License-Identifier: MIT
// Where the program finds its assets: ZORVANE_ASSETS, else the installed
// folder at the configured path from the program's own folder, else the
// folder a build tree's marker names.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* env = std::getenv("ZORVANE_ASSETS"))
            savedEnv_ = env;
        unsetenv("ZORVANE_ASSETS");
        root_ = fs::temp_directory_path() /
                ("zv-paths-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        program_ = root_ / "prefix" / "games" / "zorvane";
        fs::create_directories(program_.parent_path());
        installed_ = (program_.parent_path() / ZV_TEST_ASSETS_FROM_PROGRAM).lexically_normal();
    }
    void TearDown() override {
        if (savedEnv_)
            setenv("ZORVANE_ASSETS", savedEnv_->c_str(), 1);
        zv::Paths::Init();
        fs::remove_all(root_);
    }
    static fs::path WithResources(const fs::path& folder) {
        fs::create_directories(folder / "Resources");
        return folder;
    }
    // Writes a build tree's marker `levels` folders above the program's;
    // returns its path.
    fs::path Marker(const fs::path& names, int levels) {
        fs::path folder = program_.parent_path();
        for (int i = 0; i < levels; ++i)
            folder = folder.parent_path();
        std::ofstream(folder / "zorvane-dev-assets") << names.string() << "\n";
        return folder / "zorvane-dev-assets";
    }
    std::string Found() {
        zv::Paths::Init(program_.string());
        return zv::Paths::AssetsFolder();
    }

    std::optional<std::string> savedEnv_;
    fs::path root_, program_, installed_;
};

TEST_F(PathsTest, TheInstalledFolderIsFoundFromTheProgramAndWinsOverABuildTree) {
    ASSERT_TRUE(fs::path(ZV_TEST_ASSETS_FROM_PROGRAM).is_relative());
    WithResources(installed_);
    Marker(WithResources(root_ / "source" / "assets"), 2);
    EXPECT_EQ(Found(), installed_.string());
}

TEST_F(PathsTest, WithoutAnInstallTheNearestBuildTreeMarkerNamesTheAssets) {
    fs::path source = WithResources(root_ / "source" / "assets");
    for (int levels : {0, 1, 2}) {
        fs::path marker = Marker(source, levels);
        EXPECT_EQ(Found(), source.string()) << levels;
        fs::remove(marker);
    }
}

TEST_F(PathsTest, NoAssetsAnywhereGivesTheInstalledPathAndOneErrorLine) {
    // A marker naming a folder that holds no assets does not count.
    Marker(root_ / "gone", 1);
    zvtest::LogCapture log;
    EXPECT_EQ(Found(), installed_.string());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("no game assets at " + installed_.string()), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("ZORVANE_ASSETS"), std::string::npos);
}

TEST_F(PathsTest, ZorvaneAssetsOverridesEverything) {
    WithResources(installed_);
    fs::path other = WithResources(root_ / "other");
    setenv("ZORVANE_ASSETS", other.c_str(), 1);
    EXPECT_EQ(Found(), other.string());
}

// The program's own modules (the video decoder) load from the installed
// library folder, else the build tree's marker folder; the environment that
// points at other assets never points at code.
TEST_F(PathsTest, TheLibraryFolderIsTheInstalledOneElseTheBuildTreesAndNoVariableMovesIt) {
    ASSERT_TRUE(fs::path(ZV_TEST_LIBRARY_FROM_PROGRAM).is_relative());
    fs::path installed = (program_.parent_path() / ZV_TEST_LIBRARY_FROM_PROGRAM).lexically_normal();
    fs::path marker = Marker(WithResources(root_ / "source" / "assets"), 1);
    setenv("ZORVANE_ASSETS", (root_ / "source" / "assets").c_str(), 1);
    EXPECT_EQ(zv::Paths::LibraryFolder(program_.string()), marker.parent_path().string());
    fs::create_directories(installed);
    EXPECT_EQ(zv::Paths::LibraryFolder(program_.string()), installed.string());
    fs::remove_all(installed);
    fs::remove(marker);
    EXPECT_EQ(zv::Paths::LibraryFolder(program_.string()), installed.string())
        << "nowhere: the installed path";
}

}  // namespace
