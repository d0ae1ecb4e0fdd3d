// SPDX-License-Identifier: MIT
#include "engine/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/FileRead.h"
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
// Loaded on the load thread, not yet taken into the cache by the main thread:
// a later request for the same path takes it instead of reading it again.
std::map<std::string, std::shared_ptr<Asset>>& InFlight() {
    static std::map<std::string, std::shared_ptr<Asset>> loaded;
    return loaded;
}
Resources::JobPoster& LoadThread() {
    static Resources::JobPoster post;
    return post;
}
std::map<std::string, Resources::Loader>& Loaders() {
    static std::map<std::string, Resources::Loader> loaders;
    return loaders;
}

// Templates as parsed, kept for the life of the process: a later load of a
// file whose text is the same (and whose nested templates still load as
// they did) takes the parse again instead of reading the JSON anew.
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

std::shared_ptr<Asset> LoadUncached(const std::string& path) {
    fs::path base = fs::path(Paths::ResourceRoot()) / path;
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
        auto known = ParsedTemplates().find(key);
        if (known != ParsedTemplates().end() && known->second.text == text &&
            StillCurrent(*known->second.parsed))
            return known->second.parsed;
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
    std::map<std::string, Resources::Loader> loaders;
    {
        std::lock_guard lock(cacheMutex);
        loaders = Loaders();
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
    std::lock_guard lock(cacheMutex);
    auto it = Cache().find(path);
    if (it != Cache().end())
        return it->second;
    auto asset = LoadUncached(path);
    if (asset)
        Cache()[path] = asset;
    return asset;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path) {
    auto request = std::make_shared<ResourceRequest>();
    JobPoster post;
    {
        std::lock_guard lock(cacheMutex);
        post = LoadThread();
    }
    if (!post || !IsValidPath(path)) {
        MainThread::Post([request, path] {
            request->asset = Load(path);
            request->done = true;
        });
        return request;
    }
    // Every request goes through the load thread, loaded or not, so requests
    // complete in the order they were made.
    post([request, path] {
        std::shared_ptr<Asset> asset;
        {
            std::lock_guard lock(cacheMutex);
            auto it = Cache().find(path);
            if (it != Cache().end())
                asset = it->second;
            else if (auto loaded = InFlight().find(path); loaded != InFlight().end())
                asset = loaded->second;
        }
        if (!asset) {
            asset = LoadUncached(path);
            std::lock_guard lock(cacheMutex);
            if (asset)
                InFlight()[path] = asset;
        }
        MainThread::Post([request, path, asset] {
            std::lock_guard lock(cacheMutex);
            InFlight().erase(path);
            auto it = Cache().find(path);
            if (it != Cache().end()) {
                // Loaded meanwhile by another request: one asset per path.
                request->asset = it->second;
            } else {
                request->asset = asset;
                if (asset)
                    Cache().emplace(path, asset);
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
    if (!IsValidPath(folder)) {
        Log::Error("Resources: refused folder \"", folder, "\"");
        return out;
    }
    fs::path root = fs::path(Paths::ResourceRoot()) / folder;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        Log::Warning("Resources: no folder \"", folder, "\"");
        return out;
    }
    std::vector<std::pair<std::string, std::string>> found;  // (file name, resource path)
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_regular_file(ec))
            continue;
        fs::path rel = fs::relative(it->path(), fs::path(Paths::ResourceRoot()), ec);
        fs::path noExt = rel;
        noExt.replace_extension();
        found.emplace_back(it->path().filename().string(), noExt.generic_string());
    }
    std::sort(found.begin(), found.end());
    found.erase(
        std::unique(found.begin(), found.end(), [](auto& a, auto& b) { return a.second == b.second; }),
        found.end());
    for (auto& [name, path] : found) {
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
