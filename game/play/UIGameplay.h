// The gameplay screen's countdown: the attempt's remaining time, its label
// and the low-time warning. The game manager steps it every frame while the
// timer runs; running out of time loses the level. (The screen's buttons and
// progress bar come with the rest of the screen.)
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Text;
class Animator;
}  // namespace zv

namespace game {

class UIGameplay : public zv::Component {
public:
    zv::Ref<zv::Text> text_Time;
    zv::Ref<zv::GameObject> timerGO;
    zv::Ref<zv::Animator> timer_anim;
    bool boolTimer = true;
    float timer = 0.0f;

    // The warning fires at this many seconds left.
    static constexpr float WARNING_SECONDS = 10.0f;

    void UpdateTimer();
    void ResetTimer();
    void SetText();
    std::string SetTextInResult() const;
    // "60s" for 59.6: whole seconds, halves rounded up.
    static std::string TimeText(float seconds);
};

}  // namespace game
