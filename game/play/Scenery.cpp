// SPDX-License-Identifier: MIT
#include "game/play/Scenery.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/ResourceManager.h"
#include "game/play/GameManager.h"
#include "game/play/SceneryMesh.h"
#include "game/play/Stage.h"

namespace game {

namespace {

// The ground reaches this far each way (hills beyond FLAT); the clear colour beyond.
constexpr float GROUND_HALF = 42.0f;
constexpr float GROUND_FLAT = 22.0f;
// Each strip of props runs this far each way along its side, this deep.
constexpr float STRIP_LENGTH = 34.0f;
constexpr float STRIP_DEPTH = 13.0f;
// The land fades into the sky's horizon colour with depth from the
// course's farthest point on, half-way after this many times the camera's
// distance to the course's middle (so alike at every zoom).
constexpr float HAZE_HALF = 0.1f;

}  // namespace

void Scenery::Start() {
    Build();
}

void Scenery::Build() {
    if (built_)
        return;
    built_ = true;
    glm::vec3 sun(-0.3f, -1.0f, 0.45f);
    if (zv::Light* light = zv::Light::main())
        sun = light->transform().forward();
    palette_ = std::make_shared<zv::Texture>(
        scenery::PALETTE_SIZE, scenery::PALETTE_SIZE,
        std::vector<uint8_t>(scenery::PALETTE_SIZE * scenery::PALETTE_SIZE * 4));
    palette_->linearFilter = false;
    palette_->repeat = false;
    material_ = std::make_shared<zv::Material>();
    material_->shader = "unlit";
    material_->SetTexture(palette_);
    theme_ = -2;
    sky_ = zv::Resources::Load<zv::Material>(ResourceManager::SKY_MATERIAL);

    flatLevel_ = scenery::FlatLevel(sun);
    for (size_t i = 0; i < flat_.size(); ++i) {
        flat_[i] = std::make_shared<zv::Material>();
        flat_[i]->shader = "unlit";
    }
    auto piece = [&](const char* name, std::shared_ptr<zv::Mesh> mesh) {
        zv::GameObject* g = gameObject().scene().CreateGameObject(name, &transform());
        g->AddComponent<zv::MeshFilter>()->SetMesh(std::move(mesh));
        auto* renderer = g->AddComponent<zv::MeshRenderer>();
        renderer->SetSharedMaterial(material_);
        if (pieces_.empty()) {
            // The ground: its level faces in plain colours, the rest from the palette.
            renderer->sharedMaterials.assign(flat_.begin(), flat_.end());
            renderer->sharedMaterials.push_back(material_);
        }
        // No shadows from or on the land: they would widen the shadow map
        // past the course and blur the course's own shadows.
        renderer->castShadows = false;
        renderer->receiveShadows = false;
        pieces_.push_back(&g->transform());
    };
    pieces_.reserve(5);
    Colour(-1);
    piece("Ground", scenery::BuildGround(sun, GROUND_HALF, GROUND_FLAT, 5u));
    piece("Left", scenery::BuildStrip(sun, scenery::Strip::SIDE, {-1, 0, 0}, STRIP_LENGTH, STRIP_DEPTH, 11u));
    piece("Right", scenery::BuildStrip(sun, scenery::Strip::SIDE, {1, 0, 0}, STRIP_LENGTH, STRIP_DEPTH, 23u));
    piece("Behind",
          scenery::BuildStrip(sun, scenery::Strip::BEHIND, {0, 0, 1}, STRIP_LENGTH, STRIP_DEPTH, 37u));
    piece("Front",
          scenery::BuildStrip(sun, scenery::Strip::FRONT, {0, 0, -1}, STRIP_LENGTH, STRIP_DEPTH, 41u));
}

int Scenery::ThemeOfSky(const glm::vec4& top, const glm::vec4& bottom) {
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources)
        return -1;
    const auto& colours = resources->skyBoxColorCollector;
    for (size_t t = 0; t + 1 < colours.size(); t += 2) {
        if (colours[t] == top && colours[t + 1] == bottom)
            return static_cast<int>(t / 2);
    }
    return -1;
}

