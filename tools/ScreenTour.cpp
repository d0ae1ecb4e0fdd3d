// SPDX-License-Identifier: MIT
// zorvane-screens: walks the game through every screen in a window and
// writes a picture of each, for checking the interface's look at a given
// window size.
//
//   zorvane-screens DIR [--width W] [--height H]
//
// writes DIR/<nn>-<screen>.png. Needs a display (run under xvfb-run).
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <CLI/CLI.hpp>

#include "engine/app/Engine.h"
#include "engine/app/Window.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopAds.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/video/DesktopVideoSource.h"
#include "game/GameSetup.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/play/GameManager.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIShop.h"
#include "game/rewards/UISkinButton.h"
#include "game/rewards/UIWin.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILose.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"
#include "game/screens/UITutorial.h"

namespace fs = std::filesystem;

namespace {

class Tour {
public:
    Tour(zv::Engine& engine, zv::Window& window, fs::path out)
        : engine_(engine), window_(window), out_(out) {}

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            window_.PollEvents(&engine_);
            engine_.Frame(1.0 / 30.0);
            window_.Swap();
        }
    }

    bool Shot(const std::string& name) {
        window_.PollEvents(&engine_);
        engine_.Frame(1.0 / 30.0);
        std::vector<uint8_t> rgba;
        int w = 0;
        int h = 0;
        bool ok = engine_.scene().GetSystem<zv::Renderer>().ReadFrame(rgba, w, h);
        window_.Swap();
        if (!ok)
            return false;
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++count_);
        fs::path file = out_ / (prefix + name + ".png");
        if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4))
            return false;
        zv::Log::Info("screens: wrote ", file.string());
        return true;
    }

    bool Until(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            Run(1);
        return done();
    }

    // Frames for this many seconds of the wall clock (the desktop advert
    // counts down in real time).
    void RunFor(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
            Run(1);
    }

    // A won level as the game reaches it: the gameplay screen leaves and the
    // win (or, on every fourth win, the reward) screen arrives.
    bool Win(game::UIManager& ui) {
        ui.EndGame();
        return Until([&ui] { return ui.currState == game::UISTATE::WIN; }, 200);
    }

    zv::DesktopAdPanel* Advert() {
        auto panels = engine_.scene().FindObjectsOfType<zv::DesktopAdPanel>();
        return panels.empty() ? nullptr : panels.front();
    }

private:
    zv::Engine& engine_;
    zv::Window& window_;
    fs::path out_;
    int count_ = 0;
};

