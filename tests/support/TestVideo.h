// SPDX-License-Identifier: MIT
// Small videos made at test time with FFmpeg's own encoders, for the video
// player's tests: every frame a different picture (a bar that moves across
// and a background whose colour turns), so two frames never look alike.
#pragma once

#include <string>

namespace zvtest {

struct TestVideoOptions {
    int width = 160;
    int height = 90;
    int frames = 12;
    int fps = 12;
    // "mp4" (MPEG-4 part 2 in MP4) or "avi" (the same pictures in AVI, a
    // container the player does not take).
    std::string container = "mp4";
};

// The file's bytes; empty (with a test failure) when it could not be made.
std::string MakeTestVideo(const TestVideoOptions& options = {});

}  // namespace zvtest
