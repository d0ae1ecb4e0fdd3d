// SPDX-License-Identifier: MIT
#version 330 core
void main() {}