int Walk(const fs::path& out, int width, int height, const fs::path& saves) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        zv::Log::Error("screens: cannot make ", out.string(), " (", ec.message(), ")");
        return 1;
    }
    zv::EngineOptions engineOptions;
    engineOptions.headless = false;
    engineOptions.dataDir = saves.string();
    zv::Engine engine(engineOptions);
    zv::WindowOptions windowOptions;
    windowOptions.width = width;
    windowOptions.height = height;
    windowOptions.vsync = false;
    std::unique_ptr<zv::Window> window = zv::Window::Open(windowOptions);
    if (!window)
        return 1;
    window->UpdateScreenSize();
    engine.scene().GetSystem<zv::Renderer>();
    if (!game::BuildScene(engine, {}))
        return 1;

    using game::UISTATE;
    Tour tour(engine, *window, out);
    tour.Run(4);
    tour.Shot("loading");
    game::UIManager* ui = game::UIManager::Instance();
    if (!ui || !tour.Until([ui] { return ui->currState == UISTATE::MAINMENU; }))
        return 1;
    tour.Run(30);
    tour.Shot("menu");
    ui->SetUIState(UISTATE::SETTING);
    tour.Run(15);
    tour.Shot("settings");
    ui->SetUIState(UISTATE::LEAVECONFIRM);
    tour.Run(15);
    tour.Shot("leave");
    ui->SetUIState(UISTATE::MAINMENU);
    ui->uiMainMenu->Skin();
    tour.Run(40);
    tour.Shot("shop");
    ui->uiShop->Back();
    tour.Run(40);
    ui->uiMainMenu->Play();
    tour.Run(40);
    tour.Shot("tutorial");
    ui->uiTutorial->Tutorial();
    tour.Run(20);
    tour.Shot("tutorial-character");
    tour.Run(60);
    tour.Shot("tutorial-magnet");
    ui->SetLevel(3);
    ui->FadeTransition(UISTATE::GAMEPLAY);
    tour.Run(10);
    tour.Shot("fade");
    tour.Until([ui] { return !ui->isFading(); });
    tour.Run(30);
    tour.Shot("gameplay");
    ui->uiGameplay->Pause();
    tour.Run(30);
    tour.Shot("pause");
    ui->SetUIState(UISTATE::GAMEPLAY);
    zv::Time::timeScale = 1.0f;
    tour.Run(10);
    // The desktop advert loads its rewarded video after a second.
    tour.RunFor(1.5);
    ui->attempt.SetCoins(30);
    tour.Win(*ui);
    // The panel landing, then settled with its coins counted.
    tour.Run(5);
    tour.Shot("win-arrive");
    tour.Run(25);
    tour.Shot("win");
    auto settled = [ui] { return ui->currState == UISTATE::GAMEPLAY && !ui->isFading(); };
    // The double bonus: the advert, closed early, pays the plain claim.
    ui->uiWin->claim2X->Click();
    tour.Run(10);
    tour.Shot("advert");
    if (zv::DesktopAdPanel* advert = tour.Advert())
        advert->Close();
    tour.Run(14);
    tour.Shot("win-coins");
    tour.Until(settled);
    tour.RunFor(1.5);
    ui->attempt.SetCoins(20);
    ui->SetGiftCounter(3);
    tour.Win(*ui);
    tour.Run(30);
    tour.Shot("reward");
    // The box for an advert watched to its end.
    ui->uiReward->claimAds->Click();
    tour.Until([&tour] { return tour.Advert() == nullptr; }, 100000);
    tour.Run(12);
    tour.Shot("reward-open");
    tour.Run(14);
    tour.Shot("reward-coins");
    tour.Run(20);
    tour.Shot("reward-fly");
    tour.Until(settled);
    tour.Run(10);
    ui->SetUIState(UISTATE::GAMEPLAY);
    tour.Run(10);
    ui->isLose = true;
    ui->LoseGame(false);
    tour.Run(40);
    tour.Shot("lose");
    // Between levels: the plain retry is the first way out of a result
    // screen without a rewarded video; the third shows the interstitial.
    ui->uiLose->retryAfterAds->Click();
    tour.Until(settled);
    for (int leave = 2; leave <= 3; ++leave) {
        tour.RunFor(1.5);
        ui->attempt.SetCoins(0);
        tour.Win(*ui);
        tour.Run(30);
        ui->uiWin->next->Click();
        tour.Until([ui] { return ui->isFading(); });
    }
    tour.Run(15);
    tour.Shot("interstitial");
    if (zv::DesktopAdPanel* advert = tour.Advert())
        advert->Close();
    tour.Until(settled);
    // A purchase in the shop, and the stage's characters wearing it.
    ui->SetCoins(1200);
    ui->SetUIState(UISTATE::MAINMENU);
    tour.Run(20);
    ui->uiMainMenu->Skin();
    tour.Run(40);
    for (auto& cell : ui->uiShop->uiSkinButton) {
        if (cell && cell->id == "SK018") {
            ui->uiShop->ShowPage(1);
            cell->ButtonSkin();
        }
    }
    tour.Run(10);
    tour.Shot("shop-select");
    ui->uiShop->unlock->Click();
    tour.Run(10);
    tour.Shot("shop-bought");
    ui->uiShop->back->Click();
    tour.Run(40);
    ui->uiMainMenu->Play();
    tour.Run(40);
    tour.Shot("worn");

    // A bomb loss on stage 3: the strong electromagnet drags the bomb into
    // the finish. The explosion before the lose screen, then the screen.
    ui->SetLevel(3);
    ui->FadeTransition(UISTATE::GAMEPLAY);
    tour.Until(settled);
    tour.Run(10);
    auto electros = engine.scene().FindObjectsOfType<game::ElectroMagnet>();
    zv::Camera* camera = zv::Camera::main();
    if (!electros.empty() && camera) {
        glm::vec3 p =
            camera->WorldToScreenPoint(electros.front()->transform().position() + glm::vec3(0, 0.75f, 0));
        zv::Input::Tap({p.x, p.y});
    }
    if (!tour.Until([ui] { return ui->isLose; }, 300))
        zv::Log::Warning("screens: the bomb never reached the finish");
    // Frames of 1/30 s from the frame the bomb arrived.
    tour.Run(1);
    tour.Shot("bomb-2");
    tour.Run(2);
    tour.Shot("bomb-5");
    tour.Run(2);
    tour.Shot("bomb-8");
    tour.Run(7);
    tour.Shot("bomb-16");
    tour.Run(40);
    tour.Shot("lose-bomb");

    // The second win screen of the run: its coin holder has flown once.
    zv::Button* retry = ui->uiLose->retryAfterAds->gameObject().activeInHierarchy()
                            ? ui->uiLose->retryAfterAds.Get()
                            : ui->uiLose->noThanks.Get();
    retry->Click();
    tour.Until(settled);
    ui->attempt.SetCoins(20);
    ui->SetGiftCounter(1);
    tour.Win(*ui);
    tour.Run(30);
    tour.Shot("win-again");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws every screen of Zorvane into PNG files"};
    std::string dir;
    int width = 540;
    int height = 960;
    app.add_option("DIR", dir, "Folder for the PNG files")->required();
    app.add_option("--width", width, "Window width")->check(CLI::PositiveNumber);
    app.add_option("--height", height, "Window height")->check(CLI::PositiveNumber);
    std::string language;
    app.add_option("--lang", language,
                   "Show the texts in LANG (default from LANGUAGE, LC_ALL, LC_MESSAGES or LANG)")
        ->type_name("LANG");
    CLI11_PARSE(app, argc, argv);
    zv::Catalogue::Choose(zv::Paths::LocaleFolder(), zv::Catalogue::Languages(language, std::getenv));
    // The tour's saves are its own, in a scratch folder removed afterwards.
    std::error_code ignored;
    fs::path temp = fs::temp_directory_path(ignored);
    if (ignored)
        temp = "/tmp";
    fs::path saves = temp / ("zorvane-screens-" + std::to_string(getpid()));
    // The menu's video panel as the game has it.
    zv::VideoSource::Set(std::make_unique<zv::DesktopVideoSource>());
    int result = Walk(dir, width, height, saves);
    fs::remove_all(saves, ignored);
    return result;
}
