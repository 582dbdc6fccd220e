// The object factory: type code to maker. Every object class's code has a slot; a class
// registers its maker when it is part of the program, and a code without one is refused.
#include "scene/object/Object.h"

namespace {
struct FactorySlot {
    OSIType type;
    bool singleton;
    Object::Maker maker;
};

FactorySlot gSlots[] = {
    {"MESH"_4cc, false, nullptr}, {"CAM "_4cc, false, nullptr}, {"CAMF"_4cc, true, nullptr},
    {"CAMR"_4cc, true, nullptr},  {"CAMT"_4cc, true, nullptr},  {"CAMI"_4cc, true, nullptr},
    {"WAX "_4cc, false, nullptr}, {"TIN "_4cc, false, nullptr}, {"BSPH"_4cc, false, nullptr},
    {"LIGP"_4cc, false, nullptr}, {"LIGR"_4cc, false, nullptr}, {"LIGS"_4cc, false, nullptr},
    {"VSMO"_4cc, false, nullptr}, {"SHDR"_4cc, false, nullptr}, {"IMAG"_4cc, false, nullptr},
    {"WRLD"_4cc, true, nullptr},  {"PROJ"_4cc, true, nullptr},
};

FactorySlot* FindSlot(OSIType type) {
    for (FactorySlot& s : gSlots) {
        if (s.type == type) return &s;
    }
    return nullptr;
}
} // namespace

Object* Object::Create(OSIType type) {
    const FactorySlot* slot = FindSlot(type);
    return slot && slot->maker ? slot->maker() : nullptr;
}

Object::Maker Object::RegisterType(OSIType type, Maker maker, bool* accepted) {
    FactorySlot* slot = FindSlot(type);
    if (accepted) *accepted = slot != nullptr;
    if (!slot) return nullptr;
    Maker previous = slot->maker;
    slot->maker = maker;
    return previous;
}

bool Object::IsRegistered(OSIType type) {
    const FactorySlot* slot = FindSlot(type);
    return slot && slot->maker;
}

bool Object::IsSingletonType(OSIType type) {
    const FactorySlot* slot = FindSlot(type);
    return slot && slot->singleton;
}
