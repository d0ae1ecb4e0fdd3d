// SPDX-License-Identifier: MIT
// The first level's tutorial overlay: darkens the scene, points a hand at
// the first character and then at the first magnet, and walks the player
// through a fixed script of five texts. The state machine resets it on every
// entry to play on level 1; the game manager reports electromagnet touches.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Catalogue.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/screens/Screen.h"

namespace zv {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace zv

namespace game {

class UITutorial : public Screen {
public:
    static constexpr const char* TEXT_WELCOME = zv::N_("Welcome to Zorvane :)");
    static constexpr const char* TEXT_CHARACTER = zv::N_("This is your character");
    static constexpr const char* TEXT_MAGNET = zv::N_("This is magnet");
    static constexpr const char* TEXT_PRESS = zv::N_("Now, Press the magnet");
    static constexpr const char* TEXT_RELEASE = zv::N_("Don't Forget release it");
    static constexpr float STEP_SECONDS = 2.0f;
    static constexpr float RELEASE_HINT_SECONDS = 1.0f;

    zv::Ref<zv::RectTransform> element;
    glm::vec2 positionParentInsideTutorial{0.0f, 120.0f};
    zv::Ref<zv::GameObject> target;
    zv::Ref<zv::RectTransform> dimmer;
    zv::Ref<zv::Image> hand;
    zv::Ref<zv::Text> text_Tutorial;
    zv::Ref<zv::Button> nextStep;
    zv::Ref<zv::Image> raycast;
    bool ispress = false;
    bool lastPress = false;

    void OnEnable() override;
    void Update() override;

    void SetTutorial();
    void Tutorial();
    void LastTutorial();
    // The overlay position of `target` relative to the UI root's centre;
    // moves `element` there when `targeted`.
    glm::vec2 TargetItem(bool targeted);
    void SetTextTutorial(const std::string& text);

private:
    zv::Routine Script();
    zv::Routine ReleaseHint();
    static void SetActive(zv::Component* widget, bool value);
    bool attached_ = false;
};

}  // namespace game
