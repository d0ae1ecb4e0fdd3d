// SPDX-License-Identifier: MIT
// Drawing through a real GL context in a hidden window. Under Xvfb with
// Mesa's software renderer these run everywhere; without any display they
// skip with a message saying so.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/Window.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/render/SampleScene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/HiddenWindow.h"

namespace {

constexpr int WIDTH = 270;
constexpr int HEIGHT = 480;

class RenderGlTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        window = zvtest::OpenHiddenWindow(WIDTH, HEIGHT);
        if (!window)
            GTEST_SKIP() << zvtest::NO_GL_DISPLAY;
        renderer = &scene().GetSystem<zv::Renderer>();
    }
    void TearDown() override {
        renderer = nullptr;
        // The engine's GPU copies go with the context; the scene goes first.
        engine.reset();
        window.reset();
        EngineTest::TearDown();
    }

    glm::ivec3 Pixel(int x, int yFromTop) {
        if (frame.empty()) {
            EXPECT_TRUE(renderer->ReadFrame(frame, frameWidth, frameHeight));
        }
        size_t i =
            (static_cast<size_t>(yFromTop) * static_cast<size_t>(frameWidth) + static_cast<size_t>(x)) * 4;
        return {frame[i], frame[i + 1], frame[i + 2]};
    }
    void Draw() {
        frame.clear();
        Step();
    }

    zv::Camera* AddCamera() {
        zv::GameObject* go = scene().CreateGameObject("Main Camera");
        go->tag = "MainCamera";
        go->transform().SetLocalPosition({0.0f, 0.0f, -5.0f});
        return go->AddComponent<zv::Camera>();
    }
    zv::MeshRenderer* AddShape(const std::string& mesh, std::shared_ptr<zv::Material> material,
                               glm::vec3 position) {
        zv::GameObject* go = scene().CreateGameObject(mesh);
        go->transform().SetLocalPosition(position);
        go->AddComponent<zv::MeshFilter>()->mesh = mesh;
        auto* r = go->AddComponent<zv::MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<zv::Material> Unlit(glm::vec4 color) {
        auto m = std::make_shared<zv::Material>();
        m->shader = "unlit";
        m->color = color;
        return m;
    }

    std::unique_ptr<zv::Window> window;
    zv::Renderer* renderer = nullptr;
    std::vector<uint8_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
};

void ExpectNear(glm::ivec3 actual, glm::ivec3 expected, int tolerance, const char* where) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], tolerance)
            << where << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }
}

