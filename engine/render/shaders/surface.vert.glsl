// SPDX-License-Identifier: MIT
// The surface shader. It is built in variants, each this source after a
// "#version" line and the "#define"s of what the surface needs: TEXTURED,
// SHADOWED, GLOSSY, LIT (see ShaderSources.h).
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uST;
// Depth in front of the camera for the haze: dot(xyz, world) + w.
uniform vec4 uHazePlane;
out float vHazeDepth;
#ifdef LIT
uniform vec3 uCameraPos;
out vec3 vToCamera;
out vec3 vNormal;
#endif
#ifdef SHADOWED
// Light clip space already scaled to shadow-map texture coordinates.
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vShadow;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
#ifdef LIT
    vec3 normal = normalize(aNormalMatrix * aNormal);
    vNormal = normal;
    vToCamera = uCameraPos - world.xyz;
#endif
#ifdef SHADOWED
    // The light is directional, its projection orthographic: no divide by w.
    vShadow = (uShadowMatrix * vec4(world.xyz + normal * uNormalOffset, 1.0)).xyz;
#endif
#ifdef TEXTURED
    vUv = aUv * uST.xy + uST.zw;
#endif
    vHazeDepth = dot(uHazePlane.xyz, world.xyz) + uHazePlane.w;
    gl_Position = uViewProj * world;
}
