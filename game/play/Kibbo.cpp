// SPDX-License-Identifier: MIT
#include "game/play/Kibbo.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/PlayerRecord.h"
#include "game/play/KibboReaction.h"

namespace game {

// Changes the figure a character wears: Init and Restart each build a template path and hand it to
// Dress, which loads the template, instantiates it under this object and points kibbo and ro at
// the new instance. The failures that return false come before the old skin is destroyed, so the
// current one then stays in place.
bool Kibbo::Dress(const std::string& path) {
    if (!zv::Resources::IsValidPath(path) || !zv::Resources::Exists(path)) {
        zv::Log::Error("Kibbo ", gameObject().name, ": no skin template at \"", path, "\"");
        return false;
    }
    auto prefab = zv::Resources::LoadTemplate(path);
    if (!prefab) {
        zv::Log::Error("Kibbo ", gameObject().name, ": skin \"", path, "\" is not a usable template");
        return false;
    }
    zv::GameObject* old = kibbo.Get();
    zv::GameObject* made = zv::Instantiate(*prefab, &transform(), false);
    if (!made)
        return false;
    if (old)
        zv::Destroy(old);
    kibbo = made;
    dressed_ = true;
    // The figure's reactions to the play: looks only.
    made->AddComponent<KibboReaction>();
    // The marker of the new instance: the old skin, and its marker, stay
    // readable until the end of the frame.
    ro = made->GetComponentInChildren<RootObject>(true);
    // A skin without a marker still counts as put on: ro is null while dressed() is true, and
    // GameManager::ArmOwners ends its pass at such a character.
    if (!ro) {
        zv::Log::Error("Kibbo ", gameObject().name, ": skin \"", path, "\" has no RootObject");
        return true;
    }
    // Points to the holder, not the skin, so ArmOwners starts its layer change and magnet search
    // from the character's top object.
    ro->rootObject = &gameObject();
    return true;
}

void Kibbo::Init(SKINKIBBO skinKibbo) {
    std::optional<std::string> id = SkinId(skinKibbo);
    if (!id) {
        zv::Log::Error("Kibbo ", gameObject().name, ": skin value ", static_cast<int>(skinKibbo),
                       " is outside 1-61; the character stays undressed");
        return;
    }
    Dress(STAGE_SKIN_PATH + *id);
}

void Kibbo::Restart() {
    const UserData* record = PlayerRecord::Current();
    if (!record)
        return;
    const std::string& equipped = record->equippedSkin;
    if (!Dress(EQUIPPED_SKIN_PATH + equipped)) {
        zv::Log::Error("Kibbo ", gameObject().name, ": equipped skin \"", equipped,
                       "\" not found; keeping the current skin");
    }
}

ZV_REGISTER_TYPE(Kibbo) {
    type.Field("ro", &Kibbo::ro).Operation("Restart", &Kibbo::Restart);
}

}  // namespace game
