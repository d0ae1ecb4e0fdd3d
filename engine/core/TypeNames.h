// SPDX-License-Identifier: MIT
// Registered names of component types, so a component added from code gets
// the same typeName() as one read from a template. Filled by the registry.
#pragma once

#include <string>
#include <typeindex>

namespace zv {

void SetTypeName(std::type_index type, const std::string& name);
// Empty when the type was never registered.
const std::string& TypeNameOf(std::type_index type);

}  // namespace zv