TEST_F(RenderGlTest, SkyCubeAndImageShowTheirColoursAtKnownPixels) {
    AddCamera();
    auto sky = std::make_shared<zv::Material>();
    sky->shader = "sky";
    sky->SetColor("_Color2", {0.0f, 0.0f, 1.0f, 1.0f});
    sky->SetColor("_Color3", {0.0f, 1.0f, 0.0f, 1.0f});
    scene().CreateGameObject("Lighting")->AddComponent<zv::RenderSettings>()->skybox = sky;
    AddShape("cube", Unlit({1.0f, 0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f});

    zv::GameObject* canvas = scene().CreateGameObject("Canvas");
    canvas->AddComponent<zv::Canvas>();
    canvas->AddComponent<zv::RectTransform>();
    zv::GameObject* box = scene().CreateGameObject("Box", &canvas->transform());
    auto* rt = box->AddComponent<zv::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
    rt->sizeDelta = {200.0f, 200.0f};
    box->AddComponent<zv::Image>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
    Draw();

    EXPECT_EQ(zv::Screen::width, WIDTH);
    ExpectNear(Pixel(WIDTH / 2, HEIGHT / 2), {255, 0, 0}, 2, "cube in the middle");
    ExpectNear(Pixel(WIDTH - 5, 2), {0, 0, 255}, 12, "sky at the top");
    ExpectNear(Pixel(WIDTH - 5, HEIGHT - 40), {0, 255, 0}, 30, "sky near the bottom");
    // 200 reference units at 270/1080 = 50 pixels from the bottom-left corner.
    ExpectNear(Pixel(10, HEIGHT - 10), {255, 255, 255}, 2, "UI image bottom-left");
    ExpectNear(Pixel(60, HEIGHT - 10), {0, 255, 0}, 30, "sky just right of the image");

    std::filesystem::path file = dataDir / "shot.png";
    ASSERT_TRUE(renderer->WriteScreenshot(file.string()));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = zv::Texture::Decode("shot", bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), WIDTH);
    size_t mid = (static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
    EXPECT_EQ(decoded->pixels()[mid], 255);
    EXPECT_EQ(decoded->pixels()[mid + 1], 0);
}

TEST_F(RenderGlTest, GroundAndHazeFadeIntoTheSkysHorizonAndFollowItsColours) {
    // Eye 2 units over an endless ground, looking a little down at the horizon.
    zv::Camera* camera = AddCamera();
    camera->transform().SetLocalPosition({0.0f, 2.0f, -5.0f});
    camera->transform().SetLocalEulerAngles({15.0f, 0.0f, 0.0f});
    camera->backgroundColor = {1.0f, 0.0f, 0.0f, 1.0f};
    auto sky = std::make_shared<zv::Material>();
    sky->shader = "sky";
    sky->SetColor("_Color2", {0.0f, 0.0f, 1.0f, 1.0f});
    sky->SetColor("_Color3", {0.0f, 1.0f, 0.0f, 1.0f});
    auto* settings = scene().CreateGameObject("Lighting")->AddComponent<zv::RenderSettings>();
    settings->skybox = sky;
    settings->ground = true;
    settings->hazeNear = 8.0f;
    settings->hazeDensity = 1.0f / 10.0f;
    // Two like boxes, one far off, one nearer than the haze's start.
    glm::vec3 hazed(-3.0f, 0.5f, 30.0f), clear(1.0f, 0.5f, 0.0f);
    AddShape("cube", Unlit({0.0f, 0.0f, 1.0f, 1.0f}), hazed);
    AddShape("cube", Unlit({0.0f, 0.0f, 1.0f, 1.0f}), clear);
    Draw();
    auto at = [&](glm::vec3 world) {
        glm::vec3 p = camera->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(p.x), HEIGHT - 1 - static_cast<int>(p.y));
    };
    // The horizon: the eye's height straight ahead, far off.
    int horizon = HEIGHT - 1 - static_cast<int>(camera->WorldToScreenPoint({0.0f, 2.0f, 1e4f}).y);
    ASSERT_GT(horizon, 40);
    ASSERT_LT(horizon, HEIGHT - 40);
    // Near ground is the camera's colour; it fades to the horizon colour, which the sky rises from.
    ExpectNear(Pixel(5, HEIGHT - 2), {255, 0, 0}, 12, "ground at the bottom");
    glm::ivec3 far = Pixel(5, horizon + 3);
    EXPECT_GT(far.y, 200) << "ground near the horizon is hazed";
    EXPECT_LT(far.x, 60);
    int red = 255;
    for (int y = HEIGHT - 2; y > horizon + 3; y -= 20) {
        EXPECT_LE(Pixel(5, y).x, red + 2) << "row " << y;
        red = Pixel(5, y).x;
    }
    glm::ivec3 low = Pixel(5, horizon - 3), top = Pixel(5, 1);
    EXPECT_GT(low.y, 200) << "sky at the horizon";
    EXPECT_GT(top.z, low.z + 60) << "sky bluer overhead";
    glm::ivec3 box = at(hazed), kept = at(clear);
    EXPECT_GT(box.y, 120) << "far box hazed";
    ExpectNear(kept, {0, 0, 255}, 4, "near box untouched");

    // A new theme: the haze and the far ground take the new horizon colour.
    sky->SetColor("_Color3", {1.0f, 1.0f, 1.0f, 1.0f});
    Draw();
    EXPECT_GT(Pixel(5, horizon + 3).z, 200) << "far ground whitens";
    EXPECT_GT(at(hazed).x, 120) << "far box whitens";
    ExpectNear(at(clear), {0, 0, 255}, 4, "near box unchanged");

    // No haze: the ground keeps its colour to the horizon, the sky stays above it.
    settings->hazeDensity = 0.0f;
    Draw();
    ExpectNear(Pixel(5, horizon + 3), {255, 0, 0}, 12, "unhazed ground near the horizon");
    EXPECT_GT(Pixel(5, horizon - 3).z, 200) << "sky at the horizon, white now";
    EXPECT_GT(Pixel(5, 1).z, 200) << "sky overhead";

    // Without a ground, the plain gradient.
    settings->ground = false;
    Draw();
    ExpectNear(Pixel(5, HEIGHT - 2), {255, 255, 255}, 30, "plain sky's bottom colour");
}

