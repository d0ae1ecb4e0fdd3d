// SPDX-License-Identifier: MIT
// Loading by resource path: refusal of escaping paths, the cache, async
// loads that complete on a later frame, and data assets by folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/platform/Worker.h"
#include "engine/resources/Resources.h"
#include "tests/resources/ResourceFixture.h"

namespace zvtest {
namespace {

class ResourcesTest : public ResourceTest {};

TEST_F(ResourcesTest, PathsThatCouldLeaveTheRootAreRefused) {
    const char* refused[] = {"../Escape", "Tests/../Escape", "/etc/passwd", "Tests\\Rig",
                             "",          "Tests//Rig",      "C:/x",        "Tests/"};
    for (const char* path : refused) {
        log->Clear();
        EXPECT_FALSE(zv::Resources::IsValidPath(path)) << path;
        EXPECT_EQ(zv::Resources::Load(path), nullptr) << path;
        EXPECT_TRUE(log->Contains("refused")) << path;
        EXPECT_FALSE(zv::Resources::Exists(path)) << path;
    }
    EXPECT_TRUE(zv::Resources::IsValidPath("Tests/Rig"));
    EXPECT_TRUE(zv::Resources::Exists("Tests/Rig"));
}

TEST_F(ResourcesTest, LoadsAreCachedByPathAndMissingOnesAreLogged) {
    auto first = zv::Resources::LoadTemplate("Tests/Rig");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, "Tests/Rig");
    EXPECT_EQ(first, zv::Resources::LoadTemplate("Tests/Rig"));
    EXPECT_EQ(zv::Resources::Load("Tests/Missing"), nullptr);
    EXPECT_TRUE(log->Contains("Tests/Missing"));
    // Asked for the wrong kind, a typed load reads empty.
    EXPECT_EQ(zv::Resources::Load<TplData>("Tests/Rig"), nullptr);
}

TEST_F(ResourcesTest, AsyncLoadCompletesOnALaterFrame) {
    auto request = zv::Resources::LoadAsync("Tests/Rig");
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(request->asset);
    Step();
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(std::dynamic_pointer_cast<zv::Template>(request->asset));

    auto refused = zv::Resources::LoadAsync("../Escape");
    Step();
    EXPECT_TRUE(refused->IsDone());
    EXPECT_FALSE(refused->asset);
}

TEST_F(ResourcesTest, RoutineCanWaitForAnAsyncLoad) {
    struct Loader : zv::Component {
        std::shared_ptr<zv::Asset> got;
        int64_t frame = 0;
        static zv::Routine Load(Loader* self) {
            auto request = zv::Resources::LoadAsync("Tests/Items/a");
            co_await zv::WaitUntilDone{request};
            self->got = request->asset;
            self->frame = zv::Time::frameCount;
        }
    };
    auto* loader = scene().CreateGameObject("l")->AddComponent<Loader>();
    loader->StartRoutine(Loader::Load(loader));
    EXPECT_FALSE(loader->got);
    Step(2);
    EXPECT_TRUE(loader->got);
    EXPECT_EQ(loader->frame, 1);
}

TEST_F(ResourcesTest, LoadAllGivesTheFoldersDataAssetsOrderedByName) {
    auto items = zv::Resources::LoadAll<TplData>("Tests/Items");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->label, "a");
    EXPECT_EQ(items[1]->label, "b");
    EXPECT_EQ(items[2]->label, "c");
    EXPECT_EQ(items[2]->order, 3);
    EXPECT_EQ(items[0]->path, "Tests/Items/a");
    EXPECT_TRUE(zv::Resources::LoadAll<TplData>("Tests/Nothing").empty());
    EXPECT_TRUE(zv::Resources::LoadAll<TplData>("../Tests").empty());
}

TEST_F(ResourcesTest, MalformedDataAssetIsRefusedWithItsFieldNamed) {
    EXPECT_EQ(zv::Resources::Load("Tests/BadData"), nullptr);
    EXPECT_TRUE(log->Contains("Tests/BadData.json: at /order"));
}

