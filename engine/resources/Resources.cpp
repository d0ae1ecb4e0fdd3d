// SPDX-License-Identifier: MIT
#include "engine/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Paths.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

namespace fs = std::filesystem;

namespace {
std::recursive_mutex cacheMutex;
std::map<std::string, std::shared_ptr<Asset>>& Cache() {
    static std::map<std::string, std::shared_ptr<Asset>> cache;
    return cache;
}
std::map<std::string, Resources::Loader>& Loaders() {
    static std::map<std::string, Resources::Loader> loaders;
    return loaders;
}
Resources::JobPoster& LoadThread() {
    static Resources::JobPoster post;
    return post;
}

// One asynchronous load as it runs on the load thread. Everything it needs
// from the main thread's state is taken when the load is asked for: the
// resource root (a later engine may set another) and the loaders. The
// templates it expands along the way are kept with it, and reach the cache
// with it when the main thread finishes the load.
struct LoadJob {
    std::string root;
    std::map<std::string, Resources::Loader> loaders;
    std::map<std::string, std::shared_ptr<Asset>> loaded;
};
// Set on the load thread while a job runs: a load asked for meanwhile (a
// nested template, a kept parse checked) goes through the job.
thread_local LoadJob* currentJob = nullptr;

// Read and decoded on the load thread, not yet taken into the cache by the
// main thread, by resource root and path: a later request for the same path
// takes it instead of reading it again.
std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>>& InFlight() {
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> loaded;
    return loaded;
}

// Templates as parsed, kept for the life of the process: a later load of a
// file whose text is the same (and whose nested templates still load as
// they did) takes the parse again instead of reading the JSON anew. Read and
// written under cacheMutex only: the load thread parses too.
struct ParsedTemplate {
    std::string text;
    std::shared_ptr<Template> parsed;
};
std::map<std::string, ParsedTemplate>& ParsedTemplates() {
    static std::map<std::string, ParsedTemplate> parsed;
    return parsed;
}

bool StillCurrent(const Template& parsed) {
    for (const auto& nested : parsed.nested) {
        if (Resources::LoadTemplate(nested->path).get() != nested.get())
            return false;
    }
    return true;
}

bool ReadFile(const fs::path& file, std::string& text, std::string& error) {
    if (ReadWholeFile(file.string(), MAX_SETTINGS_FILE_BYTES, text, error) == FileReadResult::READ)
        return true;
    if (error.empty())
        error = "does not exist";
    return false;
}

std::shared_ptr<Asset> LoadDataAsset(const std::string& path, const Json& doc) {
    std::string file = path + ".json";
    if (!doc["asset"].is_string()) {
        Log::Error("Resources: ", file, ": at /asset: expected a type name");
        return nullptr;
    }
    const TypeInfo* type = TypeRegistry::Get().Find(doc["asset"].get<std::string>());
    if (!type || type->kind != TypeKind::ASSET || !type->makeAsset) {
        Log::Error("Resources: ", file, ": at /asset: unknown data asset type ", doc["asset"].dump());
        return nullptr;
    }
    for (auto& [key, value] : doc.items()) {
        if (key == "asset")
            continue;
        const FieldInfo* field = TypeRegistry::Get().FindField(*type, key);
        std::string err;
        if (!field) {
            Log::Error("Resources: ", file, ": at /", key, ": ", type->name, " has no field \"", key, "\"");
            return nullptr;
        }
        if (!field->check(value, err)) {
            Log::Error("Resources: ", file, ": at /", key, ": ", err);
            return nullptr;
        }
    }
    std::shared_ptr<Asset> asset = type->makeAsset();
    void* object = type->fromAsset(asset.get());
    FieldContext none;
    for (auto& [key, value] : doc.items()) {
        if (key != "asset")
            TypeRegistry::Get().FindField(*type, key)->apply(object, value, none);
    }
    asset->path = path;
    return asset;
}

std::shared_ptr<Asset> LoadUncached(const std::string& root, const std::string& path,
                                    const std::map<std::string, Resources::Loader>& loaders) {
    fs::path base = fs::path(root) / path;
    std::error_code ec;
    fs::path json = base;
    json += ".json";
    if (fs::is_regular_file(json, ec)) {
        std::string text, error;
        if (!ReadFile(json, text, error)) {
            Log::Error("Resources: ", json.string(), " ", error);
            return nullptr;
        }
        std::string key = json.string();
        std::shared_ptr<Template> kept;
        {
            std::lock_guard lock(cacheMutex);
            auto known = ParsedTemplates().find(key);
            if (known != ParsedTemplates().end() && known->second.text == text)
                kept = known->second.parsed;
        }
        if (kept && StillCurrent(*kept))
            return kept;
        std::string err;
        auto doc = ParseJsonText(text, err);
        if (!doc) {
            Log::Error("Resources: ", path, ".json: ", err);
            return nullptr;
        }
        if (doc->is_object() && doc->contains("asset"))
            return LoadDataAsset(path, *doc);
        auto parsed = Template::FromJson(path, *doc);
        std::lock_guard lock(cacheMutex);
        if (parsed)
            ParsedTemplates()[key] = {std::move(text), parsed};
        else
            ParsedTemplates().erase(key);
        return parsed;
    }
    for (auto& [extension, loader] : loaders) {
        if (!loader)
            continue;
        fs::path file = base;
        file += extension;
        if (fs::is_regular_file(file, ec)) {
            auto asset = loader(file.string(), path);
            if (asset)
                asset->path = path;
            return asset;
        }
    }
    Log::Warning("Resources: nothing at \"", path, "\"");
    return nullptr;
}

// The resource paths of a folder's files (and its subfolders'), ordered by
// file name, one per path; refused or missing folders are logged and give none.
std::vector<std::string> FolderPaths(const std::string& resourceRoot, const std::string& folder) {
    std::vector<std::string> paths;
    if (!Resources::IsValidPath(folder)) {
        Log::Error("Resources: refused folder \"", folder, "\"");
        return paths;
    }
    fs::path top = fs::path(resourceRoot) / folder;
    std::error_code ec;
    if (!fs::is_directory(top, ec)) {
        Log::Warning("Resources: no folder \"", folder, "\"");
        return paths;
    }
    std::vector<std::pair<std::string, std::string>> found;  // (file name, resource path)
    for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_regular_file(ec))
            continue;
        fs::path rel = fs::relative(it->path(), fs::path(resourceRoot), ec);
        fs::path noExt = rel;
        noExt.replace_extension();
        found.emplace_back(it->path().filename().string(), noExt.generic_string());
    }
    std::sort(found.begin(), found.end());
    found.erase(
        std::unique(found.begin(), found.end(), [](auto& a, auto& b) { return a.second == b.second; }),
        found.end());
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

