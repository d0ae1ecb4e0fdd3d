// SPDX-License-Identifier: MIT
#include "tests/render/SampleScene.h"

#include <array>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zvtest {

namespace {
// Creates an object named after its mesh and gives it a filter and a renderer. The mesh string may
// be a plain shape name or a resource path such as "Meshes/Gem"; both are stored the same way. The
// object is returned so that the caller can turn it or change its renderer.
zv::GameObject* Shape(zv::Scene& scene, const std::string& mesh, const std::string& material,
                      glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f)) {
    zv::GameObject* go = scene.CreateGameObject(mesh);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalScale(scale);
    go->AddComponent<zv::MeshFilter>()->mesh = mesh;
    go->AddComponent<zv::MeshRenderer>()->SetSharedMaterial(zv::Resources::Load<zv::Material>(material));
    return go;
}

// Both anchors sit on one point, so sizeDelta is the widget's size itself and does not stretch
// with the parent. Panel and Label build on this and differ only in the component they add.
zv::RectTransform* Widget(zv::Scene& scene, zv::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                          glm::vec2 size) {
    zv::GameObject* go = scene.CreateGameObject("Widget", parent);
    auto* rt = go->AddComponent<zv::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

zv::Image* Panel(zv::Scene& scene, zv::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                 glm::vec2 size, glm::vec4 color) {
    auto* image = Widget(scene, parent, anchor, position, size)->gameObject().AddComponent<zv::Image>();
    image->color = color;
    return image;
}

zv::Text* Label(zv::Scene& scene, zv::Transform* parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                const std::string& text, float fontSize, const std::string& font = "bold") {
    auto* label = Widget(scene, parent, anchor, position, size)->gameObject().AddComponent<zv::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->font = font;
    return label;
}
}  // namespace

