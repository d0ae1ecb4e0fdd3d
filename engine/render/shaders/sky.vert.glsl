// SPDX-License-Identifier: MIT
#version 330 core
// The world point on the far plane behind each pixel, before its divide
// (linear across the screen, so it interpolates exactly).
uniform mat4 uInverseViewProj;
out vec2 vNdc;
out vec4 vFar;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    vFar = uInverseViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
