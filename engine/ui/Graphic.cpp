// SPDX-License-Identifier: MIT
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace zv {

// Looks the RectTransform up anew on each call, and registers the fields that types such as Image
// inherit through Base.
RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

ZV_REGISTER_TYPE(Graphic) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace zv
