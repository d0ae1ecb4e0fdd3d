// SPDX-License-Identifier: MIT
// The gameplay screen over the stage: the level label, the countdown with
// its low-time warning, the four-section bar towards the next mystery box,
// and the pause, retry and shutdown buttons. The shutdown switches every
// electromagnet off at once, twice per attempt; the second use ends the
// attempt two seconds later unless it has been won by then. The game manager
// steps the countdown every frame while it runs; running out of time loses
// the level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
class Text;
}  // namespace zv

namespace game {

class UISection;

class UIGameplay : public Screen {
public:
    zv::Ref<zv::Button> pause;
    zv::Ref<zv::Button> retry;
    zv::Ref<zv::Button> shutdown;
    zv::Ref<zv::Text> text_Level;
    zv::Ref<zv::Text> text_Shutdown;
    zv::Ref<zv::Text> text_Time;
    zv::Ref<zv::GameObject> timerGO;
    static constexpr const char* SECTION = "Prefabs/UI/";
    zv::Ref<zv::GameObject> sectionPlace;
    std::vector<zv::Ref<UISection>> section;
    zv::Ref<zv::Animator> anim;
    zv::Ref<zv::Animator> timer_anim;
    // The shutdown button's looks: [0] while a shutdown is under way, [1] when ready.
    std::vector<zv::Ref<zv::GameObject>> shutdownContainer;
    bool isShutDown = false;
    bool boolTimer = true;
    int limitShutdown = 2;
    float timer = 0.0f;

    // The warning fires at this many seconds left.
    static constexpr float WARNING_SECONDS = 10.0f;
    static constexpr int SHUTDOWN_USES = 2;
    static constexpr float SHUTDOWN_LOOK_SECONDS = 1.0f;
    static constexpr float SHUTDOWN_LOSE_SECONDS = 2.0f;
    static constexpr int SECTION_COUNT = 4;
    // Distance between the centres of neighbouring sections, reference units.
    static constexpr float SECTION_SPACING = 120.0f;
    static constexpr float SECTION_FILL_DELAY = 0.5f;
    static constexpr float SECTION_FILL_STEP = 0.2f;

    void Init() override;
    void Pause();
    void Retry();
    void Shutdown();
    void ResetUIGameplay();
    void SetSection(int totalSection);
    void UpdateSection(int currentSection);
    void UpdateTimer();
    void ResetTimer();
    void SetText();
    std::string SetTextInResult() const;
    void CheckLose();
    // "60s" for 59.6: whole seconds, halves rounded up.
    static std::string TimeText(float seconds);

    // Counts attempts (entries to play other than from pause), so a delayed
    // lose check knows whether its attempt is still the one being played.
    uint64_t attempt() const { return attempt_; }

private:
    zv::Routine ShutdownLook();
    zv::Routine DelayedLoseCheck(uint64_t attempt);
    zv::Routine FillRoutine();
    void ShowShutdownLook(int index);
    void SetShutdownText();

    uint64_t attempt_ = 0;
};

}  // namespace game
