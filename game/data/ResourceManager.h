// Spawns short-lived particle effects by name ("Prefabs/VFX/" + name): each
// one is loaded asynchronously, placed, shown for about a second of game
// time and removed again. (Skins and themes come with the rest of it.)
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"

namespace game {

class ResourceManager : public zv::SingletonComponent<ResourceManager, zv::Creation::Published> {
public:
    static constexpr const char* PARTICLE_PATH = "Prefabs/VFX/";
    static constexpr float EFFECT_SECONDS = 1.0f;

    // Starts the effect's routine and returns at once.
    void StartParticle(std::string obj, glm::vec3 pos);
    zv::Routine LoadParticle(std::string path, std::function<void(zv::GameObject*)> act,
                             zv::Ref<zv::GameObject> parent);

private:
    zv::Routine ParticleRoutine(std::string obj, glm::vec3 pos);
};

}  // namespace game
