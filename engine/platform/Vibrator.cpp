#include "engine/platform/Vibrator.h"

namespace zv {

namespace {
std::unique_ptr<Vibrator>& Current() {
    static std::unique_ptr<Vibrator> current;
    return current;
}
}  // namespace

Vibrator& Vibrator::Get() {
    auto& current = Current();
    if (!current)
        current = std::make_unique<DesktopVibrator>();
    return *current;
}

void Vibrator::Set(std::unique_ptr<Vibrator> vibrator) {
    Current() = std::move(vibrator);
}

}  // namespace zv
