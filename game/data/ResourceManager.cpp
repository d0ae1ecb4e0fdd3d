#include "game/data/ResourceManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

void ResourceManager::StartParticle(std::string obj, glm::vec3 pos) {
    StartRoutine(ParticleRoutine(std::move(obj), pos));
}

zv::Routine ResourceManager::ParticleRoutine(std::string obj, glm::vec3 pos) {
    co_await zv::WaitForFixedUpdate{};
    zv::Ref<zv::GameObject> instance;
    // A named child routine: a temporary operand of co_await is destroyed twice by this compiler.
    zv::Routine load = LoadParticle(
        PARTICLE_PATH + obj, [&instance](zv::GameObject* made) { instance = made; }, nullptr);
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
        zv::Log::Warning("ResourceManager: no effect template at \"", path, "\"");
    }
    act(made);
}

ZV_REGISTER_TYPE(ResourceManager) {}

}  // namespace game
