// SPDX-License-Identifier: MIT
#include "game/play/Finish.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/resources/TypeRegistry.h"
#include "game/play/Attempt.h"
#include "game/play/AttemptEvents.h"
#include "game/play/BodyTag.h"
#include "game/play/Feedback.h"

namespace game {

// Sorts what enters the zone by tag, character or bomb, and reports it to the current attempt
// through AttemptEvents. The marker reached through BodyTag carries isFinish, which both branches
// set, so a later entry with the same marker returns early. Without a current AttemptEvents the
// vibration, sound and effect still play, but nothing is counted.
void Finish::OnTriggerEnter(zv::Collider& other) {
    zv::GameObject& object = other.gameObject();
    bool character = object.CompareTag("MagnetableObject");
    bool bomb = object.CompareTag("Danger");
    if (!character && !bomb)
        return;
    BodyTag* tag = object.GetComponent<BodyTag>();
    if (!tag || !tag->ro) {
        zv::Log::Error("Finish: \"", object.name, "\" is tagged ", object.tag,
                       " but has no BodyTag with a marker");
        return;
    }
    RootObject& ro = *tag->ro;
    if (ro.isFinish)
        return;
    glm::vec3 effectAt = transform().position() + glm::vec3(0.0f, EFFECT_HEIGHT, 0.0f);
    const AttemptEvents* events = AttemptEvents::Current();
    Attempt* attempt = events ? &events->attempt() : nullptr;
    Vibrate(500);
    if (character) {
        SpawnEffect("CompleteSection", effectAt);
        PlaySound(SFX::COMPLETESECTION);
        if (attempt) {
            // Counted before the comparison: with kibboLength 3, the third arrival brings the
            // counter to 3 and reports the last character. The test is for equality, so a count
            // beyond the length reports nothing.
            ++attempt->kibboWinCounter;
            if (attempt->kibboWinCounter == attempt->kibboLength)
                events->LastCharacterArrived();
        }
        ro.isFinish = true;
    } else {
        // Once the last character is home the win stands: a bomb arriving
        // during the win delay only explodes.
        if (attempt && !attempt->isWin) {
            attempt->isLose = true;
            events->BombReachedFinish();
        }
        ro.isFinish = true;
        PlaySound(SFX::EXPLODE);
        SpawnEffect("TallExplosionFire", effectAt);
    }
}

ZV_REGISTER_TYPE(Finish) {}

}  // namespace game