// Fills the scene with a fixed camera, light, sky and floor, then with as many shapes, particle
// systems and widgets as the options ask for. Everything is worked out from loop indices without
// random numbers, so equal options lay out an equal scene. A count of zero skips the shapes or the
// particles, but the floor and the first seven widgets are made regardless.
void BuildSampleScene(zv::Scene& scene, const SampleSceneOptions& options) {
    zv::GameObject* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<zv::Camera>()->fieldOfView = 50.0f;
    cameraObject->transform().SetLocalPosition({0.0f, 11.0f, -13.0f});
    // Pitched 40 degrees down from a height of 11, the view meets the floor about 13.1 units
    // ahead, close to the origin, where the shapes stand.
    cameraObject->transform().SetLocalEulerAngles({40.0f, 0.0f, 0.0f});

    zv::GameObject* lightObject = scene.CreateGameObject("Sun");
    lightObject->AddComponent<zv::Light>();
    lightObject->transform().SetLocalEulerAngles({50.0f, 150.0f, 0.0f});
    auto* settings = scene.CreateGameObject("Lighting")->AddComponent<zv::RenderSettings>();
    settings->skybox = zv::Resources::Load<zv::Material>("Materials/Sky");

    // The floor only receives shadows: as a caster it would fill the whole shadow map.
    Shape(scene, "plane", "Materials/Ground", {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f})
        ->GetComponent<zv::MeshRenderer>()
        ->castShadows = false;
    // The loop below compares these names as text to choose height, scale and tilt, so a renamed
    // entry must be changed there too.
    const std::array<std::string, 7> meshes = {"cube", "sphere", "capsule",   "cylinder",
                                               "cone", "torus",  "Meshes/Gem"};
    const std::array<std::string, 7> materials = {
        "Materials/LitRed",    "Materials/LitBlue",   "Materials/LitYellow", "Materials/LitGreen",
        "Materials/LitOrange", "Materials/LitPurple", "Materials/LitWhite"};
    int columns = 10;
    for (int i = 0; i < options.objects; ++i) {
        int row = i / columns;
        int col = i % columns;
        // Ten shapes to a row, centred on x from -7.2 to 7.2, with rows going back from z = -4.
        // Shape 23 is row 2, column 3, so it stands at x = -2.4, z = -0.8; it is a capsule, so y
        // becomes 1.
        glm::vec3 p(static_cast<float>(col) * 1.6f - 7.2f, 0.5f, static_cast<float>(row) * 1.6f - 4.0f);
        const std::string& mesh = meshes[static_cast<size_t>(i) % meshes.size()];
        if (mesh == "capsule" || mesh == "cylinder")
            p.y = 1.0f;
        // Steps of 3 through seven materials reach all of them, but meshes also repeat every
        // seven, so a mesh keeps one material: cubes are always LitRed, spheres LitGreen. Changing
        // the length of either list changes that pairing.
        zv::GameObject* go = Shape(scene, mesh, materials[static_cast<size_t>(i * 3) % materials.size()], p,
                                   glm::vec3(mesh == "torus" ? 1.6f : 1.0f));
        // Varies the turn about y from shape to shape, below 90 degrees: shape 23 gets 529 % 90 =
        // 79.
        go->transform().SetLocalEulerAngles(
            {mesh == "torus" ? 70.0f : 0.0f, static_cast<float>(i * 23 % 90), 0.0f});
    }
    for (int i = 0; i < options.particleSystems; ++i) {
        zv::GameObject* fx = scene.CreateGameObject("Sparkles");
        fx->transform().SetLocalPosition({static_cast<float>(i) * 3.0f - 6.0f, 1.5f, -2.5f});
        auto* ps = fx->AddComponent<zv::ParticleSystem>();
        ps->rateOverTime = 60.0f;
        ps->startLifetime = {0.8f, 1.4f};
        ps->startSpeed = {2.0f, 4.0f};
        ps->startSize = {0.2f, 0.45f};
        ps->startColor = {1.0f, 0.85f, 0.3f, 1.0f};
        ps->startColor2 = {1.0f, 0.45f, 0.7f, 1.0f};
        // Two keys, at the start and end of life: the alpha falls from 1 to 0, so particles fade
        // out instead of vanishing at once.
        ps->colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
        ps->gravityModifier = 0.5f;
        // Alternates the blend modes, so it takes at least two systems to have both in the scene.
        ps->blend = i % 2 == 0 ? zv::ParticleBlend::ADDITIVE : zv::ParticleBlend::ALPHA;
    }

    zv::GameObject* canvasObject = scene.CreateGameObject("Canvas");
    canvasObject->AddComponent<zv::Canvas>();
    canvasObject->AddComponent<zv::RectTransform>();
    zv::Transform* root = &canvasObject->transform();
    // Counts panels and labels alike towards options.widgets. The fixed ones are added by hand
    // below, so adding or removing one means correcting the sums 4 and 3.
    int made = 0;
    // Anchored to the middle of the top edge, so the negative y moves it down. RenderGlTest reads
    // a pixel of this bar near the top of the frame and expects it nearly white; moving or
    // recolouring the bar can break that test.
    Panel(scene, root, {0.5f, 1.0f}, {0.0f, -110.0f}, {1000.0f, 160.0f}, {1.0f, 1.0f, 1.0f, 0.85f});
    Label(scene, root, {0.5f, 1.0f}, {0.0f, -110.0f}, {600.0f, 120.0f}, "LEVEL 12", 84.0f)->color = {
        0.2f, 0.25f, 0.4f, 1};
    auto* coin = Panel(scene, root, {0.0f, 1.0f}, {130.0f, -110.0f}, {90.0f, 90.0f}, {1.0f, 0.78f, 0.15f, 1});
    coin->type = zv::ImageType::FILLED;
    coin->fillMethod = zv::FillMethod::RADIAL360;
    coin->fillAmount = 0.75f;
    Label(scene, root, {1.0f, 1.0f}, {-150.0f, -110.0f}, {200.0f, 100.0f}, "250", 64.0f)->color = {
        0.95f, 0.6f, 0.1f, 1};
    made += 4;
    auto* bar = Panel(scene, root, {0.5f, 0.0f}, {0.0f, 260.0f}, {700.0f, 50.0f}, {0.3f, 0.8f, 0.4f, 1});
    bar->type = zv::ImageType::FILLED;
    bar->fillAmount = 0.6f;
    auto* button = Panel(scene, root, {0.5f, 0.0f}, {0.0f, 130.0f}, {520.0f, 150.0f}, {0.2f, 0.6f, 1.0f, 1});
    // The parent is the button, not the root, so the label is centred on the button and moves with
    // it.
    Label(scene, &button->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 140.0f}, "TAP TO PLAY", 70.0f);
    made += 3;
    // Pads the UI up to the requested count with cells of a panel and a numbered label, ten to a
    // row, each row 70 units higher. Here i counts cells while made counts widgets: cell 12 lies
    // at x = -250, y = 490. Asking for seven widgets or fewer adds none.
    for (int i = 0; made < options.widgets; ++i) {
        float x = static_cast<float>(i % 10) * 100.0f - 450.0f;
        float y = 420.0f + static_cast<float>(i / 10) * 70.0f;
        Panel(scene, root, {0.5f, 0.0f}, {x, y}, {80.0f, 50.0f}, {1.0f, 1.0f, 1.0f, 0.5f});
        ++made;
        // The panel may have been the last one wanted. With 20 widgets, 13 remain after the fixed
        // seven: seven panels but only six labels.
        if (made < options.widgets) {
            Label(scene, root, {0.5f, 0.0f}, {x, y}, {80.0f, 50.0f}, std::to_string(i), 36.0f, "")->color = {
                0.1f, 0.1f, 0.2f, 1};
            ++made;
        }
    }
}

}  // namespace zvtest
