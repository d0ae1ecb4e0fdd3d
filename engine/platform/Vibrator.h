// SPDX-License-Identifier: MIT
// The device vibrator. The game asks for one vibration of a number of
// milliseconds; phones would buzz, the desktop has no vibrator and does
// nothing, and the recording form keeps every request for tests.
#pragma once

#include <memory>
#include <vector>

namespace zv {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual void Vibrate(long milliseconds) = 0;

    // The vibrator in use; the desktop form unless one was set.
    static Vibrator& Get();
    // nullptr goes back to the desktop form.
    static void Set(std::unique_ptr<Vibrator> vibrator);
};

// A desktop machine cannot vibrate: requests are accepted and dropped.
class DesktopVibrator : public Vibrator {
public:
    void Vibrate(long) override {}
};

class RecordingVibrator : public Vibrator {
public:
    void Vibrate(long milliseconds) override { requests.push_back(milliseconds); }
    std::vector<long> requests;
};

}  // namespace zv