std::map<std::string, Resources::Loader> LoadersNow() {
    std::lock_guard lock(cacheMutex);
    return Loaders();
}

// A load asked for on the load thread while a job runs: the cache as the
// main thread left it, what this job or an earlier one has read meanwhile,
// else read from the job's root and kept with the job.
std::shared_ptr<Asset> LoadInJob(LoadJob& job, const std::string& path) {
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = Cache().find(path); it != Cache().end())
            return it->second;
        if (auto it = job.loaded.find(path); it != job.loaded.end())
            return it->second;
        if (auto it = InFlight().find({job.root, path}); it != InFlight().end())
            return it->second;
    }
    auto asset = LoadUncached(job.root, path, job.loaders);
    std::lock_guard lock(cacheMutex);
    if (asset) {
        job.loaded[path] = asset;
        InFlight()[{job.root, path}] = asset;
    }
    return asset;
}

Resources::JobPoster LoadThreadNow() {
    std::lock_guard lock(cacheMutex);
    return LoadThread();
}

// A job for the load thread, with what it needs of the main thread's state.
std::shared_ptr<LoadJob> NewJob() {
    auto job = std::make_shared<LoadJob>();
    job->root = Paths::ResourceRoot();
    job->loaders = LoadersNow();
    return job;
}

// On the main thread, under cacheMutex: what a job read joins the cache,
// unless the same path was loaded meanwhile (one asset per path: the
// cache's wins).
void TakeIntoCache(LoadJob& job) {
    for (auto& [loadedPath, loaded] : job.loaded) {
        Cache().emplace(loadedPath, loaded);
        InFlight().erase({job.root, loadedPath});
    }
}
}  // namespace

bool Resources::IsValidPath(const std::string& path) {
    return Paths::IsSafeRelative(path);
}