void Scenery::Update() {
    GameManager* gm = GameManager::Instance();
    Stage* stage = gm ? gm->currStage.Get() : nullptr;
    if (stage && stage != laidFor_.Get()) {
        zv::GameObject* course = gm->environment.Get();
        zv::Box box;
        if (course && zv::RendererBounds(*course, box)) {
            LayOut(box);
            laidFor_ = stage;
        }
    }
    Haze();
    if (sky_ && (sky_->color2 != skyTop_ || sky_->color3 != skyBottom_)) {
        skyTop_ = sky_->color2;
        skyBottom_ = sky_->color3;
        Paint(ThemeOfSky(skyTop_, skyBottom_));
    }
}

float Scenery::HazeStart(const zv::Box& course, const glm::vec3& eye, const glm::vec3& forward) {
    float start = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 p((corner & 1) ? course.max.x : course.min.x, (corner & 2) ? course.max.y : course.min.y,
                    (corner & 4) ? course.max.z : course.min.z);
        start = std::max(start, glm::dot(p - eye, forward));
    }
    return start;
}

void Scenery::Haze() {
    // Found once: the search lists the scene's settings, which allocates.
    if (!settings_)
        settings_ = zv::RenderSettings::Current();
    zv::RenderSettings* settings = settings_.Get();
    zv::Camera* camera = zv::Camera::main();
    if (!settings || !camera)
        return;
    // Pixels the land leaves uncovered are its base grass, reaching to the horizon.
    settings->ground = true;
    settings->groundHeight = landHeight;
    if (laidFor_) {
        glm::vec3 forward = glm::normalize(camera->transform().forward());
        glm::vec3 eye = camera->transform().position();
        float middle = glm::dot((course_.min + course_.max) * 0.5f - eye, forward);
        settings->hazeNear = HazeStart(course_, eye, forward);
        settings->hazeDensity = middle > 0.0f ? 1.0f / (HAZE_HALF * middle) : 0.0f;
    }
}

void Scenery::LayOut(const zv::Box& course) {
    Build();
    course_ = course;
    glm::vec3 centre = (course.min + course.max) * 0.5f;
    float y = landHeight;
    pieces_[0]->SetLocalPosition({centre.x, y, centre.z});
    pieces_[1]->SetLocalPosition({course.min.x - clearance, y, centre.z});
    pieces_[2]->SetLocalPosition({course.max.x + clearance, y, centre.z});
    pieces_[3]->SetLocalPosition({centre.x, y, course.max.z + clearance});
    pieces_[4]->SetLocalPosition({centre.x, y, course.min.z - clearance});
}

void Scenery::Paint(int theme) {
    Build();
    Colour(theme);
}

void Scenery::Colour(int theme) {
    if (theme == theme_)
        return;
    theme_ = theme;
    scenery::Colours colours = scenery::ThemeColours(theme);
    palette_->SetPixels(scenery::PALETTE_SIZE, scenery::PALETTE_SIZE, scenery::PalettePixels(colours));
    float bright = scenery::LevelBrightness(flatLevel_);
    // As the palette rounds it, so level and sloped faces of a paint match.
    auto level = [&](scenery::Paint paint) {
        glm::vec3 c = colours[static_cast<size_t>(paint)] * bright;
        return glm::vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f, 1.0f);
    };
    for (size_t i = 0; i < flat_.size(); ++i)
        flat_[i]->color = level(scenery::GROUND_PAINTS[i]);
    if (zv::Camera* camera = zv::Camera::main())
        camera->backgroundColor = level(scenery::BASE);
}

ZV_REGISTER_TYPE(Scenery) {
    type.Field("clearance", &Scenery::clearance).Field("landHeight", &Scenery::landHeight);
}

}  // namespace game
