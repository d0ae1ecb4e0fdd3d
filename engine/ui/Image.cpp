// SPDX-License-Identifier: MIT
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/resources/TypeRegistry.h"

namespace zv {

// Limits the fill when it is read and registers Image with its enums; fillAmount keeps what was
// written, so 1.5 stays stored while this returns 1.
float Image::clampedFill() const {
    return std::clamp(fillAmount, 0.0f, 1.0f);
}

ZV_REGISTER_TYPE(Image) {
    TypeRegistry::Get().RegisterEnum<ImageType>(
        {{"SIMPLE", ImageType::SIMPLE}, {"SLICED", ImageType::SLICED}, {"FILLED", ImageType::FILLED}});
    TypeRegistry::Get().RegisterEnum<FillMethod>({{"HORIZONTAL", FillMethod::HORIZONTAL},
                                                  {"VERTICAL", FillMethod::VERTICAL},
                                                  {"RADIAL360", FillMethod::RADIAL360}});
    // Base records only Graphic's type index, so Graphic may register after Image; the order of
    // start-up registration across .cpp files is not fixed.
    type.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        // A template names its components with "type", so there the kind
        // of image is written "imageType".
        .Field("type", &Image::type)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace zv
