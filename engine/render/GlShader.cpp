// SPDX-License-Identifier: MIT
#include "engine/render/GlShader.h"

#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"

namespace zv {

namespace {
// The driver's message about a shader or program that failed.
std::string InfoLog(GLuint object, void (*getiv)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint length = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing zero and is 0 without a message; one zeroed byte at least
    // keeps the result a valid empty string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
    getLog(object, length, nullptr, text.data());
    return text.data();
}

#ifdef __EMSCRIPTEN__
// One source for both targets: the desktop's "#version 330 core" line gives
// way to GLSL ES 3.00's, with the default precisions ES asks for, at the very
// start (ES allows nothing before it, not even a comment).
constexpr const char* DESKTOP_VERSION = "#version 330 core\n";
constexpr const char* ES_PROLOGUE =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
std::string ForTarget(const char* source) {
    std::string text(source);
    if (size_t at = text.find(DESKTOP_VERSION); at != std::string::npos)
        text.erase(at, std::char_traits<char>::length(DESKTOP_VERSION));
    // The prologue goes in front even when the source has no desktop version line to remove.
    return ES_PROLOGUE + text;
}
#endif

// Returns the shader's name, which the caller must delete, or 0 after logging the message and
// deleting the failed object.
GLuint Compile(const std::string& name, GLenum kind, const char* source) {
#ifdef __EMSCRIPTEN__
    // The converted text needs a named local, because `source` points into it until glShaderSource
    // has copied it.
    std::string esSource = ForTarget(source);
    source = esSource.c_str();
#endif
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::Error("Shader ", name, (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"),
                   " does not compile: ", InfoLog(shader, glGetShaderiv, glGetShaderInfoLog));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GlShader::~GlShader() {
    Release();
}

void GlShader::Release() {
    // Program names mean something only in the context that made them, so in another one the
    // number is just forgotten; deleting it there could hit an unrelated program.
    if (program_ && context_ == GpuContext::Current())
        glDeleteProgram(program_);
    program_ = 0;
    locations_.clear();
}

// Releases the old program first, so after a failed build valid() is false rather than the former
// shader staying in use.
bool GlShader::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    Release();
    FrameProfile::Timer timer(FrameProfile::SHADER);
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run logs the errors of both; the one that
    // did compile is deleted here.
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached is only marked for deletion and goes away with its program, so this
    // covers the link failure below too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("Shader ", name,
                   " does not link: ", InfoLog(program, glGetProgramiv, glGetProgramInfoLog));
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    context_ = GpuContext::Current();
    return true;
}

void GlShader::Use() const {
    glUseProgram(program_);
}

// Remembers a result of -1 (no such active uniform) as well; glUniform calls ignore that location.
int GlShader::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end())
        return it->second;
    int loc = glGetUniformLocation(program_, name);
    locations_.emplace(name, loc);
    return loc;
}

// glUniform writes to the program in use while Location() asks program_, so Use() must come before
// any Set().
void GlShader::Set(const char* name, int value) {
    glUniform1i(Location(name), value);
}
void GlShader::Set(const char* name, float value) {
    glUniform1f(Location(name), value);
}
void GlShader::Set(const char* name, const glm::vec2& v) {
    glUniform2fv(Location(name), 1, glm::value_ptr(v));
}
void GlShader::Set(const char* name, const glm::vec3& v) {
    glUniform3fv(Location(name), 1, glm::value_ptr(v));
}
void GlShader::Set(const char* name, const glm::vec4& v) {
    glUniform4fv(Location(name), 1, glm::value_ptr(v));
}
void GlShader::Set(const char* name, const glm::mat3& m) {
    // GL_FALSE: glm already stores matrices by column, as GL expects them.
    glUniformMatrix3fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void GlShader::Set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace zv