// Templates stay parsed for the process: loaded again after the run's cache
// is cleared (as by a new Engine) an unchanged file gives the same parse, a
// changed one (or one whose nested template changed) is read again. Within a
// run, the designer's loop forgets exactly the templates whose files changed.
TEST_F(ResourcesTest, ParsedTemplatesAreKeptUntilTheirFilesChange) {
    std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("zv-template-cache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(assets / "Resources" / "Cache");
    zv::Paths::SetAssetsFolder(assets.string());
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(assets / "Resources" / "Cache" / name) << text;
    };
    auto inner = [](int mass) {
        return R"({"name": "Inner", "components": [{"type": "TplBody", "mass": )" + std::to_string(mass) +
               "}]}";
    };
    auto massOf = [](const zv::Template& t) {
        return t.nodes.back().components.at(0).fields.json().at("mass").get<int>();
    };
    write("Inner.json", inner(2));
    write("Outer.json", R"({"name": "Outer", "children": [{"template": "Cache/Inner"}]})");
    write("Alone.json", R"({"name": "Alone"})");
    auto outer = zv::Resources::LoadTemplate("Cache/Outer");
    auto alone = zv::Resources::LoadTemplate("Cache/Alone");
    ASSERT_TRUE(outer && alone);
    EXPECT_EQ(massOf(*outer), 2);

    zv::Resources::ClearCache();
    EXPECT_EQ(zv::Resources::LoadTemplate("Cache/Outer"), outer);
    EXPECT_EQ(zv::Resources::DropChangedTemplates(), 0);

    // Only the nested file changes: the run keeps what it loaded until the
    // designer's loop asks, which forgets the nested one and its holder.
    write("Inner.json", inner(5));
    EXPECT_EQ(zv::Resources::LoadTemplate("Cache/Outer"), outer);
    EXPECT_EQ(zv::Resources::DropChangedTemplates(), 2);
    auto edited = zv::Resources::LoadTemplate("Cache/Outer");
    ASSERT_TRUE(edited);
    EXPECT_NE(edited, outer);
    EXPECT_EQ(massOf(*edited), 5);
    EXPECT_EQ(zv::Resources::LoadTemplate("Cache/Alone"), alone);

    // A new run after another edit of the nested file reads it again.
    write("Inner.json", inner(7));
    zv::Resources::ClearCache();
    auto again = zv::Resources::LoadTemplate("Cache/Outer");
    ASSERT_TRUE(again);
    EXPECT_EQ(massOf(*again), 7);
    EXPECT_EQ(zv::Resources::LoadTemplate("Cache/Alone"), alone);

    // A file turned bad is refused, not served from the kept parse.
    write("Alone.json", R"({"name": )");
    zv::Resources::ClearCache();
    EXPECT_EQ(zv::Resources::LoadTemplate("Cache/Alone"), nullptr);
    EXPECT_TRUE(log->Contains("Cache/Alone"));
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
}

