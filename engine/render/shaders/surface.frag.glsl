// SPDX-License-Identifier: MIT
// The surface shader's fragment stage, in the same variants as surface.vert.
uniform vec4 uColor;
// Distance haze (RenderSettings): its colour; where it starts, its density.
in float vHazeDepth;
uniform vec3 uHazeColor;
uniform vec2 uHaze;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
#ifdef LIT
in vec3 vToCamera;
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
#endif
#ifdef GLOSSY
uniform float uGloss;
// The highlight exponent over ln 2, for exp2.
uniform float uSpecularPower;
#endif
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
#endif
out vec4 fragColor;

#ifdef SHADOWED
float Shadow() {
    // Each tap is filtered between four texels by the sampler; outside the
    // map its border reads as lit. Four taps on a rotated grid: a soft edge
    // a few texels wide.
    float s = texture(uShadowMap, vec3(vShadow.xy + vec2(-0.6, -1.4) * uShadowTexel, vShadow.z));
    s += texture(uShadowMap, vec3(vShadow.xy + vec2(1.4, -0.6) * uShadowTexel, vShadow.z));
    s += texture(uShadowMap, vec3(vShadow.xy + vec2(0.6, 1.4) * uShadowTexel, vShadow.z));
    s += texture(uShadowMap, vec3(vShadow.xy + vec2(-1.4, 0.6) * uShadowTexel, vShadow.z));
    return s * 0.25;
}
#endif

vec3 Hazed(vec3 color) {
    return mix(color, uHazeColor, 1.0 - exp2(-max(vHazeDepth - uHaze.x, 0.0) * uHaze.y));
}

void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uMainTex, vUv) * uColor;
#else
    vec4 albedo = uColor;
#endif
#ifndef LIT
    fragColor = vec4(Hazed(albedo.rgb), albedo.a);
#else
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    vec3 v = normalize(vToCamera);
    float ndl = dot(n, l);
    float diffuse = clamp(ndl * 0.85 + 0.15, 0.0, 1.0);
#ifdef SHADOWED
    float lit = mix(1.0, Shadow(), uShadowStrength * smoothstep(-0.1, 0.2, ndl));
#else
    float lit = 1.0;
#endif
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * 0.22;
    vec3 color = albedo.rgb * (ambient + uLightColor * diffuse * lit + uAmbientSky * rim);
#ifdef GLOSSY
    // exp2(k (x - 1)) follows pow(x, k ln 2) closely where a highlight shows,
    // for one exp2 instead of a log2 and an exp2.
    vec3 h = normalize(l + v);
    float specular = exp2(uSpecularPower * (max(dot(n, h), 0.0) - 1.0)) * uGloss * step(0.0, ndl);
    color += uLightColor * specular * 0.5 * lit;
#endif
    fragColor = vec4(Hazed(color), albedo.a);
#endif
}
