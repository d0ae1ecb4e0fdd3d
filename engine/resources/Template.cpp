// SPDX-License-Identifier: MIT
#include "engine/resources/Template.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/FrameProfile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Turns a template's JSON into a flat list of nodes and builds game objects from that list. Parse
// hands the document to FromJson, where a TemplateReader walks it depth first, copies nested
// templates in, checks component fields against the type registry and leaves a placeholder where a
// reference stands. Once the whole tree is read, ResolveReferences fills in the node indices.
// Instantiate goes through Build, which creates the objects and components first and applies the
// field values after, so that an index can be turned into an object. A parent stands before its
// children in the list, and both FindNode and Build depend on that order.
TemplateFields::TemplateFields() : json_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
// The JSON is cloned, not shared. ReadNode relies on this when it shifts indices in its copy of a
// nested template's nodes while the loaded template stays as it was.
TemplateFields::TemplateFields(const TemplateFields& other)
    : json_(std::make_unique<nlohmann::json>(other.json())) {}
TemplateFields::TemplateFields(TemplateFields&& other) noexcept = default;
TemplateFields& TemplateFields::operator=(const TemplateFields& other) {
    if (this != &other)
        json_ = std::make_unique<nlohmann::json>(other.json());
    return *this;
}
TemplateFields& TemplateFields::operator=(TemplateFields&& other) noexcept = default;
TemplateFields::~TemplateFields() = default;

namespace {

using Json = nlohmann::json;

// Whether authored JSON holds a {"$node": ...} object, the form references
// take once resolved.
bool HasNodeIndex(const Json& value) {
    if (value.is_object() && value.contains("$node"))
        return true;
    if (value.is_array() || value.is_object()) {
        // Iterating an object visits its values, so a "$node" buried in a record inside an array
        // is found as well.
        for (const Json& child : value) {
            if (HasNodeIndex(child))
                return true;
        }
    }
    return false;
}

// A reference met while reading, kept until every node is known. It holds indices and not
// addresses, because the node list can move in memory as it grows.
struct PendingRef {
    size_t node;
    size_t component;
    Json::json_pointer pointer;  // inside the component's fields
    std::string path;
    std::string where;
};

// Holds the state of one read: nodes, refs_ and expanded fill up as ReadNode recurses, and error
// is set by the step that fails. After a failure the lists may be half filled, so the caller must
// drop them.
class TemplateReader {
public:
    explicit TemplateReader(std::string file) : file_(std::move(file)) {}

    bool ReadNode(const Json& j, int parent, const std::string& where, int depth);
    bool ResolveReferences();
    std::vector<TemplateNode> nodes;
    std::vector<std::shared_ptr<const Template>> expanded;
    std::string error;

private:
    // Returns false so that a caller can report and leave in one statement. The position is a
    // slash path into the document, as in "at /children/0/name: expected a string"; the root has
    // an empty one, shown as "/".
    bool Fail(const std::string& where, const std::string& message) {
        error = "Template " + file_ + ": at " + (where.empty() ? "/" : where) + ": " + message;
        return false;
    }
    bool ReadTransformFields(const Json& j, TemplateNode& node, const std::string& where);
    bool ReadComponent(const Json& j, size_t nodeIndex, const std::string& where);
    bool MergeFields(size_t nodeIndex, size_t componentIndex, const Json& fields, const std::string& where);
    void CollectRefs(Json& value, size_t nodeIndex, size_t componentIndex, const Json::json_pointer& at,
                     const std::string& where);
    int FindNode(int from, const std::string& path) const;

