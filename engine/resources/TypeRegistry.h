// SPDX-License-Identifier: MIT
// The type registry: every component, data asset and plain record type
// registers its name, its fields (read from templates and data assets) and
// its named operations (called by animation events and by buttons bound in
// a template), in one place next to its class:
//
//   ZV_REGISTER_TYPE(Magnet) {
//       type.Field("strength", &Magnet::strength)
//           .Field("rigidbody", &Magnet::rigidbody)   // Ref<Rigidbody>: {"ref": "Body"}
//           .Operation("TurnOn", &Magnet::TurnOn);
//   }
//
// Field values in JSON: numbers, booleans, strings, [x, y(, z(, w))] for
// vectors (a quaternion field takes Euler degrees [x, y, z]), enum names or
// numbers, arrays for std::vector, {"ref": "path/from/template/root"} for
// Ref<GameObject> and Ref<SomeComponent> (null for none), a resource path
// string for std::shared_ptr<SomeAsset>, an object for a registered record.
//
// A codec of your own (FieldCodec<YourType>, Check and Apply) goes in the
// .cpp file that registers the type, which then includes <nlohmann/json.hpp>.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeNames.h"
#include "engine/resources/Asset.h"

namespace zv {

using Json = nlohmann::json;

// Objects of the copy being built, by node index; references resolve here.
struct FieldContext {
    const std::vector<GameObject*>* nodes = nullptr;
    // The field being applied, named in error lines; set by the builder.
    const std::string* file = nullptr;
    const std::string* object = nullptr;
    const std::string* type = nullptr;
    const std::string* field = nullptr;
    GameObject* Node(const Json& value) const;
    // One error line: the referenced object lacks the field's component type.
    void MissingComponent(const GameObject& node, std::type_index wanted) const;
};

struct OperationArg {
    std::string text;
    float number = 0.0f;
};

struct FieldInfo {
    std::string name;
    std::function<bool(const Json&, std::string& error)> check;
    std::function<void(void* object, const Json&, const FieldContext&)> apply;
};

struct OperationInfo {
    std::string name;
    std::function<void(void* object, const OperationArg&)> call;
};

enum class TypeKind { COMPONENT, ASSET, RECORD };

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    TypeKind kind = TypeKind::RECORD;
    std::optional<std::type_index> base;
    std::function<std::unique_ptr<Component>()> makeComponent;
    std::function<std::shared_ptr<Asset>()> makeAsset;
    // Turns a Component* / Asset* of this type into the void* its fields use.
    std::function<void*(Component*)> fromComponent;
    std::function<void*(Asset*)> fromAsset;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
};

class TypeRegistry;

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    template <class V>
    TypeBuilder& Field(const std::string& name, V T::*member);
    // Inherit the fields and operations of a registered base type.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = std::type_index(typeid(B));
        return *this;
    }
    TypeBuilder& Operation(const std::string& name, void (T::*fn)());
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(const std::string&));
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(float));
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(int));
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(bool));

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T>
    void Register(const std::string& name, void (*describe)(TypeBuilder<T>&));
    // Enum names for fields of enum type E (numbers are accepted as well).
    template <class E>
    void RegisterEnum(std::vector<std::pair<std::string, E>> names) {
        auto& table = enums_[std::type_index(typeid(E))];
        for (auto& [n, v] : names)
            table[n] = static_cast<long long>(v);
    }

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    // Field by name on the type or its bases.
    const FieldInfo* FindField(const TypeInfo& type, const std::string& name) const;
    const OperationInfo* FindOperation(const TypeInfo& type, const std::string& name) const;
    // Calls a named operation on a component; false when its type has none.
    bool Invoke(Component& component, const std::string& operation, const OperationArg& arg = {}) const;
    std::optional<long long> EnumValue(std::type_index type, const std::string& name) const;
    // Whether a component of type `actual` is a `wanted` (same or derived, by registration).
    bool IsA(const TypeInfo& actual, const TypeInfo& wanted) const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, std::map<std::string, long long>> enums_;
};

// Checking and applying one JSON value to one C++ field type.
template <class V, class Enable = void>
struct FieldCodec;

template <class V>
struct IsBuiltinField : std::false_type {};
template <>
struct IsBuiltinField<std::string> : std::true_type {};
template <>
struct IsBuiltinField<glm::quat> : std::true_type {};
template <int N>
struct IsBuiltinField<glm::vec<N, float, glm::defaultp>> : std::true_type {};
template <class V>
struct IsBuiltinField<std::vector<V>> : std::true_type {};
template <class V>
struct IsBuiltinField<Ref<V>> : std::true_type {};
template <class V>
struct IsBuiltinField<std::shared_ptr<V>> : std::true_type {};
template <class R>
inline constexpr bool IS_RECORD_FIELD = std::is_class_v<R> && !IsBuiltinField<R>::value &&
                                        !std::is_base_of_v<Component, R> && !std::is_base_of_v<Asset, R>;

