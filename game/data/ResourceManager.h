// SPDX-License-Identifier: MIT
// The resource manager: the shop's skin list, loaded once at boot from the
// data assets under "Prefabs/UI/SkinProperty"; short-lived particle effects
// spawned by name ("Prefabs/VFX/" + name), each loaded asynchronously,
// placed, shown for about a second of game time and removed again; and the
// theme rotation that the win and reward screens advance when the player
// moves on, which changes the sky's colours and the characters' worn skin.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"
#include "game/data/SkinSO.h"

namespace zv {
class Material;
}

namespace game {

class ResourceManager : public zv::SingletonComponent<ResourceManager, zv::Creation::Published> {
public:
    static constexpr const char* PARTICLE_PATH = "Prefabs/VFX/";
    static constexpr const char* Skin_Path = "Prefabs/UI/SkinProperty";
    static constexpr const char* SKY_MATERIAL = "Materials/Sky";
    static constexpr float EFFECT_SECONDS = 1.0f;
    // Sky themes; two colours each in skyBoxColorCollector.
    static constexpr int MAX_COLOR = 3;
    // The sky changes on every fourth advance, the worn skin on every sixth.
    static constexpr int SKY_STEPS = 3;
    static constexpr int SKIN_STEPS = 5;
    // The worn-skin rotation cycles through "SK001" .. "SK003".
    static constexpr int SKIN_THEMES = 3;

    // The shop's skins in identifier order; filled by Preload.
    std::vector<std::shared_ptr<SkinSO>> Skin;
    // The scene's sky; the authored one when not set.
    std::shared_ptr<zv::Material> skyBoxMat;
    // Top ("_Color2") and bottom ("_Color3") colour of each sky theme:
    // entries 2t and 2t + 1 belong to theme t.
    std::vector<glm::vec4> skyBoxColorCollector{
        {1.00f, 0.62f, 0.46f, 1.0f}, {1.00f, 0.90f, 0.74f, 1.0f},  // sunset
        {0.30f, 0.78f, 0.70f, 1.0f}, {0.86f, 0.98f, 0.90f, 1.0f},  // lagoon
        {0.56f, 0.46f, 0.92f, 1.0f}, {0.98f, 0.84f, 0.94f, 1.0f},  // dusk
    };

    void Awake() override;
    void Update() override;

    // Boot's preload: reads every skin record, then waits one physics step.
    zv::Routine Preload();
    // Starts the effect's routine and returns at once.
    void StartParticle(std::string obj, glm::vec3 pos);
    zv::Routine LoadParticle(std::string path, std::function<void(zv::GameObject*)> act,
                             zv::Ref<zv::GameObject> parent);
    void SetSkyBoxColor(int value);
    // One step of the theme rotation.
    void SetTheme();

    // The record of a skin id, or nullptr.
    const SkinProperty* FindSkin(const std::string& id) const;

private:
    zv::Routine ParticleRoutine(std::string obj, glm::vec3 pos);
    // The shop's records, from the assets of the skin folder.
    void TakeSkins(const std::vector<std::shared_ptr<zv::Asset>>& assets);
};

}  // namespace game
