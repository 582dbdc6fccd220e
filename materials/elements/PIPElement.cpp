// The picture-in-picture element: the rectangle test and the stretched inside coordinates.
#include "materials/elements/PIPElement.h"

#include <algorithm>

namespace {
constexpr OSIFloatColor kOutsideInside[] = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
} // namespace

SEPIP::SEPIP() : SEComposite(2, kOutsideInside) {}

SEPIP* SEPIP::Create() {
    return OSICreate<SEPIP>();
}

void* SEPIP::Scalar(int32_t i) {
    void* fields[] = {&top, &left, &bottom, &right};
    return fields[i];
}

const ShaderElement* SEPIP::Choose(float u, float v, float* su, float* sv) const {
    const float umin = std::min(left, right), umax = std::max(left, right);
    const float vmin = std::min(top, bottom), vmax = std::max(top, bottom);
    // Lower bounds in, upper bounds out: an empty rectangle holds no point (and no division by
    // zero follows).
    if (!(u >= umin && u < umax && v >= vmin && v < vmax)) {
        *su = u;
        *sv = v;
        return Sub(0);
    }
    *su = (u - left) / (right - left);
    *sv = (v - top) / (bottom - top);
    return Sub(1);
}

void SEPIP::Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const {
    float su, sv;
    Choose(u, v, &su, &sv)->Evaluate(colour, paintWeight, su, sv);
    colour->r *= amount;
    colour->g *= amount;
    colour->b *= amount;
    *paintWeight *= amount;
}

void SEPIP::EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                           float v) const {
    float su, sv;
    Choose(u, v, &su, &sv)->EvaluateColour(colour, painted, su, sv);
    colour->r *= amount;
    colour->g *= amount;
    colour->b *= amount;
}
