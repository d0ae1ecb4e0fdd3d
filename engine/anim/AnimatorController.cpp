// SPDX-License-Identifier: MIT
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

namespace {
// Checks and orders a controller's data for playback, finds states by name, and registers the
// asset types so their fields and enum values can be reached by name. Animator::Play calls Prepare
// before FindState, and the code that poses objects then indexes key values unchecked, relying on
// ValueSizeFits having rejected the wrong counts. Prepare does its work once per controller, so
// states changed afterwards are neither checked nor sorted again.
bool ValueSizeFits(TrackProperty property, size_t n) {
    switch (property) {
        case TrackProperty::ANCHORED_POSITION:
            return n == 2;
        case TrackProperty::LOCAL_POSITION:
            return n >= 1 && n <= 3;
        case TrackProperty::SCALE:
        case TrackProperty::ROTATION:
            return n == 1 || n == 3;
        case TrackProperty::COLOR:
            return n == 3 || n == 4;
        case TrackProperty::ALPHA:
        case TrackProperty::ACTIVE:
            return n == 1;
    }
    return false;
}
}  // namespace

// The first of several states with the same name wins. The pointer leads into states, so it is
// valid only while the controller lives and that list is not resized or reassigned.
const AnimatorState* AnimatorController::FindState(const std::string& name) const {
    for (auto& state : states) {
        if (state.name == name)
            return &state;
    }
    return nullptr;
}

void AnimatorController::Prepare() {
    if (prepared_)
        return;
    // Animators can share one controller; the flag makes later Play() calls return at once and
    // keeps faults from being logged again.
    prepared_ = true;
    for (auto& state : states) {
        // Written as a negated comparison so that NaN is caught too; duration < 0 would let it
        // through.
        if (!(state.duration >= 0.0f)) {
            Log::Error("AnimatorController ", path, ": state \"", state.name,
                       "\" has a negative duration; using 0");
            state.duration = 0.0f;
        }
        for (auto& track : state.tracks) {
            // Taken before erasing to report the difference: 5 keys of which 3 fit log 2 dropped.
            // A track may end up with no keys, and ApplyPose skips it.
            size_t before = track.keys.size();
            std::erase_if(track.keys,
                          [&](const Keyframe& k) { return !ValueSizeFits(track.property, k.value.size()); });
            if (track.keys.size() != before) {
                Log::Error("AnimatorController ", path, ": state \"", state.name, "\", track \"", track.path,
                           "\": dropped ", before - track.keys.size(),
                           " key(s) with the wrong number of values");
            }
            // Evaluate searches forward and needs ascending times. The stable sort keeps keys with
            // equal times in their written order, so the last one written is the value jumped to.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        }
        // FireEvents walks this list front to back, so sorting gives time order, and events at the
        // same time fire in the order they were written.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
}

ZV_REGISTER_TYPE(Keyframe) {
    // The strings are the spellings used in asset data, such as "OUT_QUAD", so renaming one breaks
    // assets that use it. A new Ease value needs its own entry to be usable by name.
    TypeRegistry::Get().RegisterEnum<Ease>({{"LINEAR", Ease::LINEAR},
                                            {"CONSTANT", Ease::CONSTANT},
                                            {"IN_QUAD", Ease::IN_QUAD},
                                            {"OUT_QUAD", Ease::OUT_QUAD},
                                            {"IN_OUT_QUAD", Ease::IN_OUT_QUAD},
                                            {"IN_CUBIC", Ease::IN_CUBIC},
                                            {"OUT_CUBIC", Ease::OUT_CUBIC},
                                            {"IN_OUT_CUBIC", Ease::IN_OUT_CUBIC},
                                            {"IN_SINE", Ease::IN_SINE},
                                            {"OUT_SINE", Ease::OUT_SINE},
                                            {"IN_OUT_SINE", Ease::IN_OUT_SINE},
                                            {"IN_BACK", Ease::IN_BACK},
                                            {"OUT_BACK", Ease::OUT_BACK},
                                            {"IN_OUT_BACK", Ease::IN_OUT_BACK},
                                            {"OUT_BOUNCE", Ease::OUT_BOUNCE}});
    type.Field("time", &Keyframe::time).Field("value", &Keyframe::value).Field("ease", &Keyframe::ease);
}

ZV_REGISTER_TYPE(AnimationTrack) {
    // As with Ease, these names are part of the data format. A new property also needs a case in
    // ValueSizeFits, which otherwise rejects all its keys, and one in ApplyValue.
    TypeRegistry::Get().RegisterEnum<TrackProperty>({{"ANCHORED_POSITION", TrackProperty::ANCHORED_POSITION},
                                                     {"LOCAL_POSITION", TrackProperty::LOCAL_POSITION},
                                                     {"SCALE", TrackProperty::SCALE},
                                                     {"ROTATION", TrackProperty::ROTATION},
                                                     {"COLOR", TrackProperty::COLOR},
                                                     {"ALPHA", TrackProperty::ALPHA},
                                                     {"ACTIVE", TrackProperty::ACTIVE}});
    type.Field("path", &AnimationTrack::path)
        .Field("property", &AnimationTrack::property)
        .Field("keys", &AnimationTrack::keys);
}

ZV_REGISTER_TYPE(AnimationEvent) {
    type.Field("time", &AnimationEvent::time)
        .Field("operation", &AnimationEvent::operation)
        .Field("text", &AnimationEvent::text)
        .Field("number", &AnimationEvent::number);
}

ZV_REGISTER_TYPE(AnimatorState) {
    type.Field("name", &AnimatorState::name)
        .Field("duration", &AnimatorState::duration)
        .Field("loop", &AnimatorState::loop)
        .Field("tracks", &AnimatorState::tracks)
        .Field("events", &AnimatorState::events);
}

// prepared_ is not registered, since it describes the loaded object and not the asset's data.
ZV_REGISTER_TYPE(AnimatorController) {
    type.Field("defaultState", &AnimatorController::defaultState)
        .Field("states", &AnimatorController::states);
}

}  // namespace zv
