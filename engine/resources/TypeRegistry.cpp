// SPDX-License-Identifier: MIT
#include "engine/resources/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace zv {

// Looks up registered types, their fields, operations and enum names, and checks and applies JSON
// values against them. Reading a field takes two steps: a Check function reports a fault as text,
// and the matching Read or Apply function then converts the value and relies on that check having
// passed. Records go through CheckRecord and ApplyRecord, which call the same pair for each of
// their fields and so can nest. Resolved references are turned into objects by FieldContext, from
// the list of objects its user supplies. The registry is one shared instance, created on first
// use.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// The name table owns the type records; the table by type index only points to them. Pointers
// returned by either lookup stay valid as long as the record is in this table.
const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Starts at the type itself and goes up through its bases, so a field declared again in a derived
// type hides the base's. The walk ends early, without an error, at a base that is not registered.
const FieldInfo* TypeRegistry::FindField(const TypeInfo& type, const std::string& name) const {
    for (const TypeInfo* t = &type; t; t = t->base ? Find(*t->base) : nullptr) {
        for (auto& f : t->fields) {
            if (f.name == name)
                return &f;
        }
    }
    return nullptr;
}

// The same walk as FindField, so a derived type can replace an operation of its base by
// registering the same name.
const OperationInfo* TypeRegistry::FindOperation(const TypeInfo& type, const std::string& name) const {
    for (const TypeInfo* t = &type; t; t = t->base ? Find(*t->base) : nullptr) {
        for (auto& op : t->operations) {
            if (op.name == name)
                return &op;
        }
    }
    return nullptr;
}

// Returns false when the type or the operation is not registered. True says only that the call was
// made, not how it went.
bool TypeRegistry::Invoke(Component& component, const std::string& operation, const OperationArg& arg) const {
    // typeid on a reference to a polymorphic class gives the object's actual type, so a component
    // held as its base is still looked up as what it is.
    const TypeInfo* type = Find(std::type_index(typeid(component)));
    if (!type)
        return false;
    const OperationInfo* op = FindOperation(*type, operation);
    if (!op)
        return false;
    op->call(type->fromComponent(&component), arg);
    return true;
}

// An unregistered enum and an unknown name both give an empty result; the caller cannot tell them
// apart.
std::optional<long long> TypeRegistry::EnumValue(std::type_index type, const std::string& name) const {
    auto table = enums_.find(type);
    if (table == enums_.end())
        return std::nullopt;
    auto it = table->second.find(name);
    if (it == table->second.end())
        return std::nullopt;
    return it->second;
}

// A type counts as being itself. Records are compared by address, so both arguments must come from
// this registry; a copy of one would not match.
bool TypeRegistry::IsA(const TypeInfo& actual, const TypeInfo& wanted) const {
    for (const TypeInfo* t = &actual; t; t = t->base ? Find(*t->base) : nullptr) {
        if (t == &wanted)
            return true;
    }
    return false;
}

// Gives nullptr for every value that names no object: no node list, null, the -1 placeholder or an
// index past the end. With four nodes only 0 to 3 give an object.
GameObject* FieldContext::Node(const Json& value) const {
    if (!nodes || !value.is_object() || !value.contains("$node"))
        return nullptr;
    auto index = value["$node"].get<long long>();
    if (index < 0 || static_cast<size_t>(index) >= nodes->size())
        return nullptr;
    return (*nodes)[static_cast<size_t>(index)];
}

// Only logs; loading goes on. Parts of the context that were not filled in show as "?", and an
// unregistered type appears under the name the compiler gives it.
void FieldContext::MissingComponent(const GameObject& node, std::type_index wanted) const {
    const std::string& name = TypeNameOf(wanted);
    auto text = [](const std::string* s) { return s ? *s : std::string("?"); };
    Log::Error("Template ", text(file), ".json, object \"", text(object), "\", field ", text(type), ".",
               text(field), ": the referenced object \"", node.name, "\" has no ",
               name.empty() ? std::string(wanted.name()) : name, "; the reference stays empty");
}

std::string JsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        // The library stores numbers in three ways, but an author sees one kind, so the messages
        // do too.
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a number";
        default:
            return "something else";
    }
}

// Accepts the authored form and the resolved one, while CheckReference below takes only the
// resolved one.
bool IsReference(const Json& j) {
    return j.is_object() && (j.contains("ref") || j.contains("$node"));
}

bool CheckReference(const Json& j, std::string& error) {
    if (j.is_null())
        return true;
    // Any integer passes, also -1, because fields are checked before the targets are known.
    if (j.is_object() && j.contains("$node") && j["$node"].is_number_integer())
        return true;
    error = "expected a reference {\"ref\": \"path\"} or null, found " + j.dump();
    return false;
}

// Null stands for no asset. Only the path is tested; nothing is loaded here.
bool CheckAssetPath(const Json& j, std::string& error) {
    if (j.is_null())
        return true;
    if (!j.is_string()) {
        error = "expected a resource path string, found " + JsonKindName(j);
        return false;
    }
    if (!Resources::IsValidPath(j.get<std::string>())) {
        error = "resource path \"" + j.get<std::string>() + "\" leaves the resource root";
        return false;
    }
    return true;
}

std::shared_ptr<Asset> LoadAssetForField(const std::string& path) {
    return Resources::Load(path);
}

// Keys missing from the object are allowed; unknown ones are not. Each level puts its key in front
// of the error, so a fault inside nested records reads like "outer: inner: expected a number,
// found a string".
bool CheckRecord(std::type_index type, const Json& j, std::string& error) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) {
        error = "field type is not registered";
        return false;
    }
    if (!j.is_object()) {
        error = "expected an object for " + info->name + ", found " + JsonKindName(j);
        return false;
    }
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = TypeRegistry::Get().FindField(*info, key);
        if (!f) {
            error = info->name + " has no field \"" + key + "\"";
            return false;
        }
        if (!f->check(value, error)) {
            error = key + ": " + error;
            return false;
        }
    }
    return true;
}

