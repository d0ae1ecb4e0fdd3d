// SPDX-License-Identifier: MIT
// One linked GLSL program with its uniform locations looked up once. Only
// used while a GL context is current.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace zv {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False (logged with the compiler's message) when it does not build.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Release();
    void Use() const;
    bool valid() const { return program_ != 0; }

    void Set(const char* name, int value);
    void Set(const char* name, float value);
    void Set(const char* name, const glm::vec2& value);
    void Set(const char* name, const glm::vec3& value);
    void Set(const char* name, const glm::vec4& value);
    void Set(const char* name, const glm::mat3& value);
    void Set(const char* name, const glm::mat4& value);

private:
    int Location(const char* name);

    unsigned program_ = 0;
    uint64_t context_ = 0;
    std::unordered_map<std::string, int> locations_;
};

}  // namespace zv
