// SPDX-License-Identifier: MIT
// Loading by resource path from assets/Resources. A path is relative, has no
// extension and no ".." part ("Prefabs/UI/UIWin"); anything else is refused
// with a log line. JSON files are templates, or data assets when they carry
// an "asset" type name; other kinds (clips, textures, meshes) come from
// loaders registered by extension. Loaded assets are cached by path.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncRequest.h"
#include "engine/resources/Asset.h"
#include "engine/resources/Template.h"

namespace zv {

class ResourceRequest : public AsyncRequest {
public:
    bool IsDone() const override { return done; }
    bool done = false;
    std::shared_ptr<Asset> asset;
};

// Every asset of a folder, loaded asynchronously (Resources::LoadAllAsync).
class ResourceFolderRequest : public AsyncRequest {
public:
    bool IsDone() const override { return done; }
    bool done = false;
    // Ordered by file name, as LoadAllIn gives them; what failed to load is left out.
    std::vector<std::shared_ptr<Asset>> assets;
};

class Resources {
public:
    using Loader =
        std::function<std::shared_ptr<Asset>(const std::string& file, const std::string& resourcePath)>;

    static std::shared_ptr<Asset> Load(const std::string& path);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }
    static std::shared_ptr<Template> LoadTemplate(const std::string& path) { return Load<Template>(path); }
    // Completes on a later frame; poll IsDone() or co_await WaitUntilDone{request}.
    // The file is read and decoded on the load thread (SetLoadThread), from
    // the resource root as it was when asked; the main thread only takes the
    // result into the cache, at the start of a frame (MainThread::RunPosted).
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path);
    // Where LoadAsync reads and decodes: a function that runs a job on a
    // background thread, jobs in the order posted (the engine's worker).
    // Without one (nullptr) an asynchronous load runs whole on the main thread.
    using JobPoster = std::function<void(std::function<void()>)>;
    static void SetLoadThread(JobPoster post);
    // Every asset of type T in a folder (and its subfolders), ordered by file name.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& asset : LoadAllIn(folder)) {
            if (auto typed = std::dynamic_pointer_cast<T>(asset))
                out.push_back(typed);
        }
        return out;
    }
    static std::vector<std::shared_ptr<Asset>> LoadAllIn(const std::string& folder);
    // LoadAllIn on the load thread: the folder is listed and every file read
    // and decoded there, and the main thread takes them into the cache at
    // the start of a later frame, like LoadAsync.
    static std::shared_ptr<ResourceFolderRequest> LoadAllAsync(const std::string& folder);

    // Registers a loader for files ending in `extension` (".wav").
    static void RegisterLoader(const std::string& extension, Loader loader);
    static bool IsValidPath(const std::string& path);
    static bool Exists(const std::string& path);
    // Forgets what this run loaded. Templates stay parsed for the process:
    // a file loaded again whose text has not changed is not read as JSON
    // again.
    static void ClearCache();
    // Forgets the loaded templates whose file (or a nested template's file)
    // has changed since, so the next load reads them again; the count
    // forgotten. The designer's loop calls it when the stage file changes.
    static int DropChangedTemplates();
};

}  // namespace zv
