// SPDX-License-Identifier: MIT
#include "game/data/ResourceManager.h"

#include <algorithm>

#include "engine/core/BuildInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/PlayerRecord.h"
#include "game/data/Quarvel.h"

namespace game {

void ResourceManager::Awake() {
    SingletonComponent::Awake();
    if (!skyBoxMat)
        skyBoxMat = zv::Resources::Load<zv::Material>(SKY_MATERIAL);
}

void ResourceManager::Update() {
    // A shortcut for trying the themes at a desk, in development builds only
    // (players would lose the skin they chose).
    if (zv::BuildInfo::developmentBuild() && zv::Input::GetKeyDown(zv::Key::A))
        SetTheme();
}

void ResourceManager::TakeSkins(const std::vector<std::shared_ptr<zv::Asset>>& assets) {
    Skin.clear();
    for (const std::shared_ptr<zv::Asset>& asset : assets) {
        auto skin = std::dynamic_pointer_cast<SkinSO>(asset);
        if (!skin) {
            // An empty entry would leave the shop a cell without a record.
            zv::Log::Error("ResourceManager: \"", asset->path, "\" in ", Skin_Path,
                           " is not a skin record; left out of the shop");
            continue;
        }
        if (skin->skinProperty.id.empty()) {
            zv::Log::Error("ResourceManager: skin record \"", asset->path,
                           "\" has no id; left out of the shop");
            continue;
        }
        Skin.push_back(std::move(skin));
    }
    std::stable_sort(Skin.begin(), Skin.end(),
                     [](const auto& a, const auto& b) { return a->skinProperty.id < b->skinProperty.id; });
}

zv::Routine ResourceManager::Preload() {
    // Read and decoded off the main thread: the records are some sixty
    // files, a frame's worth of work and more on a slow machine.
    auto request = zv::Resources::LoadAllAsync(Skin_Path);
    zv::WaitUntilDone arrived{request};
    co_await arrived;
    TakeSkins(request->assets);
    co_await zv::WaitForFixedUpdate{};
}

const SkinProperty* ResourceManager::FindSkin(const std::string& id) const {
    for (const auto& skin : Skin) {
        if (skin->skinProperty.id == id)
            return &skin->skinProperty;
    }
    return nullptr;
}

void ResourceManager::StartParticle(std::string obj, glm::vec3 pos) {
    StartRoutine(ParticleRoutine(std::move(obj), pos));
}

zv::Routine ResourceManager::ParticleRoutine(std::string obj, glm::vec3 pos) {
    co_await zv::WaitForFixedUpdate{};
    zv::Ref<zv::GameObject> instance;
    // A named child routine: a temporary operand of co_await is destroyed twice by this compiler.
    // The copy is placed as soon as it exists: its effects simulate in world
    // space, and a burst emitted before the move below would stay at the
    // scene's origin, far from what caused it.
    zv::Routine load = LoadParticle(
        PARTICLE_PATH + obj,
        [&instance, pos](zv::GameObject* made) {
            instance = made;
            if (made)
                made->transform().SetPosition(pos);
        },
        nullptr);
    co_await load;
    co_await zv::WaitForFixedUpdate{};
    if (!instance)
        co_return;
    instance->transform().SetPosition(pos);
    co_await zv::WaitForFixedUpdate{};
    co_await zv::WaitForSeconds{EFFECT_SECONDS};
    if (instance)
        zv::Destroy(instance.Get());
}

zv::Routine ResourceManager::LoadParticle(std::string path, std::function<void(zv::GameObject*)> act,
                                          zv::Ref<zv::GameObject> parent) {
    auto request = zv::Resources::LoadAsync(path);
    while (!request->IsDone())
        co_await zv::WaitForFixedUpdate{};
    auto prefab = std::dynamic_pointer_cast<zv::Template>(request->asset);
    co_await zv::WaitForFixedUpdate{};
    zv::GameObject* made = nullptr;
    if (prefab) {
        made = zv::Instantiate(*prefab, parent ? &parent->transform() : nullptr, false);
    } else {
        zv::Log::Warning("ResourceManager: no effect template at \"" + path + "\"");
    }
    if (act)
        act(made);
}

void ResourceManager::SetSkyBoxColor(int value) {
    if (!skyBoxMat) {
        zv::Log::Error("ResourceManager: no sky material; the sky keeps its colours");
        return;
    }
    size_t top = 2 * static_cast<size_t>(std::max(value, 0));
    if (value < 0 || top + 1 >= skyBoxColorCollector.size()) {
        zv::Log::Error("ResourceManager: no colours for sky theme ", value, " (", skyBoxColorCollector.size(),
                       " colours authored); the sky keeps its colours");
        return;
    }
    skyBoxMat->SetColor("_Color2", skyBoxColorCollector[top]);
    skyBoxMat->SetColor("_Color3", skyBoxColorCollector[top + 1]);
}

void ResourceManager::SetTheme() {
    // The screen controller's record; its counters move together and the
    // record is saved once for the whole step.
    UserData* record = PlayerRecord::Current();
    if (!record)
        return;
    if (record->skyCounter == SKY_STEPS) {
        SetSkyBoxColor(record->skyTheme);
        int next = record->skyTheme + 1;
        record->skyTheme = next == MAX_COLOR ? 0 : next;
        record->skyCounter = 0;
    } else {
        record->skyCounter = record->skyCounter + 1;
    }
    if (record->skinCounter == SKIN_STEPS) {
        record->skinCounter = 0;
        int next = record->skintheme + 1;
        record->skintheme = next == SKIN_THEMES + 1 ? 1 : next;
        record->equippedSkin = "SK00" + std::to_string(record->skintheme);
    } else {
        record->skinCounter = record->skinCounter + 1;
    }
    record->Save();
}

ZV_REGISTER_TYPE(ResourceManager) {
    type.Field("skyBoxMat", &ResourceManager::skyBoxMat)
        .Field("skyBoxColorCollector", &ResourceManager::skyBoxColorCollector)
        .Operation("SetTheme", &ResourceManager::SetTheme);
}

}  // namespace game
