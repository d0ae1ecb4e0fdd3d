/*
 * Counts down the time left in an attempt and shows it as whole seconds. ResetTimer loads the
 * starting time from the UI manager and re-arms the low-time warning. It has to run before
 * UpdateTimer starts stepping, because the timer begins at 0 and the first step would lose the
 * level at once. Each step subtracts the frame time, redraws the label, then tests for the loss
 * and for the warning.
 */
#include "game/play/UIGameplay.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/data/SoundManager.h"
#include "game/play/GameManager.h"
#include "game/screens/UIManager.h"

namespace game {

std::string UIGameplay::TimeText(float seconds) {
    return std::to_string(static_cast<long long>(std::floor(seconds + 0.5f))) + "s";
}

void UIGameplay::UpdateTimer() {
    timer -= zv::Time::deltaTime;
    SetText();
    UIManager* ui = UIManager::Instance();
    if (timer <= 0.0f) {
        if (ui)
            ui->isLose = true;
        if (GameManager* gm = GameManager::Instance())
            gm->startTimer = false;
        if (ui)
            ui->LoseGame(false);
    }
    if (timer <= WARNING_SECONDS && boolTimer) {
        // Cleared on the first step at or below 10 seconds, so the warning plays once until
        // ResetTimer sets it again.
        boolTimer = false;
        if (timer_anim)
            timer_anim->Play("AlmostOver");
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlayTimer();
    }
}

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
    text_Time->gameObject().SetActive(!ui || ui->Level() != 1);
}

std::string UIGameplay::SetTextInResult() const {
    return "Time Left: " + TimeText(timer);
}

ZV_REGISTER_TYPE(UIGameplay) {
    type.Field("text_Time", &UIGameplay::text_Time)
        .Field("timerGO", &UIGameplay::timerGO)
        .Field("timer_anim", &UIGameplay::timer_anim)
        .Operation("ResetTimer", &UIGameplay::ResetTimer);
}

}  // namespace game
