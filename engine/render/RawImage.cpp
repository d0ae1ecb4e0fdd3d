// SPDX-License-Identifier: MIT
#include "engine/render/RawImage.h"

#include "engine/render/Texture.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Registers RawImage over Graphic's fields with preserveAspect alone; `texture` is left out, being
// run-time state.
ZV_REGISTER_TYPE(RawImage) {
    type.Base<Graphic>().Field("preserveAspect", &RawImage::preserveAspect);
}

}  // namespace zv
