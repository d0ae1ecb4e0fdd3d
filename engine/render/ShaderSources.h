// SPDX-License-Identifier: MIT
// The GLSL sources of the engine's shaders. Each is written in
// engine/render/shaders/<name>.glsl and compiled in as a string at build time
// (cmake/EmbedShaders.cmake). The surface shader has no "#version" line of
// its own: it is built in variants, each that line and its "#define"s
// (TEXTURED, SHADOWED, GLOSSY, LIT) followed by the source.
#pragma once

namespace zv::shaders {

extern const char* const SURFACE_VERT;
extern const char* const SURFACE_FRAG;
extern const char* const SHADOW_DEPTH_VERT;
extern const char* const SHADOW_DEPTH_FRAG;
extern const char* const SKY_VERT;
extern const char* const SKY_FRAG;
extern const char* const PARTICLE_VERT;
extern const char* const UI_VERT;
// Texture times vertex colour: particles and the UI.
extern const char* const TEXTURED_COLOR_FRAG;

}  // namespace zv::shaders