TEST_F(RenderGlTest, MainTextureOffsetMovesTheImageOnScreen) {
    zv::Camera* camera = AddCamera();
    camera->clearToColor = true;
    camera->transform().SetLocalPosition({0.0f, 12.0f, 0.0f});
    camera->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    // Left half red, right half blue.
    auto texture = std::make_shared<zv::Texture>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    texture->linearFilter = false;
    auto shared = Unlit({1.0f, 1.0f, 1.0f, 1.0f});
    shared->SetTexture(texture);
    zv::MeshRenderer* plane = AddShape("plane", shared, {0.0f, 0.0f, 0.0f});
    Draw();
    ExpectNear(Pixel(WIDTH / 2 - 60, HEIGHT / 2), {255, 0, 0}, 2, "left of centre before the offset");
    ExpectNear(Pixel(WIDTH / 2 + 60, HEIGHT / 2), {0, 0, 255}, 2, "right of centre before the offset");

    plane->material()->SetTextureOffset("_MainTex", {0.5f, 0.0f});
    Draw();
    ExpectNear(Pixel(WIDTH / 2 - 60, HEIGHT / 2), {0, 0, 255}, 2, "left of centre after the offset");
    ExpectNear(Pixel(WIDTH / 2 + 60, HEIGHT / 2), {255, 0, 0}, 2, "right of centre after the offset");
}

TEST_F(RenderGlTest, LowerRenderQueueDrawsFirstSoLaterQueueCoversIt) {
    AddCamera()->clearToColor = true;
    // Two transparent quads at the same place: the higher queue blends over the lower.
    auto under = Unlit({1.0f, 0.0f, 0.0f, 1.0f});
    under->renderQueue = 3100;
    auto over = Unlit({0.0f, 0.0f, 1.0f, 1.0f});
    over->renderQueue = 3000;
    zv::MeshRenderer* first = AddShape("cube", over, {0.0f, 0.0f, 0.0f});
    AddShape("cube", under, {0.0f, 0.0f, 0.0f});
    Draw();
    // Queue 3100 draws after 3000 at equal depth (LEQUAL), so red shows.
    ExpectNear(Pixel(WIDTH / 2, HEIGHT / 2), {255, 0, 0}, 2, "queue 3100 over 3000");
    first->material()->renderQueue = 3200;
    Draw();
    ExpectNear(Pixel(WIDTH / 2, HEIGHT / 2), {0, 0, 255}, 2, "queue 3200 over 3100");
}

