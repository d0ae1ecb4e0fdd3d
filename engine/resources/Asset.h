// SPDX-License-Identifier: MIT
// Base of everything Resources can load: templates, data assets (JSON with
// an "asset" type), clips, textures, meshes.
#pragma once

#include <string>

namespace zv {

class Asset {
public:
    virtual ~Asset() = default;
    // Resource path it was loaded from ("Prefabs/SK001"), without extension.
    std::string path;
};

}  // namespace zv
