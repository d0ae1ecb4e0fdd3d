// SPDX-License-Identifier: MIT
#include "game/screens/UIGameplay.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Quarvel.h"
#include "game/data/SoundManager.h"
#include "game/magnets/Magnet.h"
#include "game/play/GameManager.h"
#include "game/screens/PushLink.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ShutdownLink.h"
#include "game/screens/UIManager.h"
#include "game/screens/UISection.h"

namespace game {

// Rounds to the nearest second with halves going up: 12.4 gives "12s" and 12.5 gives "13s". The
// cast to an integer drops the decimals that to_string would print for a float.
std::string UIGameplay::TimeText(float seconds) {
    return std::to_string(static_cast<long long>(std::floor(seconds + 0.5f))) + "s";
}

// Meant to run once per screen: a second call would add the listeners and the section widgets
// again, as only the PushLink is guarded against repeats.
void UIGameplay::Init() {
    if (pause)
        pause->AddListener([this] { Pause(); });
    if (retry)
        retry->AddListener([this] { Retry(); });
    if (shutdown)
        shutdown->AddListener([this] { Shutdown(); });
    zv::GameObject* place = sectionPlace ? sectionPlace.Get() : &gameObject();
    auto add = [&](const char* name) {
        std::string path = std::string(SECTION) + name;
        std::shared_ptr<zv::Template> prefab = zv::Resources::LoadTemplate(path);
        zv::GameObject* made = prefab ? zv::Instantiate(*prefab, &place->transform(), false) : nullptr;
        UISection* widget = made ? made->GetComponent<UISection>() : nullptr;
        // A widget that cannot be made is logged and left out, and the screen carries on with a
        // shorter bar; the next widget then takes its index and place.
        if (!widget) {
            Quarvel::LogError("No section widget at \"" + path + "\"");
            return;
        }
        // The bar is a row, centred on its place, in the order it is built.
        if (auto* rect = made->GetComponent<zv::RectTransform>()) {
            // Offsets are taken from the middle of the full row. If SECTION_COUNT were 5, indexes
            // 0 to 4 would sit at -2, -1, 0, 1 and 2 spacings.
            float index = static_cast<float>(section.size());
            rect->anchoredPosition = {(index - (SECTION_COUNT - 1) * 0.5f) * SECTION_SPACING, 0.0f};
        }
        section.push_back(widget);
    };
    // The last of the SECTION_COUNT places is kept for the gift widget, so it has to be added
    // after this loop.
    for (int i = 0; i < SECTION_COUNT - 1; ++i)
        add("UISection");
    add("UISectionGift");
    // What a push waits for; it makes its own parts.
    if (!GetComponent<PushLink>())
        gameObject().AddComponent<PushLink>();
}

void UIGameplay::Pause() {
    ButtonFeedback(SFX::ACCEPT);
    zv::Time::timeScale = 0.0f;
    if (UIManager* ui = UIManager::Instance())
        ui->UITransition(anim, "Exit", &gameObject(), UISTATE::PAUSE, UIManager::SCREEN_EXIT_SECONDS);
}

void UIGameplay::Retry() {
    ButtonFeedback(SFX::ACCEPT);
    if (UIManager* ui = UIManager::Instance())
        ui->FadeTransition(UISTATE::GAMEPLAY);
    // Arms the low-time warning again for the new attempt; UpdateTimer disarms it after one use.
    boolTimer = true;
}

void UIGameplay::Shutdown() {
    // Comes before the check below, so a refused press asks for the vibration as well.
    Vibrate(100);
    // Refuses a press while the look of the last one is still showing, and when no uses are left,
    // which keeps the count from dropping below zero.
    if (isShutDown || limitShutdown == 0)
        return;
    StartRoutine(ShutdownLook());
    // The link's waves go to what is on, so it hears of the press first.
    if (auto* link = GetComponent<ShutdownLink>())
        link->Pressed();
    if (GameManager* gm = GameManager::Instance()) {
        for (auto& magnet : gm->magnets) {
            // Only magnets whose pole is South are switched off; the others keep their state.
            if (magnet && magnet->MagneticPole == Pole::South)
                magnet->SetMagnetActive(false);
        }
    }
    --limitShutdown;
    SetShutdownText();
    // Spending the last use does not lose at once. It starts a delayed check, so a win can still
    // come in the meantime.
    if (limitShutdown == 0)
        CheckLose();
}

// isShutDown stays true for as long as the look lasts, and that is what blocks a further press.
// Entry 0 of the container is the pressed look and entry 1 the usual one.
zv::Routine UIGameplay::ShutdownLook() {
    isShutDown = true;
    ShowShutdownLook(0);
    co_await zv::WaitForSeconds{SHUTDOWN_LOOK_SECONDS};
    ShowShutdownLook(1);
    isShutDown = false;
}

// Shows the entry at the index and hides the rest; an index outside the list hides them all.
void UIGameplay::ShowShutdownLook(int index) {
    for (size_t i = 0; i < shutdownContainer.size(); ++i) {
        if (shutdownContainer[i])
            shutdownContainer[i]->SetActive(static_cast<int>(i) == index);
    }
}

void UIGameplay::SetShutdownText() {
    if (text_Shutdown)
        text_Shutdown->text = "X" + std::to_string(limitShutdown);
}

// Hands over the current attempt number by value, so the routine can later tell whether the screen
// was reset while it waited.
void UIGameplay::CheckLose() {
    StartRoutine(DelayedLoseCheck(attempt_));
}

zv::Routine UIGameplay::DelayedLoseCheck(uint64_t attempt) {
    co_await zv::WaitForSeconds{SHUTDOWN_LOSE_SECONDS};
    UIManager* ui = UIManager::Instance();
    // A retry in the meantime started a new attempt, which this check must not end.
    if (ui && !ui->isWin && attempt == attempt_)
        ui->SetUIState(UISTATE::LOSE);
}

void UIGameplay::ResetUIGameplay() {
    UIManager* ui = UIManager::Instance();
    if (pause)
        pause->interactable = true;
    if (text_Level && ui)
        text_Level->text = ui->LevelLabel();
    // Coming back from a pause continues the same attempt, so the uses left and any waiting lose
    // check are kept. This relies on currState still being PAUSE when the reset runs.
    if (!ui || ui->currState != UISTATE::PAUSE) {
        ShowShutdownLook(1);
        limitShutdown = SHUTDOWN_USES;
        isShutDown = false;
        SetShutdownText();
        // Cancels a lose check from the attempt before: one started with number 4 finds 5 here and
        // does nothing.
        ++attempt_;
    }
    // Level 1 has no visible timer, and SetText hides its text there too.
    if (timerGO && ui && ui->Level() != 1)
        timerGO->SetActive(true);
}

void UIGameplay::SetSection(int totalSection) {
    for (auto& widget : section) {
        if (!widget)
            continue;
        widget->PlaySection("Normal");
        if (widget->fill)
            widget->fill->SetActive(false);
        widget->PlayPanelAnim("Spawn");
    }
    for (int i = 0; i < totalSection && i < static_cast<int>(section.size()); ++i) {
        if (section[static_cast<size_t>(i)])
            section[static_cast<size_t>(i)]->PlaySection("Normal");
    }
    // The widgets play "Spawn" above, and this routine later moves each on to "Normal", one after
    // another.
    StartRoutine(FillRoutine());
}

zv::Routine UIGameplay::FillRoutine() {
    co_await zv::WaitForSeconds{SECTION_FILL_DELAY};
    for (size_t i = 0; i < section.size(); ++i) {
        if (section[i])
            section[i]->PlayPanelAnim("Normal");
        // Waits even after an empty entry, so widget i always starts i steps after the initial
        // delay.
        co_await zv::WaitForSeconds{SECTION_FILL_STEP};
    }
}

// Sections are counted from 1 here, so 1 means section[0]. Zero, negative numbers and numbers past
// the bar are ignored.
void UIGameplay::UpdateSection(int currentSection) {
    if (currentSection <= 0 || currentSection > static_cast<int>(section.size()))
        return;
    if (auto& widget = section[static_cast<size_t>(currentSection - 1)])
        widget->PlaySection("Go");
}

void UIGameplay::UpdateTimer() {
    timer -= zv::Time::deltaTime;
    SetText();
    UIManager* ui = UIManager::Instance();
    if (timer <= 0.0f) {
        // The flag is set before LoseGame is called, so AttemptDecided already reports a decided
        // attempt by then.
        if (ui)
            ui->isLose = true;
        if (GameManager* gm = GameManager::Instance())
            gm->startTimer = false;
        if (ui)
            ui->LoseGame(false);
    }
    // boolTimer lets the warning animation and sound start once per arming, although the time
    // stays under the limit on later frames.
    if (timer <= WARNING_SECONDS && boolTimer) {
        boolTimer = false;
        if (timer_anim)
            timer_anim->Play("AlmostOver");
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlayTimer();
    }
}

// Reloads the time from the manager, or 0 without one, and arms the warning again. "Idle" replaces
// a warning animation left from before, but only if the timer is visible.
void UIGameplay::ResetTimer() {
    boolTimer = true;
    UIManager* ui = UIManager::Instance();
    timer = ui ? ui->timer : 0.0f;
    SetText();
    if (timerGO && timerGO->activeInHierarchy() && timer_anim)
        timer_anim->Play("Idle");
}

void UIGameplay::SetText() {
    if (!text_Time)
        return;
    text_Time->text = TimeText(timer);
    UIManager* ui = UIManager::Instance();
    // The text is hidden on level 1 alone; without a manager it is shown.
    text_Time->gameObject().SetActive(!ui || ui->Level() != 1);
}

// Uses the same rounding as the running timer, so both show the same number for the same time. The
// sentence is translated first and the time filled in after, so a translation has to keep the {}
// mark.
std::string UIGameplay::SetTextInResult() const {
    return zv::Format(zv::Tr("Time Left: {}"), {TimeText(timer)});
}

ZV_REGISTER_TYPE(UIGameplay) {
    type.Field("pause", &UIGameplay::pause)
        .Field("retry", &UIGameplay::retry)
        .Field("shutdown", &UIGameplay::shutdown)
        .Field("text_Level", &UIGameplay::text_Level)
        .Field("text_Shutdown", &UIGameplay::text_Shutdown)
        .Field("text_Time", &UIGameplay::text_Time)
        .Field("timerGO", &UIGameplay::timerGO)
        .Field("sectionPlace", &UIGameplay::sectionPlace)
        .Field("anim", &UIGameplay::anim)
        .Field("timer_anim", &UIGameplay::timer_anim)
        .Field("shutdownContainer", &UIGameplay::shutdownContainer)
        .Operation("ResetTimer", &UIGameplay::ResetTimer)
        .Operation("Pause", &UIGameplay::Pause)
        .Operation("Retry", &UIGameplay::Retry)
        .Operation("Shutdown", &UIGameplay::Shutdown)
        .Operation("CheckLose", &UIGameplay::CheckLose)
        .Operation("UpdateSection", &UIGameplay::UpdateSection);
}

}  // namespace game