    std::string file_;
    std::vector<PendingRef> refs_;
};

const char* const NODE_KEYS[] = {"name",  "tag",        "layer",    "active",   "position", "rotation",
                                 "scale", "components", "children", "template", "overrides"};

// Writes only the keys that are present. On a fresh node the others keep the struct's defaults; on
// the root of a nested template they keep what that template gave, so {"template": ..., "name":
// "Renamed"} changes the name alone.
bool TemplateReader::ReadTransformFields(const Json& j, TemplateNode& node, const std::string& where) {
    std::string err;
    if (j.contains("name")) {
        if (!j["name"].is_string())
            return Fail(where + "/name", "expected a string");
        node.name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string())
            return Fail(where + "/tag", "expected a string");
        node.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
        const Json& l = j["layer"];
        // A name goes through the layer table and an integer is taken as the index. Anything else,
        // including a float such as 2.0, becomes -1 and is refused by the range test below.
        int layer = l.is_string()           ? Layers::NameToLayer(l.get<std::string>())
                    : l.is_number_integer() ? l.get<int>()
                                            : -1;
        if (layer < 0 || layer >= Layers::COUNT)
            return Fail(where + "/layer", "unknown layer " + l.dump());
        node.layer = layer;
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean())
            return Fail(where + "/active", "expected true or false");
        node.active = j["active"].get<bool>();
    }
    // Positions, rotations and scales hold no object references, so the codecs get a context with
    // nothing filled in.
    FieldContext none;
    if (j.contains("position")) {
        if (!FieldCodec<glm::vec3>::Check(j["position"], err))
            return Fail(where + "/position", err);
        FieldCodec<glm::vec3>::Apply(node.position, j["position"], none);
    }
    if (j.contains("rotation")) {
        if (!FieldCodec<glm::quat>::Check(j["rotation"], err))
            return Fail(where + "/rotation", err);
        FieldCodec<glm::quat>::Apply(node.rotation, j["rotation"], none);
    }
    if (j.contains("scale")) {
        if (!FieldCodec<glm::vec3>::Check(j["scale"], err))
            return Fail(where + "/scale", err);
        FieldCodec<glm::vec3>::Apply(node.scale, j["scale"], none);
    }
    return true;
}

// Replaces each {"ref": ...} under value by a placeholder and queues it for ResolveReferences. The
// pointer grows with the descent: for a field "targets" holding two references, the queued
// pointers are /targets/0 and /targets/1.
void TemplateReader::CollectRefs(Json& value, size_t nodeIndex, size_t componentIndex,
                                 const Json::json_pointer& at, const std::string& where) {
    // Any object with a "ref" key is taken as a reference as a whole; its other keys are dropped.
    if (value.is_object() && value.contains("ref")) {
        PendingRef ref{nodeIndex, componentIndex, at,
                       value["ref"].is_string() ? value["ref"].get<std::string>() : "",
                       where + at.to_string()};
        // The marker is compared in ResolveReferences before any lookup, so {"ref": 5} fails the
        // load at its own position instead of being searched for as a path.
        if (!value["ref"].is_string())
            ref.path = "\x01";  // reported as malformed below
        refs_.push_back(ref);
        // The path has to be copied out first, as this overwrites it. An index of -1 is a valid
        // reference to CheckReference, which lets the field be checked before its target is known.
        value = Json{{"$node", -1}};
        return;
    }
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            CollectRefs(value[i], nodeIndex, componentIndex, at / i, where);
    } else if (value.is_object()) {
        for (auto& [key, child] : value.items())
            CollectRefs(child, nodeIndex, componentIndex, at / key, where);
    }
}

// Used for a component's own fields and for overrides. Each key replaces the whole stored value,
// while keys not mentioned stay: overriding "strength" on a nested component leaves its other
// fields as the nested template set them.
bool TemplateReader::MergeFields(size_t nodeIndex, size_t componentIndex, const Json& fields,
                                 const std::string& where) {
    // This reference holds for the whole loop because nothing called here adds nodes or
    // components.
    TemplateComponent& authored = nodes[nodeIndex].components[componentIndex];
    for (auto& [key, raw] : fields.items()) {
        if (key == "type")
            continue;
        // A flag of the component itself, not a registered field, so it is handled before the
        // registry lookup would refuse it.
        if (key == "enabled") {
            if (!raw.is_boolean())
                return Fail(where + "/enabled", "expected true or false");
            authored.enabled = raw.get<bool>();
            continue;
        }
        const FieldInfo* field = TypeRegistry::Get().FindField(*authored.type, key);
        if (!field)
            return Fail(where + "/" + key, authored.type->name + " has no field \"" + key + "\"");
        // Tested on the raw value, before CollectRefs puts in "$node" objects of its own. An
        // authored index would otherwise pass the field check and point at whichever node has that
        // number.
        if (HasNodeIndex(raw)) {
            return Fail(where + "/" + key, "\"$node\" is the reader's own; write {\"ref\": \"path\"}");
        }
        // CollectRefs rewrites what it is given and the document is const, so it works on a copy.
        // The check must follow it, since CheckReference accepts "$node" but not "ref".
        Json value = raw;
        CollectRefs(value, nodeIndex, componentIndex, Json::json_pointer("/" + key), where);
        std::string err;
        if (!field->check(value, err))
            return Fail(where + "/" + key, err);
        authored.fields.json()[key] = std::move(value);
    }
    return true;
}

