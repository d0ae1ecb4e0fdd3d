// SPDX-License-Identifier: MIT
// zorvane-showcase: draws the pictures the game is installed with, through
// the engine itself.
//
//   zorvane-showcase icons DIR [--model PATH] [--id ID]
//       renders a character model (a template under the resource root) once
//       and writes DIR/<n>x<n>/apps/<ID>.png for every icon size, with a
//       transparent background.
//   zorvane-showcase screenshots DIR [--size WxH ...]
//       starts the game in windows of several shapes, taps Play on its menu
//       as a player would and writes the level in play as DIR/<name>.png
//       (with --size: the first level at each size, DIR/WxH.png).
//
// Both need a display (run under xvfb-run); tools/update-showcase runs them
// into dist/.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include "engine/app/Engine.h"
#include "engine/app/Window.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameSetup.h"
#include "game/data/UserData.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};
// Drawn this large and scaled down, for smooth edges at every size.
constexpr int ICON_CANVAS = 1024;

struct Shot {
    const char* name;
    int width;
    int height;
    int level;
};
constexpr Shot SHOTS[] = {
    {"landscape", 1280, 720, 3},
    {"portrait", 540, 960, 5},
};

fs::path ScratchFolder(const char* what) {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec)
        temp = "/tmp";
    fs::path dir =
        temp / ("zorvane-showcase-" + std::string(what) + "-" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(dir, ec);
    return dir;
}

// The character on a plain background of one colour, RGBA rows from the top.
bool DrawModel(zv::Engine& engine, zv::Camera& camera, const glm::vec3& background,
               std::vector<uint8_t>& rgba) {
    camera.backgroundColor = glm::vec4(background, 1.0f);
    engine.Frame(1.0 / 30.0);
    int w = 0;
    int h = 0;
    bool ok = engine.scene().GetSystem<zv::Renderer>().ReadFrame(rgba, w, h);
    if (!ok)
        zv::Log::Error("showcase: nothing was drawn");
    if (ok && (w != ICON_CANVAS || h != ICON_CANVAS)) {
        zv::Log::Error("showcase: the window drew ", w, "x", h, " pixels, not ", ICON_CANVAS, "x",
                       ICON_CANVAS, " (give the display a larger screen)");
        return false;
    }
    return ok;
}

