// SPDX-License-Identifier: MIT
#include "game/screens/UITutorial.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/magnets/Magnet.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"
#include "game/screens/UIManager.h"

namespace game {

// Runs the tutorial overlay as a timed script. SetTutorial arms it; the first new touch seen by
// Update, or a press of nextStep, starts Script, which moves the marker to a character and then to
// a magnet while the text changes. LastTutorial handles the end: its first call starts the release
// hint, and a later one hides the hand and the dimmer. The flags ispress and lastPress carry this
// progress between calls.
void UITutorial::SetActive(zv::Component* widget, bool value) {
    if (widget)
        widget->gameObject().SetActive(value);
}

void UITutorial::OnEnable() {
    // Enabling can happen many times, but the listener must be added once, or one press would
    // start several scripts. With no button set, attached_ stays false and the next enable tries
    // again.
    if (attached_ || !nextStep)
        return;
    attached_ = true;
    nextStep->AddListener([this] { Tutorial(); });
}

void UITutorial::Update() {
    if (ispress)
        return;
    for (const zv::Touch& touch : zv::Input::touches()) {
        if (touch.phase == zv::TouchPhase::BEGAN) {
            // Set before the script starts, so further touches do not start another from here
            // until SetTutorial clears it.
            ispress = true;
            StartRoutine(Script());
            return;
        }
    }
}

void UITutorial::SetTutorial() {
    ispress = false;
    SetActive(dimmer.Get(), true);
    SetActive(hand.Get(), false);
    SetTextTutorial(TEXT_WELCOME);
}

void UITutorial::Tutorial() {
    StartRoutine(Script());
}

void UITutorial::LastTutorial() {
    if (!lastPress) {
        lastPress = true;
        StartRoutine(ReleaseHint());
        return;
    }
    SetActive(hand.Get(), false);
    SetActive(dimmer.Get(), false);
}

zv::Routine UITutorial::Script() {
    GameManager* gm = GameManager::Instance();
    SetActive(hand.Get(), true);
    SetActive(nextStep.Get(), false);
    SetActive(raycast.Get(), true);
    // With no character to point at, target is null: TargetItem then leaves the marker where it
    // is, and the texts still advance.
    target = gm && !gm->kibbos.empty() && gm->kibbos.front() ? &gm->kibbos.front()->gameObject() : nullptr;
    TargetItem(true);
    SetTextTutorial(TEXT_CHARACTER);
    co_await zv::WaitForSeconds{STEP_SECONDS};

    // The first magnet of the player's electromagnets: the list also holds
    // the characters' own magnets, and the hand must not point at the
    // character a second time.
    gm = GameManager::Instance();
    // Cleared so that the search below cannot keep the character as its result.
    target = nullptr;
    if (gm) {
        for (auto& magnet : gm->magnets) {
            // Takes the first South magnet, or the first magnet of all if none is South. With a
            // list of other, South, South, the first entry is taken provisionally, the second
            // replaces it and the loop stops.
            if (magnet && (magnet->MagneticPole == Pole::South || !target))
                target = &magnet->gameObject();
            if (magnet && magnet->MagneticPole == Pole::South)
                break;
        }
    }
    TargetItem(true);
    SetActive(dimmer.Get(), true);
    if (dimmer)
        dimmer->anchoredPosition = positionParentInsideTutorial;
    SetTextTutorial(TEXT_MAGNET);
    co_await zv::WaitForSeconds{STEP_SECONDS};

    // The raycast image has been active through both waits, 4 seconds in all, and goes off just
    // before the text asks for a press.
    SetActive(raycast.Get(), false);
    SetTextTutorial(TEXT_PRESS);
}

zv::Routine UITutorial::ReleaseHint() {
    co_await zv::WaitForSeconds{RELEASE_HINT_SECONDS};
    SetTextTutorial(TEXT_RELEASE);
}

glm::vec2 UITutorial::TargetItem(bool targeted) {
    zv::Camera* camera = zv::Camera::main();
    UIManager* ui = UIManager::Instance();
    // A zero result is also what a target at the exact centre gives, so it does not by itself mean
    // failure.
    if (!target || !camera || !ui || !ui->canvasRT)
        return glm::vec2(0.0f);
    glm::vec3 viewport = camera->WorldToViewportPoint(target->transform().position());
    glm::vec2 size = ui->canvasRT->rect().size();
    // Viewport coordinates run from 0 to 1 from the bottom left, while the result counts from the
    // centre. On a 1080 by 1920 canvas, viewport (0.75, 0.5) gives 810 - 540 = 270 and 960 - 960 =
    // 0.
    glm::vec2 position{viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f};
    if (targeted && element)
        element->anchoredPosition = position;
    return position;
}

void UITutorial::SetTextTutorial(const std::string& text) {
    if (text_Tutorial)
        text_Tutorial->text = text;
}

ZV_REGISTER_TYPE(UITutorial) {
    type.Field("element", &UITutorial::element)
        .Field("positionParentInsideTutorial", &UITutorial::positionParentInsideTutorial)
        .Field("dimmer", &UITutorial::dimmer)
        .Field("hand", &UITutorial::hand)
        .Field("text_Tutorial", &UITutorial::text_Tutorial)
        .Field("nextStep", &UITutorial::nextStep)
        .Field("raycast", &UITutorial::raycast)
        .Operation("SetTutorial", &UITutorial::SetTutorial)
        .Operation("Tutorial", &UITutorial::Tutorial)
        .Operation("LastTutorial", &UITutorial::LastTutorial);
}

}  // namespace game
