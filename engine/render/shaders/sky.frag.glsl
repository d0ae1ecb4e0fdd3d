// SPDX-License-Identifier: MIT
#version 330 core
// Without a ground: a vertical gradient across the screen, uBottom at the
// bottom to uTop at the top, so both colours show whatever way the camera
// looks. With one (uGround.w > 0): the world seen through each pixel. Below
// the horizon an endless plain at height uGround.y in uGroundColor, fading
// with depth into the haze, which is the horizon's colour; above it the sky
// rises from uBottom at the horizon to uTop overhead, with a glow round the
// sun.
in vec2 vNdc;
in vec4 vFar;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uTint;
uniform vec4 uGround;  // (unused, height, unused, on)
uniform vec4 uGroundColor;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;  // towards the sun
uniform vec4 uHazePlane;
uniform vec2 uHaze;
out vec4 fragColor;
void main() {
    if (uGround.w <= 0.0) {
        float t = smoothstep(0.0, 1.0, vNdc.y * 0.5 + 0.5);
        fragColor = mix(uBottom, uTop, t) * uTint;
        return;
    }
    vec3 ray = vFar.xyz / vFar.w - uCameraPos;
    float drop = uGround.y - uCameraPos.y;
    vec3 horizon = (uBottom * uTint).rgb;
    if (ray.y < 0.0 && drop < 0.0) {
        vec3 at = uCameraPos + ray * (drop / ray.y);
        float depth = dot(uHazePlane.xyz, at) + uHazePlane.w;
        float haze = 1.0 - exp2(-max(depth - uHaze.x, 0.0) * uHaze.y);
        fragColor = vec4(mix(uGroundColor.rgb, horizon, haze), 1.0);
        return;
    }
    vec3 dir = normalize(ray);
    vec3 sky = mix(horizon, (uTop * uTint).rgb, smoothstep(0.0, 0.55, dir.y));
    float sun = max(dot(dir, uSunDir), 0.0);
    sky += vec3(1.0, 0.92, 0.75) * (pow(sun, 48.0) * 0.6 + pow(sun, 6.0) * 0.18);
    fragColor = vec4(min(sky, vec3(1.0)), 1.0);
}
