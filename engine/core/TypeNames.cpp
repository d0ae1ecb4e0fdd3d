// SPDX-License-Identifier: MIT
#include "engine/core/TypeNames.h"

#include <unordered_map>

namespace zv {

namespace {
// Built on the first call, so names can be registered during static initialisation, whatever order
// the files run in.
std::unordered_map<std::type_index, std::string>& Names() {
    static std::unordered_map<std::type_index, std::string> names;
    return names;
}
}  // namespace

void SetTypeName(std::type_index type, const std::string& name) {
    Names()[type] = name;
}

const std::string& TypeNameOf(std::type_index type) {
    // The reference returned must outlive the call.
    static const std::string empty;
    auto it = Names().find(type);
    return it == Names().end() ? empty : it->second;
}

}  // namespace zv
