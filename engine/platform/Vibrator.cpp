// SPDX-License-Identifier: MIT
#include "engine/platform/Vibrator.h"

#include "engine/platform/ServiceSlot.h"

namespace zv {

namespace {
// Holds the one vibrator slot that Get and Set share, created on first use; an empty slot makes
// the desktop form.
ServiceSlot<Vibrator, DesktopVibrator>& Slot() {
    static ServiceSlot<Vibrator, DesktopVibrator> slot;
    return slot;
}
}  // namespace

Vibrator& Vibrator::Get() {
    return Slot().Get();
}

void Vibrator::Set(std::unique_ptr<Vibrator> vibrator) {
    Slot().Set(std::move(vibrator));
}

}  // namespace zv