// Colour and coverage of each pixel from the same picture over black and
// over white: what shows through is the background, the rest is the model.
std::vector<uint8_t> Matte(const std::vector<uint8_t>& onBlack, const std::vector<uint8_t>& onWhite) {
    std::vector<uint8_t> out(onBlack.size());
    for (size_t i = 0; i + 3 < onBlack.size(); i += 4) {
        float through = 0.0f;
        for (int c = 0; c < 3; ++c)
            through += static_cast<float>(onWhite[i + c] - onBlack[i + c]) / 255.0f;
        float alpha = std::clamp(1.0f - through / 3.0f, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            float colour = alpha > 0.0f ? static_cast<float>(onBlack[i + c]) / alpha : 0.0f;
            out[i + c] = static_cast<uint8_t>(std::lround(std::clamp(colour, 0.0f, 255.0f)));
        }
        out[i + 3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
    }
    return out;
}

int RenderIcons(const fs::path& out, const std::string& model, const std::string& id) {
    zv::EngineOptions engineOptions;
    engineOptions.headless = false;
    engineOptions.dataDir = ScratchFolder("icons").string();
    zv::Engine engine(engineOptions);
    zv::WindowOptions windowOptions;
    windowOptions.width = ICON_CANVAS;
    windowOptions.height = ICON_CANVAS;
    windowOptions.hidden = true;
    windowOptions.vsync = false;
    windowOptions.samples = 0;
    std::unique_ptr<zv::Window> window = zv::Window::Open(windowOptions);
    if (!window)
        return 1;
    window->UpdateScreenSize();

    zv::Scene& scene = engine.scene();
    // The scene draws once it has a renderer.
    scene.GetSystem<zv::Renderer>();
    if (!zv::Resources::IsValidPath(model) || !zv::Resources::LoadTemplate(model)) {
        zv::Log::Error("showcase: no character model at \"", model, "\"");
        return 1;
    }
    zv::GameObject* figure = zv::Instantiate(model);
    if (!figure)
        return 1;
    // A portrait: the model stands still, turned a little to show its shape.
    for (zv::Rigidbody* body : figure->GetComponentsInChildren<zv::Rigidbody>(true))
        body->isKinematic = true;
    figure->transform().SetEulerAngles({0.0f, 25.0f, 0.0f});

    zv::GameObject* eye = scene.CreateGameObject("Main Camera");
    eye->tag = "MainCamera";
    eye->transform().SetEulerAngles({18.0f, 0.0f, 0.0f});
    zv::Camera* camera = eye->AddComponent<zv::Camera>();
    camera->fieldOfView = 30.0f;
    camera->clearToColor = true;
    zv::GameObject* sun = scene.CreateGameObject("Sun");
    sun->transform().SetEulerAngles({40.0f, -30.0f, 0.0f});
    sun->AddComponent<zv::Light>()->intensity = 0.85f;

    // One frame lets the model start; then it is framed and drawn twice.
    std::vector<uint8_t> onBlack;
    std::vector<uint8_t> onWhite;
    if (!DrawModel(engine, *camera, glm::vec3(0.0f), onBlack))
        return 1;
    zv::Box box;
    if (!zv::RendererBounds(*figure, box)) {
        zv::Log::Error("showcase: \"", model, "\" draws nothing");
        return 1;
    }
    zv::ViewMargins margin{0.04f, 0.04f, 0.04f, 0.04f};
    if (!zv::FrameBox(*camera, box, 1.0f, margin))
        return 1;
    if (!DrawModel(engine, *camera, glm::vec3(0.0f), onBlack) ||
        !DrawModel(engine, *camera, glm::vec3(1.0f), onWhite))
        return 1;
    std::vector<uint8_t> icon = Matte(onBlack, onWhite);

    for (int size : ICON_SIZES) {
        std::vector<uint8_t> scaled(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
        if (!stbir_resize_uint8_srgb(icon.data(), ICON_CANVAS, ICON_CANVAS, 0, scaled.data(), size, size, 0,
                                     4, 3, 0)) {
            zv::Log::Error("showcase: cannot scale the icon to ", size);
            return 1;
        }
        fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::path file = dir / (id + ".png");
        if (!stbi_write_png(file.c_str(), size, size, 4, scaled.data(), size * 4)) {
            zv::Log::Error("showcase: cannot write ", file.string());
            return 1;
        }
        zv::Log::Info("showcase: wrote ", file.string());
    }
    return 0;
}

// Plays like a newcomer: waits for the menu, taps its Play button, lets the
// level come in, and keeps the frame. Level 0 is a new player's (the first).
bool TakeShot(const fs::path& file, int width, int height, int level) {
    zv::EngineOptions engineOptions;
    engineOptions.headless = false;
    engineOptions.dataDir = ScratchFolder("shot").string();
    zv::Engine engine(engineOptions);
    if (level > 0) {
        // A player who has got this far: the record says so, as the game
        // itself would have saved it.
        game::UserData record;
        record.level = level;
        record.Save();
    }
    if (!game::BuildScene(engine, {}))
        return false;
    zv::WindowOptions windowOptions;
    windowOptions.width = width;
    windowOptions.height = height;
    windowOptions.hidden = true;
    windowOptions.vsync = false;
    std::unique_ptr<zv::Window> window = zv::Window::Open(windowOptions);
    if (!window)
        return false;
    zv::Renderer& renderer = engine.scene().GetSystem<zv::Renderer>();

    constexpr int MAX_FRAMES = 30 * 20;
    // After the tap: the menu's exit and the HUD's entry.
    constexpr int SETTLE_FRAMES = 45;
    int settle = -1;
    // The menu comes in with an animation: tap once it has stood a second,
    // and again each second while it is still there.
    int onMenu = 0;
    for (int frame = 0; frame < MAX_FRAMES && settle != 0; ++frame) {
        window->PollEvents(nullptr);
        window->UpdateScreenSize();
        game::UIManager* ui = game::UIManager::Instance();
        bool menu = ui && ui->currState == game::UISTATE::MAINMENU && ui->uiMainMenu &&
                    ui->uiMainMenu->play && ui->uiMainMenu->play->isActiveAndEnabled();
        onMenu = menu ? onMenu + 1 : 0;
        if (menu && onMenu % 30 == 0) {
            if (auto* button = ui->uiMainMenu->play->gameObject().GetComponent<zv::RectTransform>())
                zv::Input::Tap(button->GetWorldRect().center());
        }
        if (settle < 0 && ui && ui->currState == game::UISTATE::GAMEPLAY)
            settle = SETTLE_FRAMES;
        engine.Frame(1.0 / 30.0);
        if (settle > 0)
            --settle;
        window->Swap();
    }
    if (settle != 0) {
        zv::Log::Error("showcase: the game never reached play from its menu (", width, "x", height, ")");
        return false;
    }
    // The last frame was swapped away: draw it once more to read it.
    engine.scene().RunDraw();
    return renderer.WriteScreenshot(file.string());
}

int TakeScreenshots(const fs::path& out, const std::vector<std::string>& sizes) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        zv::Log::Error("showcase: cannot make ", out.string(), " (", ec.message(), ")");
        return 1;
    }
    if (sizes.empty()) {
        for (const Shot& shot : SHOTS) {
            if (!TakeShot(out / (std::string(shot.name) + ".png"), shot.width, shot.height, shot.level))
                return 1;
        }
        return 0;
    }
    for (const std::string& size : sizes) {
        int w = 0;
        int h = 0;
        char tail = 0;
        if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 8192 ||
            h > 8192) {
            zv::Log::Error("showcase: \"", size, "\" is not a size like 540x960");
            return 2;
        }
        if (!TakeShot(out / (size + ".png"), w, h, 0))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws Zorvane's icons and screenshots through its engine"};
    app.require_subcommand(1);
    std::string dir;
    std::string model = "Prefabs/MagnetableObject/SK001";
    std::string id = ZV_APP_ID;
    CLI::App* icons = app.add_subcommand("icons", "Render the icon set into DIR/<n>x<n>/apps/ID.png");
    icons->add_option("DIR", dir, "Folder of the icon theme's sizes")->required();
    icons->add_option("--model", model, "Template of the character to draw");
    icons->add_option("--id", id, "The application's id (the icon's file name)");
    std::vector<std::string> sizes;
    CLI::App* shots = app.add_subcommand("screenshots", "Take the store screenshots into DIR");
    shots->add_option("DIR", dir, "Folder for the PNG files")->required();
    shots->add_option("--size", sizes, "Instead, the first level at WxH, into DIR/WxH.png (repeatable)");
    CLI11_PARSE(app, argc, argv);
    if (icons->parsed())
        return RenderIcons(dir, model, id);
    return TakeScreenshots(dir, sizes);
}
