// SPDX-License-Identifier: MIT
// A template (prefab): an object tree read from a JSON file under the
// resource root, with nested templates expanded and internal references
// resolved to node indices, ready to be instantiated any number of times.
//
// File format:
//   { "name": "Bomb", "tag": "Danger", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Rigidbody", "mass": 2 },
//                     { "type": "Magnet", "rigidbody": { "ref": "." } } ],
//     "children": [ { "name": "Body", ... },
//                   { "template": "Prefabs/Other", "name": "Renamed",
//                     "position": [0, 1, 0],
//                     "overrides": [ { "path": "Body", "type": "Magnet",
//                                      "fields": { "strength": 5 } } ] } ] }
// References name an object by its path of names from the template's root
// ("." is the root) and take the component of the field's type on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/resources/Asset.h"

namespace zv {

struct TypeInfo;
class GameObject;
class Transform;

// A component's field values as read, references already rewritten to
// {"$node": i}: a JSON object, kept behind a pointer so that the files
// including this header need not compile the JSON library.
class TemplateFields {
public:
    TemplateFields();
    TemplateFields(const TemplateFields& other);
    TemplateFields(TemplateFields&& other) noexcept;
    TemplateFields& operator=(const TemplateFields& other);
    TemplateFields& operator=(TemplateFields&& other) noexcept;
    ~TemplateFields();

    nlohmann::json& json() { return *json_; }
    const nlohmann::json& json() const { return *json_; }

private:
    std::unique_ptr<nlohmann::json> json_;
};

struct TemplateComponent {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    TemplateFields fields;
};

struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int parent = -1;
    std::vector<TemplateComponent> components;
};

class Template : public Asset {
public:
    // Nodes in depth-first order; node 0 is the root.
    std::vector<TemplateNode> nodes;
    // The templates expanded into this one, as loaded when it was read: a
    // parse kept for a file whose text is unchanged still holds only while
    // each of these is still what its path loads.
    std::vector<std::shared_ptr<const Template>> nested;

    // Reads and checks a template; on any fault returns nullptr after one
    // log line naming the file and the JSON position.
    static std::shared_ptr<Template> Parse(const std::string& resourcePath, const std::string& text);
    // The same, from the file's JSON already parsed.
    static std::shared_ptr<Template> FromJson(const std::string& resourcePath, const nlohmann::json& doc);
};

// Builds a copy of the template in the active scene. Awake/OnEnable run
// after the whole copy exists with its fields and references set. With
// keepWorld the template's root pose is taken as a world pose.
GameObject* Instantiate(const Template& prefab, Transform* parent = nullptr, bool keepWorld = false);
GameObject* Instantiate(const Template& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// Loads the template at a resource path and instantiates it; nullptr (logged) if it cannot.
GameObject* Instantiate(const std::string& resourcePath, Transform* parent = nullptr);

}  // namespace zv
