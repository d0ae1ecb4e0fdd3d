// SPDX-License-Identifier: MIT
#include "engine/core/Layers.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace zv {

namespace {
// Keeps one shared table of layer names, collision masks and tags, and answers lookups from it.
// Bit b of masks[a] tells whether layers a and b collide. Load builds a fresh table, puts it in
// place and then applies the ignored pairs and extra tags to it. There is no locking, so the table
// must not be changed while another thread uses it.
struct LayerTable {
    std::array<std::string, Layers::COUNT> names;
    std::array<uint32_t, Layers::COUNT> masks;
    std::vector<std::string> tags;
};
LayerTable MakeDefaults() {
    LayerTable t;
    t.masks.fill(0xFFFFFFFFu);
    t.names[0] = "Default";
    t.names[1] = "TransparentFX";
    t.names[2] = "Ignore Raycast";
    // Slot 3 stays unnamed, so LayerToName(3) gives an empty string by default.
    t.names[4] = "Water";
    t.names[5] = "UI";
    t.tags = {"Untagged", "MainCamera", "Player", "Respawn", "Finish", "EditorOnly", "GameController"};
    return t;
}
LayerTable& Table() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static LayerTable table = MakeDefaults();
    return table;
}
}  // namespace

void Layers::ResetDefaults() {
    Table() = MakeDefaults();
}

bool Layers::Load(const std::string& settingsFile) {
    std::string error;
    std::optional<nlohmann::json> parsed = ParseJsonFile(settingsFile, error);
    if (!parsed) {
        Log::Error("Layers: ", settingsFile, ": ", error);
        return false;
    }
    nlohmann::json& doc = *parsed;
    // The size is checked before the copy below, since names has only COUNT slots.
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array() ||
        doc["layers"].size() > COUNT) {
        Log::Error("Layers: ", settingsFile, " is not a valid layer file (\"layers\": up to 32 names)");
        return false;
    }
    // Filled on the side, so a bad name leaves the current table untouched. Starting from the
    // defaults also means that masks and tags from an earlier Load do not carry over.
    LayerTable table = MakeDefaults();
    table.names = {};
    for (size_t i = 0; i < doc["layers"].size(); ++i) {
        if (!doc["layers"][i].is_string()) {
            Log::Error("Layers: ", settingsFile, " /layers/", i, " is not a string");
            return false;
        }
        table.names[i] = doc["layers"][i].get<std::string>();
    }
    // Must come before the pairs are read, because NameToLayer and SetCollision work on the shared
    // table. From here on a bad pair is logged and skipped, and Load still returns true.
    Table() = table;
    if (doc.contains("ignore")) {
        for (auto& pair : doc["ignore"]) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                Log::Error("Layers: ", settingsFile, " has a malformed \"ignore\" pair");
                continue;
            }
            int a = NameToLayer(pair[0].get<std::string>());
            int b = NameToLayer(pair[1].get<std::string>());
            if (a < 0 || b < 0) {
                Log::Error("Layers: ", settingsFile, " ignores an unknown layer in ", pair.dump());
                continue;
            }
            SetCollision(a, b, false);
        }
    }
    if (doc.contains("tags") && doc["tags"].is_array()) {
        for (auto& t : doc["tags"]) {
            if (t.is_string())
                Table().tags.push_back(t.get<std::string>());
        }
    }
    return true;
}

int Layers::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < COUNT; ++i) {
        if (Table().names[static_cast<size_t>(i)] == name)
            return i;
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= COUNT)
        return empty;
    return Table().names[static_cast<size_t>(layer)];
}

uint32_t Layers::GetMask(const std::vector<std::string>& names) {
    uint32_t mask = 0;
    for (auto& n : names) {
        int layer = NameToLayer(n);
        // With the default names, "Water" (4) and "UI" (5) give 16 + 32 = 48.
        if (layer >= 0)
            mask |= 1u << layer;
    }
    return mask;
}

bool Layers::Collide(int a, int b) {
    if (a < 0 || a >= COUNT || b < 0 || b >= COUNT)
        return false;
    return (Table().masks[static_cast<size_t>(a)] >> b) & 1u;
}

uint32_t Layers::CollisionMask(int layer) {
    if (layer < 0 || layer >= COUNT)
        return 0;
    return Table().masks[static_cast<size_t>(layer)];
}

void Layers::SetCollision(int a, int b, bool collide) {
    if (a < 0 || a >= COUNT || b < 0 || b >= COUNT)
        return;
    auto& masks = Table().masks;
    if (collide) {
        masks[static_cast<size_t>(a)] |= 1u << b;
        masks[static_cast<size_t>(b)] |= 1u << a;
    } else {
        // Both rows change so that Collide(a, b) equals Collide(b, a). From full masks, ignoring 4
        // and 5 leaves masks[4] at 0xFFFFFFDF and masks[5] at 0xFFFFFFEF.
        masks[static_cast<size_t>(a)] &= ~(1u << b);
        masks[static_cast<size_t>(b)] &= ~(1u << a);
    }
}

const std::vector<std::string>& Layers::Tags() {
    return Table().tags;
}

}  // namespace zv