bool TemplateReader::ReadComponent(const Json& j, size_t nodeIndex, const std::string& where) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        return Fail(where, "a component needs a \"type\" name");
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    // Build calls makeComponent without testing it, so a type that has none must be stopped here.
    if (!type || type->kind != TypeKind::COMPONENT || !type->makeComponent) {
        return Fail(where + "/type", "unknown component type \"" + typeName + "\"");
    }
    // The component is added before its fields are read because MergeFields and the queued
    // references address it by its index on the node.
    nodes[nodeIndex].components.push_back({type, true, {}});
    return MergeFields(nodeIndex, nodes[nodeIndex].components.size() - 1, j, where);
}

// Appends the node described by j, then its components and its children. With a "template" key the
// nested nodes are copied in instead of one new node, and the rest of j is laid over the nested
// root.
bool TemplateReader::ReadNode(const Json& j, int parent, const std::string& where, int depth) {
    // Bounds the recursion through "children"; the root is depth 0, so depth 64 still passes.
    // Nodes of a nested template arrive as a finished list and do not count here.
    if (depth > 64)
        return Fail(where, "nesting deeper than 64 levels");
    if (!j.is_object())
        return Fail(where, "expected an object");
    // Refusing unknown keys turns a misspelling such as "positon" into an error; it would
    // otherwise be ignored and leave the default in place.
    for (auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : NODE_KEYS)
            known = known || key == k;
        if (!known)
            return Fail(where + "/" + key, "unknown key \"" + key + "\"");
    }
    // The index this node, or the nested template's root, will take. The code below goes through
    // nodes[index] each time, since reading children can reallocate the list.
    size_t index = nodes.size();
    if (j.contains("template")) {
        if (!j["template"].is_string())
            return Fail(where + "/template", "expected a resource path");
        std::string path = j["template"].get<std::string>();
        if (!Resources::IsValidPath(path))
            return Fail(where + "/template", "path \"" + path + "\" is refused");
        auto nested = Resources::LoadTemplate(path);
        if (!nested)
            return Fail(where + "/template", "cannot load template \"" + path + "\"");
        // One entry is added per use, so a template nested twice is listed twice.
        expanded.push_back(nested);
        int offset = static_cast<int>(index);
        // Moves the indices in a field value from the nested template's numbering to this one's.
        // It is a std::function because the lambda calls itself by name.
        std::function<void(Json&)> shift = [&](Json& v) {
            if (v.is_object() && v.contains("$node")) {
                // Indices of a loaded template are its own nodes (or -1 for none).
                int node = v["$node"].get<int>();
                // With an offset of 3, index 1 becomes 4; a negative index names no object and
                // stays as it is.
                v["$node"] = node < 0 ? node : node + offset;
                return;
            }
            if (v.is_array() || v.is_object()) {
                for (auto& child : v)
                    shift(child);
            }
        };
        for (const TemplateNode& n : nested->nodes) {
            TemplateNode copy = n;
            // The nested root hangs under the parent passed in and the others move with the
            // offset. With offset 3 and parent 0, nested parents -1, 0, 1 become 0, 3, 4.
            copy.parent = n.parent < 0 ? parent : n.parent + offset;
            for (auto& c : copy.components)
                shift(c.fields.json());
            nodes.push_back(std::move(copy));
        }
        if (!ReadTransformFields(j, nodes[index], where))
            return false;
        // Overrides are applied before this node's own "components" and "children" are read, so a
        // path can reach only objects that came from the nested template.
        if (j.contains("overrides")) {
            if (!j["overrides"].is_array())
                return Fail(where + "/overrides", "expected an array");
            for (size_t i = 0; i < j["overrides"].size(); ++i) {
                const Json& o = j["overrides"][i];
                std::string at = where + "/overrides/" + std::to_string(i);
                if (!o.is_object() || !o.contains("type") || !o["type"].is_string() ||
                    !o.contains("fields") || !o["fields"].is_object()) {
                    return Fail(at, "an override needs \"type\" and \"fields\" (and an optional \"path\")");
                }
                // Without a string "path" the override is meant for the nested root.
                std::string path =
                    o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : ".";
                int target = FindNode(static_cast<int>(index), path);
                if (target < 0)
                    return Fail(at + "/path", "no object \"" + path + "\" in the nested template");
                const TypeInfo* type = TypeRegistry::Get().Find(o["type"].get<std::string>());
                auto& comps = nodes[static_cast<size_t>(target)].components;
                // The count stands for "not found". An unregistered type name gives a null type,
                // the loop then does not run, and the same error below covers both cases.
                size_t which = comps.size();
                for (size_t c = 0; c < comps.size() && type; ++c) {
                    // Matches the exact type, not a derived one, and stops at the first, so a
                    // second component of the same type on that object cannot be overridden.
                    if (comps[c].type == type) {
                        which = c;
                        break;
                    }
                }
                if (which == comps.size()) {
                    return Fail(at + "/type", "no component " + o["type"].dump() + " on \"" + path + "\"");
                }
                // References inside an override are queued like any others, so their paths start
                // at the root of this template, not at the nested one.
                if (!MergeFields(static_cast<size_t>(target), which, o["fields"], at + "/fields"))
                    return false;
            }
        }
    } else {
        if (j.contains("overrides"))
            return Fail(where + "/overrides", "overrides need a \"template\"");
        TemplateNode node;
        node.parent = parent;
        nodes.push_back(std::move(node));
        if (!ReadTransformFields(j, nodes[index], where))
            return false;
    }
    if (j.contains("components")) {
        if (!j["components"].is_array())
            return Fail(where + "/components", "expected an array");
        for (size_t i = 0; i < j["components"].size(); ++i) {
            if (!ReadComponent(j["components"][i], index, where + "/components/" + std::to_string(i)))
                return false;
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            return Fail(where + "/children", "expected an array");
        for (size_t i = 0; i < j["children"].size(); ++i) {
            if (!ReadNode(j["children"][i], static_cast<int>(index), where + "/children/" + std::to_string(i),
                          depth + 1)) {
                return false;
            }
        }
    }
    return true;
}