std::string JsonKindName(const Json& value);

// What the field codecs below ask of a JSON value. JSON itself stays out of
// this header (only its forward declaration is here), so the many files
// that register a type do not compile the JSON library; these are defined
// in TypeRegistry.cpp.
namespace fieldjson {
bool IsNull(const Json& j);
// Each Check* fills `error` with what was expected and what was found.
bool CheckNumber(const Json& j, std::string& error);
// For a number already checked: whether it fits an integer field of this range.
bool CheckIntegerRange(const Json& j, long long min, unsigned long long max, std::string& error);
// The number converted to V as a static_cast from its stored kind would;
// defined for every arithmetic type.
template <class V>
V ReadNumber(const Json& j);
bool CheckBool(const Json& j, std::string& error);
bool ReadBool(const Json& j);
bool CheckString(const Json& j, std::string& error);
std::string ReadString(const Json& j);
bool CheckFloats(const Json& j, int count, std::string& error);
void ReadFloats(const Json& j, float* out, int count);
bool CheckEnum(std::type_index type, const Json& j, std::string& error);
long long ReadEnum(std::type_index type, const Json& j);
bool CheckArray(const Json& j, std::string& error);
size_t ArraySize(const Json& j);
const Json& ArrayItem(const Json& j, size_t index);
}  // namespace fieldjson

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static bool Check(const Json& j, std::string& error) {
        if (!fieldjson::CheckNumber(j, error))
            return false;
        if constexpr (std::is_integral_v<V>) {
            // Within the field's type only: a float outside it has no int value (fractions truncate).
            using Limits = std::numeric_limits<V>;
            return fieldjson::CheckIntegerRange(j, static_cast<long long>(Limits::min()),
                                                static_cast<unsigned long long>(Limits::max()), error);
        }
        return true;
    }
    static void Apply(V& out, const Json& j, const FieldContext&) { out = fieldjson::ReadNumber<V>(j); }
};

template <>
struct FieldCodec<bool> {
    static bool Check(const Json& j, std::string& error) { return fieldjson::CheckBool(j, error); }
    static void Apply(bool& out, const Json& j, const FieldContext&) { out = fieldjson::ReadBool(j); }
};

template <>
struct FieldCodec<std::string> {
    static bool Check(const Json& j, std::string& error) { return fieldjson::CheckString(j, error); }
    static void Apply(std::string& out, const Json& j, const FieldContext&) {
        out = fieldjson::ReadString(j);
    }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static bool Check(const Json& j, std::string& error) { return fieldjson::CheckFloats(j, N, error); }
    static void Apply(glm::vec<N, float, glm::defaultp>& out, const Json& j, const FieldContext&) {
        fieldjson::ReadFloats(j, &out[0], N);
    }
};

