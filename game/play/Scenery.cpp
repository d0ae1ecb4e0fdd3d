// SPDX-License-Identifier: MIT
#include "game/play/Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/ResourceManager.h"
#include "game/play/GameManager.h"
#include "game/play/Stage.h"

namespace game {

namespace {

// The land plane is the 10-unit primitive scaled up to 400 units, its
// grass texture repeating every 5.
constexpr float LAND_SCALE = 40.0f;
constexpr float LAND_TILE = 5.0f;
constexpr int GRASS_SIZE = 128;

const glm::vec3 GRASS{0.50f, 0.72f, 0.38f};
const glm::vec3 LEAF{0.30f, 0.62f, 0.30f};
const glm::vec3 LEAF_DARK{0.20f, 0.50f, 0.30f};

struct Rng {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xFFFFFFu) / static_cast<float>(0x1000000);
    }
};

// Smooth value noise that tiles over the texture.
float Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float ValueNoise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Light grass: soft patches of two sizes and fine blades, near white so the
// material's colour gives the hue.
std::shared_ptr<zv::Texture> GrassTexture() {
    std::vector<uint8_t> rgba(static_cast<size_t>(GRASS_SIZE) * GRASS_SIZE * 4);
    for (int y = 0; y < GRASS_SIZE; ++y) {
        for (int x = 0; x < GRASS_SIZE; ++x) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float patches = ValueNoise(fx / 32.0f, fy / 32.0f, GRASS_SIZE / 32, 1u);
            float tufts = ValueNoise(fx / 8.0f, fy / 8.0f, GRASS_SIZE / 8, 2u);
            float blades = Lattice(x, y, GRASS_SIZE, 3u);
            float v = 0.80f + 0.12f * patches + 0.06f * tufts + 0.05f * blades;
            float warm = 0.03f * (patches - 0.5f);
            size_t at = (static_cast<size_t>(y) * GRASS_SIZE + static_cast<size_t>(x)) * 4;
            rgba[at + 0] = static_cast<uint8_t>(std::clamp(v + warm, 0.0f, 1.0f) * 255.0f);
            rgba[at + 1] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
            rgba[at + 2] = static_cast<uint8_t>(std::clamp(v - warm, 0.0f, 1.0f) * 255.0f);
            rgba[at + 3] = 255;
        }
    }
    return std::make_shared<zv::Texture>(GRASS_SIZE, GRASS_SIZE, std::move(rgba));
}

std::shared_ptr<zv::Material> Lit(glm::vec3 color, float gloss) {
    auto m = std::make_shared<zv::Material>();
    m->shader = "lit";
    m->color = glm::vec4(color, 1.0f);
    m->glossiness = gloss;
    return m;
}

glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void Scenery::Start() {
    Build();
}

void Scenery::Build() {
    if (built_)
        return;
    built_ = true;
    // Flat land under one sun shades the same everywhere: unlit costs a
    // texture read a pixel over most of the frame instead of the lighting.
    landMat_ = Lit(GRASS, 0.0f);
    landMat_->shader = "unlit";
    landMat_->SetTexture(GrassTexture());
    landMat_->textureScale = glm::vec2(LAND_SCALE * 10.0f / LAND_TILE);
    leafMat_ = Lit(LEAF, 0.25f);
    leafDarkMat_ = Lit(LEAF_DARK, 0.2f);
    trunkMat_ = Lit({0.55f, 0.38f, 0.26f}, 0.1f);
    rockMat_ = Lit({0.70f, 0.70f, 0.74f}, 0.3f);
    sky_ = zv::Resources::Load<zv::Material>(ResourceManager::SKY_MATERIAL);

    zv::Transform* root = &transform();
    zv::GameObject* land = Piece(root, "plane", landMat_, {0.0f, landHeight, 0.0f}, glm::vec3(LAND_SCALE));
    // No shadows on or from the land's pieces: they would widen the shadow
    // map past the course, blurring its shadows.
    land->GetComponent<zv::MeshRenderer>()->receiveShadows = false;
    land_ = land;

    props_.clear();
    props_.reserve(TREES + BUSHES + ROCKS);
    auto prop = [&](const char* name) {
        zv::GameObject* g = gameObject().scene().CreateGameObject(name, root);
        props_.push_back(&g->transform());
        return &g->transform();
    };
    for (int i = 0; i < TREES; ++i) {
        zv::Transform* tree = prop("Tree");
        Piece(tree, "cylinder", trunkMat_, {0.0f, 0.45f, 0.0f}, {0.22f, 0.45f, 0.22f});
        if (i % 3 == 2) {
            Piece(tree, "cone", leafDarkMat_, {0.0f, 1.55f, 0.0f}, {1.1f, 1.6f, 1.1f});
        } else {
            Piece(tree, "sphere", leafMat_, {0.0f, 1.45f, 0.0f}, {1.25f, 1.15f, 1.25f});
            Piece(tree, "sphere", leafMat_, {0.3f, 1.95f, 0.15f}, {0.75f, 0.7f, 0.75f});
        }
    }
    for (int i = 0; i < BUSHES; ++i) {
        zv::Transform* bush = prop("Bush");
        Piece(bush, "sphere", leafDarkMat_, {0.0f, 0.25f, 0.0f}, {0.9f, 0.6f, 0.9f});
        Piece(bush, "sphere", leafMat_, {0.35f, 0.2f, 0.2f}, {0.6f, 0.45f, 0.6f});
    }
    for (int i = 0; i < ROCKS; ++i) {
        zv::Transform* rock = prop("Rock");
        Piece(rock, "sphere", rockMat_, {0.0f, 0.1f, 0.0f}, {0.8f, 0.45f, 0.65f});
    }
}