std::shared_ptr<Asset> Resources::Load(const std::string& path) {
    if (!IsValidPath(path)) {
        Log::Error("Resources: refused path \"", path,
                   "\" (a resource path is relative, without \"..\" or backslashes)");
        return nullptr;
    }
    if (currentJob)
        return LoadInJob(*currentJob, path);
    std::lock_guard lock(cacheMutex);
    auto it = Cache().find(path);
    if (it != Cache().end())
        return it->second;
    FrameProfile::Timer timer(FrameProfile::LOAD);
    auto asset = LoadUncached(Paths::ResourceRoot(), path, Loaders());
    if (asset)
        Cache()[path] = asset;
    return asset;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path) {
    auto request = std::make_shared<ResourceRequest>();
    JobPoster post = LoadThreadNow();
    if (!post || !IsValidPath(path)) {
        MainThread::Post([request, path] {
            request->asset = Load(path);
            request->done = true;
        });
        return request;
    }
    auto job = NewJob();
    // Every request goes through the load thread, loaded or not, so requests
    // complete in the order they were made.
    post([request, path, job] {
        currentJob = job.get();
        std::shared_ptr<Asset> asset = LoadInJob(*job, path);
        currentJob = nullptr;
        MainThread::Post([request, path, job, asset] {
            std::lock_guard lock(cacheMutex);
            TakeIntoCache(*job);
            auto it = Cache().find(path);
            request->asset = it != Cache().end() ? it->second : asset;
            request->done = true;
        });
    });
    return request;
}

std::shared_ptr<ResourceFolderRequest> Resources::LoadAllAsync(const std::string& folder) {
    auto request = std::make_shared<ResourceFolderRequest>();
    JobPoster post = LoadThreadNow();
    if (!post) {
        MainThread::Post([request, folder] {
            request->assets = LoadAllIn(folder);
            request->done = true;
        });
        return request;
    }
    auto job = NewJob();
    post([request, folder, job] {
        currentJob = job.get();
        std::vector<std::string> paths = FolderPaths(job->root, folder);
        std::vector<std::shared_ptr<Asset>> assets;
        for (const std::string& path : paths)
            assets.push_back(LoadInJob(*job, path));
        currentJob = nullptr;
        MainThread::Post([request, job, paths = std::move(paths), assets = std::move(assets)] {
            std::lock_guard lock(cacheMutex);
            TakeIntoCache(*job);
            for (size_t i = 0; i < paths.size(); ++i) {
                auto it = Cache().find(paths[i]);
                if (auto asset = it != Cache().end() ? it->second : assets[i])
                    request->assets.push_back(std::move(asset));
            }
            request->done = true;
        });
    });
    return request;
}

void Resources::SetLoadThread(JobPoster post) {
    std::lock_guard lock(cacheMutex);
    LoadThread() = std::move(post);
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllIn(const std::string& folder) {
    std::vector<std::shared_ptr<Asset>> out;
    for (const std::string& path : FolderPaths(Paths::ResourceRoot(), folder)) {
        if (auto asset = Load(path))
            out.push_back(asset);
    }
    return out;
}

void Resources::RegisterLoader(const std::string& extension, Loader loader) {
    std::lock_guard lock(cacheMutex);
    Loaders()[extension] = std::move(loader);
}

bool Resources::Exists(const std::string& path) {
    if (!IsValidPath(path))
        return false;
    fs::path base = fs::path(Paths::ResourceRoot()) / path;
    std::error_code ec;
    fs::path json = base;
    json += ".json";
    if (fs::is_regular_file(json, ec))
        return true;
    std::lock_guard lock(cacheMutex);
    for (auto& [extension, loader] : Loaders()) {
        fs::path file = base;
        file += extension;
        if (fs::is_regular_file(file, ec))
            return true;
    }
    return false;
}

void Resources::ClearCache() {
    std::lock_guard lock(cacheMutex);
    Cache().clear();
    InFlight().clear();
}

int Resources::DropChangedTemplates() {
    std::lock_guard lock(cacheMutex);
    // Whatever is dropped loads again from its file (or from the kept parse
    // when its text turns out the same), nested templates first.
    std::vector<std::string> changed;
    for (auto& [path, asset] : Cache()) {
        auto* parsed = dynamic_cast<Template*>(asset.get());
        if (!parsed)
            continue;
        fs::path file = fs::path(Paths::ResourceRoot()) / (path + ".json");
        std::string text, error;
        auto known = ParsedTemplates().find(file.string());
        if (!ReadFile(file, text, error) || known == ParsedTemplates().end() || known->second.text != text ||
            known->second.parsed.get() != parsed)
            changed.push_back(path);
    }
    // A template holding a changed one changes with it.
    for (bool more = true; more;) {
        more = false;
        for (auto& [path, asset] : Cache()) {
            auto* parsed = dynamic_cast<Template*>(asset.get());
            if (!parsed || std::find(changed.begin(), changed.end(), path) != changed.end())
                continue;
            for (const auto& nested : parsed->nested) {
                if (std::find(changed.begin(), changed.end(), nested->path) != changed.end()) {
                    changed.push_back(path);
                    more = true;
                    break;
                }
            }
        }
    }
    for (const std::string& path : changed)
        Cache().erase(path);
    return static_cast<int>(changed.size());
}

}  // namespace zv
