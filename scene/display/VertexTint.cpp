// Tint: the display colours washed most of the way (200/256) towards one colour, as the model
// view shows an object the current tool does not work on.
#include "scene/display/PackedColour.h"
#include "scene/object/Object.h"

void Object::Tint(const OSIFloatColor& colour) {
    TintVertexColours(colour);
}

void Object::TintVertexColours(const OSIFloatColor& colour) {
    const uint32_t target = PackFloatColour(colour.r, colour.g, colour.b);
    for (MeshVertex* v = vertices; v; v = v->next) {
        const uint32_t old = v->displayColour;
        v->displayColour = (old & 0xFF000000u) | MixChannels(old, 56, target, 200);
    }
}