// Walks a slash path down from the node at from and returns the index reached, or -1. Empty parts
// and "." stay where they are, so "./Body/" ends at the same node as "Body". Among children with
// the same name the first in the list wins.
int TemplateReader::FindNode(int from, const std::string& path) const {
    int current = from;
    size_t start = 0;
    // The bound includes the size so that a path ending in a slash gets one last, empty part;
    // substr allows a start equal to the length.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            int found = -1;
            // A child always has a higher index than its parent, so the search can start just
            // behind the current node.
            for (size_t i = static_cast<size_t>(current) + 1; i < nodes.size(); ++i) {
                if (nodes[i].parent == current && nodes[i].name == part) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            if (found < 0)
                return -1;
            current = found;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return current;
}

// Has to run after the whole tree is read, since a component may refer to an object that comes
// later. Paths start at node 0, and the index found replaces the placeholder at the stored
// pointer.
bool TemplateReader::ResolveReferences() {
    for (const PendingRef& ref : refs_) {
        int target = ref.path == "\x01" ? -1 : FindNode(0, ref.path);
        if (target < 0)
            return Fail(ref.where, "reference to \"" + ref.path + "\" names no object in the template");
        nodes[ref.node].components[ref.component].fields.json()[ref.pointer] = Json{{"$node", target}};
    }
    return true;
}

// Nested template loads in progress, to refuse a template that contains itself.
thread_local std::vector<std::string> loadingStack;

// Searches like TypeRegistry::FindField, from the type itself up through its bases, but also
// reports which type declares the field. Build needs that type's fromComponent to get the object
// pointer the field is applied to. owner is left alone when nothing is found.
const FieldInfo* FindFieldWithOwner(const TypeInfo& type, const std::string& name, const TypeInfo*& owner) {
    for (const TypeInfo* t = &type; t; t = t->base ? TypeRegistry::Get().Find(*t->base) : nullptr) {
        for (auto& f : t->fields) {
            if (f.name == name) {
                owner = t;
                return &f;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<Template> Template::Parse(const std::string& resourcePath, const std::string& text) {
    std::string err;
    auto doc = ParseJsonText(text, err);
    if (!doc) {
        Log::Error("Template ", resourcePath, ".json: ", err);
        return nullptr;
    }
    return FromJson(resourcePath, *doc);
}

std::shared_ptr<Template> Template::FromJson(const std::string& resourcePath, const Json& doc) {
    std::string file = resourcePath + ".json";
    // A path still on the stack means its read has not finished. If A nests B and B nests A, the
    // stack is A, B when A comes round again, and the load is refused instead of recursing without
    // end.
    for (auto& p : loadingStack) {
        if (p == resourcePath) {
            Log::Error("Template ", file, ": contains itself");
            return nullptr;
        }
    }
    loadingStack.push_back(resourcePath);
    TemplateReader reader(file);
    // The references are resolved only if the whole tree was read, as their paths may name any
    // node in it.
    bool ok = reader.ReadNode(doc, -1, "", 0) && reader.ResolveReferences();
    // Popped before the result is looked at, so a failed read does not leave its path behind to
    // block a later load.
    loadingStack.pop_back();
    if (!ok) {
        Log::Error(reader.error);
        return nullptr;
    }
    auto result = std::make_shared<Template>();
    result->path = resourcePath;
    result->nodes = std::move(reader.nodes);
    result->nested = std::move(reader.expanded);
    return result;
}

namespace {
// Works in two passes over the nodes: the first creates every object and component, the second
// applies the fields. Returns the root's object, or nullptr after a log line if there is no scene
// or no node. position and rotation are given together or both null.
GameObject* Build(const Template& prefab, Transform* parent, bool keepWorld, const glm::vec3* position,
                  const glm::quat* rotation) {
    FrameProfile::Timer timer(FrameProfile::INSTANTIATE);
    Scene* scene = Scene::Active();
    if (!scene || prefab.nodes.empty()) {
        Log::Error("Instantiate: no active scene or an empty template");
        return nullptr;
    }
    // From here on no path returns early, so each BeginBuild gets its EndBuild.
    scene->BeginBuild();
    // Runs parallel to prefab.nodes, so a "$node" index in a field is also an index into this
    // list.
    std::vector<GameObject*> objects(prefab.nodes.size(), nullptr);
    std::vector<std::vector<Component*>> made(prefab.nodes.size());
    for (size_t i = 0; i < prefab.nodes.size(); ++i) {
        const TemplateNode& node = prefab.nodes[i];
        // The parent's object already exists, because parents stand earlier in the list. Only a
        // node without a parent goes under the caller's transform.
        Transform* p = node.parent < 0 ? parent : &objects[static_cast<size_t>(node.parent)]->transform();
        GameObject* o = scene->CreateGameObject(node.name, p);
        objects[i] = o;
        o->tag = node.tag;
        o->SetLayer(node.layer);
        o->SetActive(node.active);
        Transform& t = o->transform();
        if (i == 0 && keepWorld && parent) {
            t.SetPosition(node.position);
            t.SetRotation(node.rotation);
            glm::vec3 ps = parent->lossyScale();
            // Divides the parent's scale out of the wanted world scale: 2 under a parent of 4
            // gives 0.5, and under -4 gives -0.5, as the size and the sign are handled apart. The
            // lower bound keeps the division away from zero.
            t.SetLocalScale(node.scale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps));
        } else {
            t.SetLocalPosition(node.position);
            t.SetLocalRotation(node.rotation);
            t.SetLocalScale(node.scale);
        }
        // Components are stored in the order they are authored, so made[i][c] belongs to
        // node.components[c] in the second pass.
        for (const TemplateComponent& authored : node.components) {
            std::unique_ptr<Component> c = authored.type->makeComponent();
            c->SetEnabled(authored.enabled);
            made[i].push_back(o->AttachComponent(std::move(c), false));
        }
    }
    // Replaces the root pose set in the loop above, before any field is applied.
    if (position)
        objects[0]->transform().SetPositionAndRotation(*position, *rotation);
    FieldContext ctx{&objects};
    for (size_t i = 0; i < prefab.nodes.size(); ++i) {
        const TemplateNode& node = prefab.nodes[i];
        for (size_t c = 0; c < node.components.size(); ++c) {
            const TemplateComponent& authored = node.components[c];
            // The JSON object keeps its keys sorted, so fields are applied in order of name and
            // not in the order of the file.
            for (auto& [key, value] : authored.fields.json().items()) {
                const TypeInfo* owner = nullptr;
                const FieldInfo* field = FindFieldWithOwner(*authored.type, key, owner);
                if (!field)
                    continue;
                // Names the place for messages logged while the value is applied. The pointers
                // refer to loop variables and are set anew for each field, so they must not be
                // kept after apply returns.
                ctx.file = &prefab.path;
                ctx.object = &node.name;
                ctx.type = &authored.type->name;
                ctx.field = &key;
                field->apply(owner->fromComponent(made[i][c]), value, ctx);
            }
        }
    }
    // Comes last, after every field and reference is set.
    scene->EndBuild(objects[0]);
    return objects[0];
}
}  // namespace

GameObject* Instantiate(const Template& prefab, Transform* parent, bool keepWorld) {
    return Build(prefab, parent, keepWorld, nullptr, nullptr);
}

// keepWorld is false because the given pose replaces the template's root pose anyway.
GameObject* Instantiate(const Template& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return Build(prefab, parent, false, &position, &rotation);
}

GameObject* Instantiate(const std::string& resourcePath, Transform* parent) {
    auto prefab = Resources::LoadTemplate(resourcePath);
    if (!prefab) {
        Log::Error("Instantiate: no template at \"", resourcePath, "\"");
        return nullptr;
    }
    // The local shared pointer keeps the template alive until the copy is built.
    return Instantiate(*prefab, parent, false);
}

}  // namespace zv