TEST_F(RenderGlTest, TransparentPadInTheOpaqueQueueBlendsOverTheFloorBehindIt) {
    zv::Camera* camera = AddCamera();
    camera->transform().SetLocalPosition({0.0f, 12.0f, 0.0f});
    camera->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto sky = std::make_shared<zv::Material>();
    sky->shader = "sky";
    scene().CreateGameObject("Lighting")->AddComponent<zv::RenderSettings>()->skybox = sky;
    // The pad is nearer than the floor, and a floor draws after what stands
    // on it; the pad must still come last.
    auto pad = std::make_shared<zv::Material>();
    pad->shader = "transparent";
    pad->renderQueue = 2000;
    pad->color = {1.0f, 0.0f, 0.0f, 0.5f};
    AddShape("cube", pad, {0.0f, 0.5f, 0.0f});
    AddShape("plane", Unlit({0.0f, 1.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f});
    Draw();
    glm::ivec3 c = Pixel(WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(c.x, 60) << "pad shows";
    EXPECT_GT(c.y, 60) << "floor shows through the pad";
    EXPECT_LT(c.z, 40);
}

TEST_F(RenderGlTest, ShadowFollowsItsCasterAndTheLight) {
    zv::Camera* camera = AddCamera();
    camera->clearToColor = true;
    camera->transform().SetLocalPosition({0.0f, 12.0f, 0.0f});
    camera->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    zv::GameObject* sun = scene().CreateGameObject("Sun");
    sun->AddComponent<zv::Light>()->shadowStrength = 1.0f;
    // Slanting towards +z: a raised caster's shadow falls beside it.
    sun->transform().SetLocalEulerAngles({60.0f, 0.0f, 0.0f});
    auto white = std::make_shared<zv::Material>();
    AddShape("plane", white, {0.0f, 0.0f, 0.0f})->castShadows = false;
    // Two still cubes hold the shadow map's framing, so a stale map would
    // show its old shadow where it was.
    auto solid = std::make_shared<zv::Material>();
    AddShape("cube", solid, {-3.5f, 1.5f, -3.0f});
    AddShape("cube", solid, {3.5f, 1.5f, -3.0f});
    zv::MeshRenderer* cube = AddShape("cube", solid, {-2.0f, 1.5f, 0.0f});
    auto brightness = [&](glm::vec3 world) {
        glm::vec3 p = camera->WorldToScreenPoint(world);
        glm::ivec3 c = Pixel(static_cast<int>(p.x), HEIGHT - 1 - static_cast<int>(p.y));
        return c.x + c.y + c.z;
    };
    const glm::vec3 left(-2.0f, 0.0f, 1.2f);
    const glm::vec3 right(1.0f, 0.0f, 1.2f);
    Draw();
    int shadedLeft = brightness(left);
    int litRight = brightness(right);
    EXPECT_LT(shadedLeft + 60, litRight) << "shadow beside the caster";

    // Frames with nothing moved reuse the map; moving the caster must not.
    Draw();
    EXPECT_EQ(brightness(left), shadedLeft);
    cube->transform().SetLocalPosition({1.0f, 1.5f, 0.0f});
    Draw();
    EXPECT_GT(brightness(left), shadedLeft + 60) << "the old shadow is gone";
    EXPECT_LT(brightness(right), litRight - 60) << "the shadow went with its caster";

    // Turning the light the other way throws the shadow to -z.
    int shadedRight = brightness(right);
    sun->transform().SetLocalEulerAngles({120.0f, 0.0f, 0.0f});
    Draw();
    EXPECT_GT(brightness(right), shadedRight + 60) << "shadow left with the light";
    EXPECT_LT(brightness({1.0f, 0.0f, -1.2f}), brightness(right) - 60) << "shadow on the far side";
}

TEST_F(RenderGlTest, AnOutlineRingsItsObjectMirroredOrNotButNotATransparentOne) {
    zv::Camera* camera = AddCamera();
    camera->clearToColor = true;
    camera->transform().SetLocalPosition({0.0f, 3.5f, 0.0f});
    camera->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    AddShape("plane", Unlit({0.0f, 1.0f, 0.0f, 1.0f}), {0.0f, -0.5f, 0.0f});
    // Balls on the floor, one above another on screen.
    zv::MeshRenderer* ball = AddShape("sphere", Unlit({1.0f, 1.0f, 1.0f, 1.0f}), {0.0f, 0.0f, 1.2f});
    zv::MeshRenderer* mirrored = AddShape("sphere", Unlit({1.0f, 1.0f, 1.0f, 1.0f}), {0.0f, 0.0f, 0.0f});
    mirrored->transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
    auto glass = Unlit({1.0f, 1.0f, 1.0f, 0.5f});
    glass->shader = "transparent";
    zv::MeshRenderer* clear = AddShape("sphere", glass, {0.0f, 0.0f, -1.2f});
    auto at = [&](glm::vec3 world) {
        glm::vec3 p = camera->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(p.x), HEIGHT - 1 - static_cast<int>(p.y));
    };
    // Just outside each ball's edge, well inside a 0.06 line.
    auto edge = [&](const zv::MeshRenderer* r, float side) {
        return at(r->transform().position() + glm::vec3(side * 0.53f, 0.0f, 0.0f));
    };
    const glm::ivec3 green(0, 255, 0);
    Draw();
    for (const zv::MeshRenderer* r : {ball, mirrored, clear}) {
        ExpectNear(edge(r, -1.0f), green, 2, "no outline asked for");
        ExpectNear(edge(r, 1.0f), green, 2, "no outline asked for");
    }

    for (zv::MeshRenderer* r : {ball, mirrored, clear})
        r->outline = 0.06f;
    ball->outlineColor = mirrored->outlineColor = clear->outlineColor = {0.0f, 0.0f, 1.0f, 1.0f};
    Draw();
    for (const zv::MeshRenderer* r : {ball, mirrored}) {
        const char* name = r == ball ? "the ball's line" : "the mirrored ball's line";
        ExpectNear(edge(r, -1.0f), {0, 0, 255}, 2, name);
        ExpectNear(edge(r, 1.0f), {0, 0, 255}, 2, name);
        ExpectNear(at(r->transform().position()), {255, 255, 255}, 2, "the ball itself keeps its colour");
    }
    ExpectNear(edge(clear, -1.0f), green, 2, "a see-through surface has no line");
}

TEST_F(RenderGlTest, SampleSceneDrawsShapesParticlesAndUi) {
    zvtest::BuildSampleScene(scene(), {40, 2, 20});
    Step(30);
    frame.clear();
    Draw();
    const zv::RenderStats& stats = renderer->stats();
    EXPECT_GE(stats.meshes, 41);
    EXPECT_GT(stats.particles, 0);
    EXPECT_GE(stats.uiQuads, 20);
    // The top bar panel is a near-white UI image over the sky.
    glm::ivec3 bar = Pixel(WIDTH / 2 + 60, static_cast<int>(110.0f * WIDTH / 1080.0f) - 12);
    EXPECT_GT(bar.x, 200);
    if (const char* keep = std::getenv("ZORVANE_RENDER_SHOT"))
        renderer->WriteScreenshot(keep);
}

std::string Listed(const std::vector<zv::DrawState>& states) {
    std::string list;
    for (const zv::DrawState& state : states)
        list += "\n  " + state.Describe();
    return list;
}

// The frame reports each pipeline state it drew with first (the software
// renderer builds code for it there); after the warm-up a scene of every
// pass (lit shapes with shadows, the sky, particles, the UI) has none left.
TEST_F(RenderGlTest, TheWarmUpLeavesTheFirstFrameNoPipelineStateToBuild) {
    zvtest::BuildSampleScene(scene(), {40, 2, 20});
    Draw();
    EXPECT_FALSE(renderer->statesFirstDrawn().empty())
        << "the first frame, before any warm-up, meets new states";
    renderer->WarmUpAll();
    EXPECT_EQ(renderer->warmUpPending(), 0u);
    for (int i = 0; i < 30; ++i) {
        Draw();
        EXPECT_TRUE(renderer->statesFirstDrawn().empty())
            << "frame " << i << Listed(renderer->statesFirstDrawn());
    }
    EXPECT_GT(renderer->stats().particles, 0);
}

// A texture of a kind nothing drew with before (sides not powers of two,
// clamped, on a lit surface) is reported in its first frame, and puts the
// other states of its pass with that kind in the warm-up's queue.
TEST_F(RenderGlTest, ASurfaceTextureOfANewKindIsReportedAndItsPassWarmedWithIt) {
    AddCamera();
    renderer->WarmUpAll();
    auto odd = std::make_shared<zv::Texture>(3, 5, std::vector<uint8_t>(3 * 5 * 4, 200));
    odd->repeat = false;
    auto material = std::make_shared<zv::Material>();
    material->SetTexture(odd);
    AddShape("cube", material, {0.0f, 0.0f, 0.0f});
    Draw();
    std::vector<zv::DrawState> first = renderer->statesFirstDrawn();
    ASSERT_EQ(first.size(), 1u) << Listed(first);
    EXPECT_EQ(first[0].texture, zv::TextureKind(*odd));
    EXPECT_GT(renderer->warmUpPending(), 0u);
    renderer->WarmUpAll();
    EXPECT_EQ(renderer->warmUpPending(), 0u);
    // The same kind on a blended surface is warm now.
    auto glass = std::make_shared<zv::Material>();
    glass->shader = "transparent";
    glass->SetTexture(odd);
    AddShape("cube", glass, {1.5f, 0.0f, 0.0f});
    Draw();
    EXPECT_TRUE(renderer->statesFirstDrawn().empty()) << Listed(renderer->statesFirstDrawn());
}

}  // namespace
