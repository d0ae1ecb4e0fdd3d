// SPDX-License-Identifier: MIT
#include "engine/ui/FocusTarget.h"

namespace zv {

// Decides whether the target can take focus; scope, onPress and screenRect must be set, and
// available is asked last.
bool FocusTarget::IsAvailable() const {
    if (!isActiveAndEnabled() || !scope || !scope->activeInHierarchy() || !onPress || !screenRect)
        return false;
    return !available || available();
}

}  // namespace zv