// An asynchronous load reads and decodes on the load thread, never on the
// main thread, nested templates included; the result reaches the request and
// the cache at the start of the next headless frame, requests in the order
// they were made, one asset per path however many asked for it.
TEST_F(ResourcesTest, AsyncLoadsDecodeOffTheMainThreadAndCompleteInOrder) {
    std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("zv-async-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(assets / "Resources" / "Async");
    zv::Paths::SetAssetsFolder(assets.string());
    for (const char* name : {"one.probe", "two.probe"})
        std::ofstream(assets / "Resources" / "Async" / name) << name;
    std::ofstream(assets / "Resources" / "Async" / "Inner.json") << R"({"name": "Inner"})";
    std::ofstream(assets / "Resources" / "Async" / "Outer.json")
        << R"({"name": "Outer", "children": [{"template": "Async/Inner"}]})";
    static std::vector<std::thread::id> decodedOn;
    decodedOn.clear();
    zv::Resources::RegisterLoader(".probe", [](const std::string&, const std::string&) {
        decodedOn.push_back(std::this_thread::get_id());
        return std::make_shared<TplData>();
    });
    std::vector<std::string> completed;
    struct Waiter : zv::Component {};
    auto* owner = scene().CreateGameObject("w")->AddComponent<Waiter>();
    auto wait = [&](std::string path) -> zv::Routine {
        auto request = zv::Resources::LoadAsync(path);
        co_await zv::WaitUntilDone{request};
        completed.push_back(path);
    };
    auto one = zv::Resources::LoadAsync("Async/one");
    auto two = zv::Resources::LoadAsync("Async/two");
    auto oneAgain = zv::Resources::LoadAsync("Async/one");
    auto outer = zv::Resources::LoadAsync("Async/Outer");
    owner->StartRoutine(wait("Async/two"));
    owner->StartRoutine(wait("Async/one"));
    EXPECT_FALSE(one->IsDone());
    Step();
    ASSERT_TRUE(one->IsDone() && two->IsDone() && oneAgain->IsDone() && outer->IsDone());
    ASSERT_TRUE(one->asset && two->asset && outer->asset);
    EXPECT_EQ(oneAgain->asset, one->asset);
    EXPECT_EQ(zv::Resources::Load("Async/one"), one->asset);
    // The nested template read on the way is the one the cache now holds.
    auto outerTemplate = std::dynamic_pointer_cast<zv::Template>(outer->asset);
    ASSERT_TRUE(outerTemplate);
    ASSERT_EQ(outerTemplate->nested.size(), 1u);
    EXPECT_EQ(zv::Resources::LoadTemplate("Async/Inner"), outerTemplate->nested[0]);
    EXPECT_EQ(zv::Resources::LoadTemplate("Async/Outer"), outerTemplate);
    // Each file decoded once, and on another thread.
    ASSERT_EQ(decodedOn.size(), 2u);
    for (std::thread::id id : decodedOn)
        EXPECT_NE(id, std::this_thread::get_id());
    Step();
    EXPECT_EQ(completed, (std::vector<std::string>{"Async/two", "Async/one"}));
    zv::Resources::RegisterLoader(".probe", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
}

// A load reads from the resource root as it was when the load was asked for,
// however late the load thread comes to it: a root set meanwhile (the next
// engine's) is not where it looks.
TEST_F(ResourcesTest, AsyncLoadReadsFromTheRootItWasAskedUnder) {
    std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("zv-async-root-" + std::to_string(::getpid()));
    for (const char* side : {"first", "second"})
        std::filesystem::create_directories(base / side / "Resources" / "Roots");
    std::ofstream(base / "first" / "Resources" / "Roots" / "Here.json") << R"({"name": "First"})";
    std::ofstream(base / "second" / "Resources" / "Roots" / "Here.json") << R"({"name": "Second"})";
    // The worker is held busy until the root has changed.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    zv::Worker::Post([released] { released.wait(); });
    zv::Paths::SetAssetsFolder((base / "first").string());
    auto request = zv::Resources::LoadAsync("Roots/Here");
    zv::Paths::SetAssetsFolder((base / "second").string());
    release.set_value();
    Step();
    ASSERT_TRUE(request->IsDone());
    auto loaded = std::dynamic_pointer_cast<zv::Template>(request->asset);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->nodes.at(0).name, "First");
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

// A folder loaded asynchronously: listed and decoded on the load thread, its
// assets reach the request (ordered by file name, subfolders included, what
// fails left out) and the cache at the start of the next frame; an asset the
// main thread loaded meanwhile is the one both hold.
TEST_F(ResourcesTest, AFolderLoadsOffTheMainThreadInFileNameOrder) {
    std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("zv-async-folder-" + std::to_string(::getpid()));
    std::filesystem::path folder = assets / "Resources" / "Shelf";
    std::filesystem::create_directories(folder / "Deeper");
    zv::Paths::SetAssetsFolder(assets.string());
    for (const char* name : {"c.probe", "a.probe", "Deeper/b.probe"})
        std::ofstream(folder / name) << name;
    std::ofstream(folder / "broken.json") << "{ not json";
    static std::vector<std::pair<std::string, std::thread::id>> decoded;
    decoded.clear();
    zv::Resources::RegisterLoader(".probe", [](const std::string&, const std::string& path) {
        decoded.emplace_back(path, std::this_thread::get_id());
        auto data = std::make_shared<TplData>();
        data->label = path;
        return data;
    });
    // The load thread is held until the main thread has loaded one of the files itself.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    zv::Worker::Post([released] { released.wait(); });
    auto request = zv::Resources::LoadAllAsync("Shelf");
    auto refused = zv::Resources::LoadAllAsync("../Shelf");
    auto missing = zv::Resources::LoadAllAsync("NoShelf");
    auto mainCopy = zv::Resources::Load("Shelf/c");
    ASSERT_TRUE(mainCopy);
    release.set_value();
    EXPECT_FALSE(request->IsDone());
    Step();
    ASSERT_TRUE(request->IsDone() && refused->IsDone() && missing->IsDone());
    std::vector<std::string> paths;
    for (const auto& asset : request->assets)
        paths.push_back(asset->path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Shelf/a", "Shelf/Deeper/b", "Shelf/c"}));
    EXPECT_TRUE(log->Contains("broken.json"));
    ASSERT_EQ(request->assets.size(), 3u);
    EXPECT_EQ(request->assets[2], mainCopy);
    EXPECT_EQ(zv::Resources::Load("Shelf/a"), request->assets[0]);
    EXPECT_EQ(zv::Resources::Load("Shelf/Deeper/b"), request->assets[1]);
    // c on the main thread (the load thread found it cached), then a and b on the load thread.
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0], std::make_pair(std::string("Shelf/c"), std::this_thread::get_id()));
    for (size_t i = 1; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].first, paths[i - 1]);
        EXPECT_NE(decoded[i].second, std::this_thread::get_id());
    }
    EXPECT_TRUE(refused->assets.empty());
    EXPECT_TRUE(missing->assets.empty());
    EXPECT_TRUE(log->Contains("refused folder \"../Shelf\""));
    EXPECT_TRUE(log->Contains("no folder \"NoShelf\""));
    zv::Resources::RegisterLoader(".probe", nullptr);
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
}

}  // namespace
}  // namespace zvtest