// Only keys present in the JSON are written, so other members keep the values the object already
// has.
void ApplyRecord(std::type_index type, void* object, const Json& j, const FieldContext& ctx) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info)
        return;
    for (auto& [key, value] : j.items()) {
        if (const FieldInfo* f = TypeRegistry::Get().FindField(*info, key))
            f->apply(object, value, ctx);
    }
}

namespace fieldjson {

bool IsNull(const Json& j) {
    return j.is_null();
}

bool CheckNumber(const Json& j, std::string& error) {
    if (j.is_number())
        return true;
    error = "expected a number, found " + JsonKindName(j);
    return false;
}

// Expects a number; get<double> throws on a string, so CheckNumber has to come first. Unsigned is
// asked first because is_number_integer is true for unsigned values too. Those are compared with
// max alone, which assumes min is not above zero.
bool CheckIntegerRange(const Json& j, long long min, unsigned long long max, std::string& error) {
    bool fits = false;
    if (j.is_number_unsigned()) {
        fits = j.get<unsigned long long>() <= max;
    } else if (j.is_number_integer()) {
        long long n = j.get<long long>();
        // A negative n passes on min alone; casting it to unsigned would turn it into a huge
        // number and fail the comparison with max.
        fits = n >= min && (n < 0 || static_cast<unsigned long long>(n) <= max);
    } else {
        double d = j.get<double>();
        // A float loses its fraction when read, so anything strictly between min - 1 and max + 1
        // fits: for 0 to 255, 255.9 is accepted and 256.0 is not. The upper limit is built as 2 *
        // (255 / 2 + 1) = 256, because max + 1 would wrap to 0 for the largest 64-bit value. It is
        // exact for odd max, which the limits of integer types are.
        fits = d > static_cast<double>(min) - 1.0 && d < 2.0 * static_cast<double>(max / 2 + 1);
    }
    if (!fits) {
        error = "expected a number from " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
                j.dump();
    }
    return fits;
}

// Converts without a range test, so CheckIntegerRange must have passed for integer types.
template <class V>
V ReadNumber(const Json& j) {
    return j.get<V>();
}
// The template's body is visible only in this source file, so each number type used elsewhere
// needs its line here; one left out fails at link time.
template char ReadNumber<char>(const Json&);
template signed char ReadNumber<signed char>(const Json&);
template unsigned char ReadNumber<unsigned char>(const Json&);
template short ReadNumber<short>(const Json&);
template unsigned short ReadNumber<unsigned short>(const Json&);
template int ReadNumber<int>(const Json&);
template unsigned ReadNumber<unsigned>(const Json&);
template long ReadNumber<long>(const Json&);
template unsigned long ReadNumber<unsigned long>(const Json&);
template long long ReadNumber<long long>(const Json&);
template unsigned long long ReadNumber<unsigned long long>(const Json&);
template float ReadNumber<float>(const Json&);
template double ReadNumber<double>(const Json&);
template long double ReadNumber<long double>(const Json&);

bool CheckBool(const Json& j, std::string& error) {
    if (j.is_boolean())
        return true;
    error = "expected true or false, found " + JsonKindName(j);
    return false;
}

bool ReadBool(const Json& j) {
    return j.get<bool>();
}

bool CheckString(const Json& j, std::string& error) {
    if (j.is_string())
        return true;
    error = "expected a string, found " + JsonKindName(j);
    return false;
}

std::string ReadString(const Json& j) {
    return j.get<std::string>();
}

// The length must match exactly. Integers count as numbers, so [0, 1, 0] is as good as [0.0, 1.0,
// 0.0].
bool CheckFloats(const Json& j, int count, std::string& error) {
    if (j.is_array() && j.size() == static_cast<size_t>(count)) {
        bool ok = true;
        for (auto& v : j)
            ok = ok && v.is_number();
        if (ok)
            return true;
    }
    error = "expected an array of " + std::to_string(count) + " numbers";
    return false;
}

// out must have room for count floats, and CheckFloats must have passed with the same count:
// indexing a const array past its end is undefined.
void ReadFloats(const Json& j, float* out, int count) {
    for (int i = 0; i < count; ++i)
        out[i] = j[static_cast<size_t>(i)].get<float>();
}

// An integer is accepted without looking at the enum's table; a string has to be a registered
// name. A float such as 2.0 is neither and is refused.
bool CheckEnum(std::type_index type, const Json& j, std::string& error) {
    if (j.is_number_integer())
        return true;
    if (j.is_string() && TypeRegistry::Get().EnumValue(type, j.get<std::string>()))
        return true;
    error = "expected an enum name or number, found " + j.dump();
    return false;
}

long long ReadEnum(std::type_index type, const Json& j) {
    if (j.is_number_integer())
        return j.get<long long>();
    // The result is taken without testing it, so a name must have passed CheckEnum for the same
    // type.
    return *TypeRegistry::Get().EnumValue(type, j.get<std::string>());
}

bool CheckArray(const Json& j, std::string& error) {
    if (j.is_array())
        return true;
    error = "expected an array, found " + JsonKindName(j);
    return false;
}

// Meaningful for arrays only; the library reports 1 for a plain number or string and 0 for null.
size_t ArraySize(const Json& j) {
    return j.size();
}

// Returns a reference into j, valid only while j lives unchanged. The index must be below
// ArraySize.
const Json& ArrayItem(const Json& j, size_t index) {
    return j[index];
}

}  // namespace fieldjson

}  // namespace zv
