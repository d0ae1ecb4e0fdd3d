// SPDX-License-Identifier: MIT
// The dimming overlays (tutorial, pause, settings) drawn over the real
// course in a real GL context: wherever the course's portal shows through
// an overlay, it is dimmed exactly as the overlay's dim layer blends over
// it, like everything else of the course. Under Xvfb with Mesa's software
// renderer these run everywhere; without any display they skip.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/play/Portal.h"
#include "game/play/PortalShow.h"
#include "tests/game/screens/ScreenTest.h"
#include "tests/support/HiddenWindow.h"

namespace zvtest {
namespace {

using game::UISTATE;

class OverlayPixelsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window = zvtest::OpenHiddenWindow(270, 480);
        if (!window)
            GTEST_SKIP() << zvtest::NO_GL_DISPLAY;
        window->UpdateScreenSize();
        renderer = &scene().GetSystem<zv::Renderer>();
    }
    void TearDown() override {
        renderer = nullptr;
        // The engine's GPU copies go with the context; the scene goes first.
        engine.reset();
        window.reset();
        ScreenTest::TearDown();
    }

    std::vector<uint8_t> Frame() {
        Step();
        std::vector<uint8_t> rgba;
        int w = 0;
        int h = 0;
        EXPECT_TRUE(renderer->ReadFrame(rgba, w, h));
        return rgba;
    }

    std::vector<zv::GameObject*> Portals() {
        std::vector<zv::GameObject*> out;
        for (game::Portal* p : Environment()->GetComponentsInChildren<game::Portal>())
            out.push_back(&p->gameObject());
        return out;
    }
    static void Show(const std::vector<zv::GameObject*>& objects, bool value) {
        for (zv::GameObject* o : objects)
            o->SetActive(value);
    }

    // Compares the frames with and without the overlay's dim layer, each
    // with and without the portal.
    void ExpectThePortalDimmedAsTheCourse(zv::Image& dim) {
        const std::vector<zv::GameObject*> portals = Portals();
        ASSERT_FALSE(portals.empty()) << "the stage has a portal";
        ASSERT_TRUE(dim.isActiveAndEnabled());
        const glm::vec4 d = dim.drawColor();
        ASSERT_GT(d.w, 0.1f) << "the overlay dims";
        // Only the course and the dim layer: the widgets drawn over the dim
        // would blend their edges over the portal too.
        std::vector<zv::Graphic*> others;
        for (zv::Graphic* g : scene().FindObjectsOfType<zv::Graphic>()) {
            if (g != &dim && g->enabled()) {
                g->SetEnabled(false);
                others.push_back(g);
            }
        }
        // The portal's membrane and motes held still: the four frames must
        // differ only by the dim layer and the portal's presence.
        std::vector<game::PortalShow*> shows = Environment()->GetComponentsInChildren<game::PortalShow>();
        for (game::PortalShow* s : shows)
            s->SetEnabled(false);
        std::vector<uint8_t> dimmed = Frame();
        Show(portals, false);
        std::vector<uint8_t> dimmedWithout = Frame();
        dim.SetEnabled(false);
        std::vector<uint8_t> plainWithout = Frame();
        Show(portals, true);
        std::vector<uint8_t> plain = Frame();
        dim.SetEnabled(true);
        for (zv::Graphic* g : others)
            g->SetEnabled(true);
        for (game::PortalShow* s : shows)
            s->SetEnabled(true);
        ASSERT_EQ(dimmed.size(), plain.size());
        int portalPixels = 0;
        int wrong = 0;
        std::string first;
        for (size_t i = 0; i + 3 < plain.size(); i += 4) {
            auto differs = [i](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
                return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >
                       24;
            };
            // A pixel of the portal.
            if (!differs(plain, plainWithout) || !differs(dimmed, dimmedWithout))
                continue;
            ++portalPixels;
            for (int c = 0; c < 3; ++c) {
                float expected = static_cast<float>(plain[i + c]) * (1.0f - d.w) + d[c] * 255.0f * d.w;
                if (std::abs(static_cast<float>(dimmed[i + c]) - expected) > 6.0f) {
                    ++wrong;
                    if (first.empty()) {
                        first = "pixel " + std::to_string(i / 4) + " channel " + std::to_string(c) + ": " +
                                std::to_string(dimmed[i + c]) + " instead of " +
                                std::to_string(static_cast<int>(expected));
                    }
                    break;
                }
            }
        }
        EXPECT_GT(portalPixels, 200) << "the portal shows through the overlay";
        EXPECT_EQ(wrong, 0) << "of " << portalPixels << " portal pixels, first " << first;
    }

    static zv::Image* DimOf(zv::GameObject* screen) {
        zv::Transform* dim = screen ? screen->transform().Find("Dim") : nullptr;
        return dim ? dim->gameObject().GetComponent<zv::Image>() : nullptr;
    }

    std::unique_ptr<zv::Window> window;
    zv::Renderer* renderer = nullptr;
};

TEST_F(OverlayPixelsTest, ThePauseAndSettingsScreensDimThePortalWithTheCourse) {
    WaitForMenu();
    ASSERT_TRUE(TapButton(ui->uiMainMenu->settings.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::SETTING);
    {
        SCOPED_TRACE("settings over the menu");
        zv::Image* dim = DimOf(ui->UISetting.Get());
        ASSERT_NE(dim, nullptr);
        ExpectThePortalDimmedAsTheCourse(*dim);
    }
    ASSERT_TRUE(TapButton(ui->uiSetting->confirm.Get()));
    WaitUntilSettled();
    EnterGameplay();
    PlayLevel(3);
    ASSERT_TRUE(TapButton(ui->uiGameplay->pause.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::PAUSE);
    SCOPED_TRACE("pause over level 3");
    zv::Image* dim = DimOf(ui->UIPause.Get());
    ASSERT_NE(dim, nullptr);
    ExpectThePortalDimmedAsTheCourse(*dim);
}

TEST_F(OverlayPixelsTest, TheTutorialsDimmerDimsThePortalWithTheCourse) {
    WaitForMenu();
    EnterGameplay();
    ASSERT_EQ(ui->Level(), 1);
    ASSERT_TRUE(ui->UITutorial->activeSelf());
    zv::Image* dim =
        ui->uiTutorial->dimmer ? ui->uiTutorial->dimmer->gameObject().GetComponent<zv::Image>() : nullptr;
    ASSERT_NE(dim, nullptr);
    ExpectThePortalDimmedAsTheCourse(*dim);
}

}  // namespace
}  // namespace zvtest
