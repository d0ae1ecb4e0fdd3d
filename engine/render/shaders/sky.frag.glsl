// SPDX-License-Identifier: MIT
#version 330 core
// A vertical gradient across the screen, uBottom at the bottom to uTop at
// the top, so both colours show whatever way the camera looks.
in vec2 vNdc;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    float t = smoothstep(0.0, 1.0, vNdc.y * 0.5 + 0.5);
    fragColor = mix(uBottom, uTop, t) * uTint;
}
