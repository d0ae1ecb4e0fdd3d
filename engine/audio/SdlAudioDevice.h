// SPDX-License-Identifier: MIT
// The sound card through SDL2: opens a 48000 Hz stereo float device whose
// callback thread pulls every buffer from AudioMixer::Get(). While it is
// open the null device stays idle. Open and Close are main-thread calls.
#pragma once

namespace zv {

class SdlAudioDevice {
public:
    // False (logged) when SDL has no audio device to give.
    static bool Open();
    static void Close();
    static bool IsOpen();
    // Buffers the callback has filled since Open.
    static long callbackCount();
};

}  // namespace zv