zv::GameObject* Scenery::Piece(zv::Transform* parent, const char* mesh,
                               const std::shared_ptr<zv::Material>& material, glm::vec3 position,
                               glm::vec3 scale) {
    zv::GameObject* g = gameObject().scene().CreateGameObject(mesh, parent);
    g->transform().SetLocalPosition(position);
    g->transform().SetLocalScale(scale);
    g->AddComponent<zv::MeshFilter>()->mesh = mesh;
    auto* renderer = g->AddComponent<zv::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    renderer->castShadows = false;
    return g;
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
    if (sky_ && (sky_->color2 != skyTop_ || sky_->color3 != skyBottom_))
        Tint(sky_->color2, sky_->color3);
}

void Scenery::LayOut(const zv::Box& course) {
    Build();
    course_ = course;
    glm::vec3 centre = (course.min + course.max) * 0.5f;
    if (zv::GameObject* land = land_.Get())
        land->transform().SetLocalPosition({centre.x, landHeight, centre.z});
    glm::vec2 lo(course.min.x - clearance, course.min.z - clearance);
    glm::vec2 hi(course.max.x + clearance, course.max.z + clearance);
    // The same stage outline gives the same layout.
    Rng rng{0x2545F491u ^
            static_cast<uint32_t>(std::lround((hi.x - lo.x) * 64.0f + (hi.y - lo.y) * 4096.0f))};
    for (size_t i = 0; i < props_.size(); ++i) {
        glm::vec2 at{};
        for (int tries = 0; tries < 16; ++tries) {
            // Mostly at the sides and behind, where a portrait or landscape view shows land.
            float side = rng.Next();
            float along = rng.Next();
            float out = clearance + (reach - clearance) * rng.Next() * rng.Next() + 0.4f;
            if (side < 0.38f)
                at = {lo.x - out, lo.y + (hi.y - lo.y + 6.0f) * along - 3.0f};
            else if (side < 0.76f)
                at = {hi.x + out, lo.y + (hi.y - lo.y + 6.0f) * along - 3.0f};
            else if (side < 0.86f)
                at = {lo.x + (hi.x - lo.x) * along, hi.y + out};
            else
                at = {lo.x + (hi.x - lo.x) * along, lo.y - out};
            bool inside = at.x > lo.x && at.x < hi.x && at.y > lo.y && at.y < hi.y;
            if (!inside)
                break;
        }
        float size = 0.75f + 0.55f * rng.Next();
        float turn = 360.0f * rng.Next();
        props_[i]->SetLocalPosition({at.x, landHeight, at.y});
        props_[i]->SetLocalEulerAngles({0.0f, turn, 0.0f});
        props_[i]->SetLocalScale(glm::vec3(size));
    }
}

void Scenery::Tint(const glm::vec4& skyTop, const glm::vec4& skyBottom) {
    Build();
    skyTop_ = skyTop;
    skyBottom_ = skyBottom;
    glm::vec3 top(skyTop), bottom(skyBottom);
    landMat_->color = glm::vec4(Mix(GRASS, bottom * glm::vec3(0.62f, 0.80f, 0.55f), 0.3f), 1.0f);
    leafMat_->color = glm::vec4(Mix(LEAF, top * 0.7f, 0.2f), 1.0f);
    leafDarkMat_->color = glm::vec4(Mix(LEAF_DARK, top * 0.55f, 0.2f), 1.0f);
}

zv::GameObject* Scenery::land() const {
    return land_.Get();
}

const glm::vec4& Scenery::landColor() const {
    static const glm::vec4 none(0.0f);
    return landMat_ ? landMat_->color : none;
}

ZV_REGISTER_TYPE(Scenery) {
    type.Field("clearance", &Scenery::clearance)
        .Field("reach", &Scenery::reach)
        .Field("landHeight", &Scenery::landHeight);
}

}  // namespace game