template <>
struct FieldCodec<glm::quat> {
    static bool Check(const Json& j, std::string& error) { return FieldCodec<glm::vec3>::Check(j, error); }
    static void Apply(glm::quat& out, const Json& j, const FieldContext& ctx) {
        glm::vec3 e;
        FieldCodec<glm::vec3>::Apply(e, j, ctx);
        out = EulerToQuat(e);
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Check(const Json& j, std::string& error) { return fieldjson::CheckEnum(typeid(E), j, error); }
    static void Apply(E& out, const Json& j, const FieldContext&) {
        out = static_cast<E>(fieldjson::ReadEnum(typeid(E), j));
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static bool Check(const Json& j, std::string& error) {
        if (!fieldjson::CheckArray(j, error))
            return false;
        for (size_t i = 0; i < fieldjson::ArraySize(j); ++i) {
            if (!FieldCodec<V>::Check(fieldjson::ArrayItem(j, i), error)) {
                error = "[" + std::to_string(i) + "]: " + error;
                return false;
            }
        }
        return true;
    }
    static void Apply(std::vector<V>& out, const Json& j, const FieldContext& ctx) {
        out.clear();
        out.resize(fieldjson::ArraySize(j));
        for (size_t i = 0; i < out.size(); ++i)
            FieldCodec<V>::Apply(out[i], fieldjson::ArrayItem(j, i), ctx);
    }
};

// True for {"ref": ...} objects; the template reader resolves them to nodes.
bool IsReference(const Json& j);
bool CheckReference(const Json& j, std::string& error);

template <class T>
struct FieldCodec<Ref<T>> {
    static bool Check(const Json& j, std::string& error) { return CheckReference(j, error); }
    static void Apply(Ref<T>& out, const Json& j, const FieldContext& ctx) {
        GameObject* node = ctx.Node(j);
        if (!node) {
            out = nullptr;
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            out = node;
        } else if constexpr (std::is_same_v<T, Transform>) {
            static_assert(!std::is_same_v<T, Transform>, "reference the GameObject instead");
        } else {
            out = node->GetComponent<T>();
            if (!out)
                ctx.MissingComponent(*node, typeid(T));
        }
    }
};

std::shared_ptr<Asset> LoadAssetForField(const std::string& path);
bool CheckAssetPath(const Json& j, std::string& error);

template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool Check(const Json& j, std::string& error) {
        if (!CheckAssetPath(j, error))
            return false;
        if (fieldjson::IsNull(j))
            return true;
        std::string path = fieldjson::ReadString(j);
        auto asset = std::dynamic_pointer_cast<A>(LoadAssetForField(path));
        if (!asset) {
            error = "cannot load resource \"" + path + "\" of the expected kind";
            return false;
        }
        return true;
    }
    static void Apply(std::shared_ptr<A>& out, const Json& j, const FieldContext&) {
        out = fieldjson::IsNull(j)
                  ? nullptr
                  : std::dynamic_pointer_cast<A>(LoadAssetForField(fieldjson::ReadString(j)));
    }
};

bool CheckRecord(std::type_index type, const Json& j, std::string& error);
void ApplyRecord(std::type_index type, void* object, const Json& j, const FieldContext& ctx);

// Registered plain records (structs) nest as JSON objects.
template <class R>
struct FieldCodec<R, std::enable_if_t<IS_RECORD_FIELD<R>>> {
    static bool Check(const Json& j, std::string& error) { return CheckRecord(typeid(R), j, error); }
    static void Apply(R& out, const Json& j, const FieldContext& ctx) {
        ApplyRecord(typeid(R), &out, j, ctx);
    }
};

template <class T>
template <class V>
TypeBuilder<T>& TypeBuilder<T>::Field(const std::string& name, V T::*member) {
    FieldInfo f;
    f.name = name;
    f.check = [](const Json& j, std::string& error) { return FieldCodec<V>::Check(j, error); };
    f.apply = [member](void* object, const Json& j, const FieldContext& ctx) {
        FieldCodec<V>::Apply(static_cast<T*>(object)->*member, j, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*fn)()) {
    info_.operations.push_back({name, [fn](void* o, const OperationArg&) { (static_cast<T*>(o)->*fn)(); }});
    return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*fn)(const std::string&)) {
    info_.operations.push_back(
        {name, [fn](void* o, const OperationArg& a) { (static_cast<T*>(o)->*fn)(a.text); }});
    return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*fn)(float)) {
    info_.operations.push_back(
        {name, [fn](void* o, const OperationArg& a) { (static_cast<T*>(o)->*fn)(a.number); }});
    return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*fn)(int)) {
    info_.operations.push_back({name, [fn](void* o, const OperationArg& a) {
                                    (static_cast<T*>(o)->*fn)(static_cast<int>(a.number));
                                }});
    return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*fn)(bool)) {
    info_.operations.push_back(
        {name, [fn](void* o, const OperationArg& a) { (static_cast<T*>(o)->*fn)(a.number != 0.0f); }});
    return *this;
}

template <class T>
void TypeRegistry::Register(const std::string& name, void (*describe)(TypeBuilder<T>&)) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
        info->kind = TypeKind::COMPONENT;
        if constexpr (!std::is_abstract_v<T>) {
            info->makeComponent = [] { return std::unique_ptr<Component>(new T()); };
        }
        info->fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info->kind = TypeKind::ASSET;
        if constexpr (!std::is_abstract_v<T>) {
            info->makeAsset = [] { return std::shared_ptr<Asset>(new T()); };
        }
        info->fromAsset = [](Asset* a) -> void* { return dynamic_cast<T*>(a); };
    } else {
        info->kind = TypeKind::RECORD;
    }
    TypeBuilder<T> builder(*info);
    describe(builder);
    SetTypeName(info->type, name);
    byType_[info->type] = info.get();
    byName_[name] = std::move(info);
}

}  // namespace zv

// Registers a type with the registry at start-up; the body describes it
// through `type` (a TypeBuilder<Type>&).
#define ZV_REGISTER_TYPE(Type) ZV_REGISTER_NAMED(Type, Type)
#define ZV_REGISTER_NAMED(Type, Ident)                                                \
    static void ZvDescribe_##Ident(::zv::TypeBuilder<Type>& type);                    \
    [[maybe_unused]] static const bool zvRegistered_##Ident =                         \
        (::zv::TypeRegistry::Get().Register<Type>(#Type, &ZvDescribe_##Ident), true); \
    static void ZvDescribe_##Ident([[maybe_unused]] ::zv::TypeBuilder<Type>& type)
