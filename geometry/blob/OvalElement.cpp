// Blob elements: the derived terms, the field, bounds, the element record and list handling.
#include "geometry/blob/OvalElement.h"

#include <cmath>
#include <new>
#include <utility>

#include "scene/object/ChunkIO.h"
#include "scene/object/KeyBlend.h"

namespace {
// Sub-chunk tags shared by Write and Read; changing a number makes records already saved
// unreadable.
constexpr uint32_t kSubCentre = 0, kSubDirection = 1, kSubRadius = 2, kSubEnergy = 3,
                   kSubOblateness = 4;

bool Finite(const OSIVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

OvalElement* OvalElement::Create(OSIType) {
    return new (std::nothrow) OvalElement;
}

void OvalElement::DeleteList(OvalElement** head) {
    while (*head) {
        // The successor is taken before the delete, because next is gone with the element.
        OvalElement* e = *head;
        *head = e->next;
        delete e;
    }
}

void OvalElement::DeleteAt(OvalElement** head, int32_t position) {
    if (position < 0 || !*head) return;
    if (position == 0) {
        OvalElement* e = *head;
        *head = e->next;
        delete e;
        return;
    }
    // The head has no predecessor, so the cases from 1 up look for the element before the
    // position: for position 2 the loop steps once and stops on element 1.
    OvalElement* before = *head;
    for (int32_t i = 1; i < position && before; ++i)
        before = before->next;
    // A position equal to the count ends here, with `before` on the last element and nothing after
    // it.
    if (!before || !before->next) return;
    OvalElement* e = before->next;
    before->next = e->next;
    delete e;
}

int32_t OvalElement::CountList(const OvalElement* head) {
    int32_t n = 0;
    for (; head; head = head->next)
        ++n;
    return n;
}

bool OvalElement::IsDegenerate() const {
    if (!std::isfinite(radius) || !std::isfinite(energy) || !std::isfinite(oblateness) ||
        !Finite(centre) || !Finite(direction))
        return true;
    // The sign of the energy is not tested: a negative one is valid and gives a negative field.
    return !(radius > 0.0f) || !(oblateness > 0.0f);
}

bool OvalElement::GetBounds(OSIBox3* box) const {
    if (!std::isfinite(radius) || !std::isfinite(oblateness) || !Finite(centre)) return false;
    const float cross = radius * oblateness;
    // A cube of the larger semi-axis holds the ellipsoid whichever way a unit direction points.
    // Radius 50 with oblateness 0.5 gives 50, with oblateness 2 it gives 100.
    const float e = cross >= radius ? cross : radius;
    // Two finite factors can still overflow in the product.
    if (!std::isfinite(e)) return false;
    box->Set({centre.x - e, centre.y - e, centre.z - e},
             {centre.x + e, centre.y + e, centre.z + e});
    return true;
}

void OvalElement::Update() {
    if (IsDegenerate()) {
        // Every evaluation then finds w = 4 and gives 0.
        axialScale = {0.0f, 0.0f, 0.0f};
        radialScale = {0.0f, 0.0f, 0.0f};
        axialOffset = -2.0f;
    } else {
        // The radius is the true semi-axis only for a direction of unit length, and nothing is
        // normalised here. With radius 50 and direction (0, 1, 0) the axial scale is (0, 0.02, 0).
        direction.Scale(axialScale, 1.0f / radius);
        axialScale.Scale(radialScale, 1.0f / oblateness);
        axialOffset = Dot(centre, axialScale);
    }
    const OSIVector3& c = centre;
    const OSIVector3& b = radialScale;
    crossTerms = {c.y * b.z - c.z * b.y, c.x * b.z - c.z * b.x, c.x * b.y - c.y * b.x};
    // In a degenerate element an infinite centre times the zero scales gives NaN; clearing it
    // keeps w at 4.
    if (!Finite(crossTerms)) crossTerms = {0.0f, 0.0f, 0.0f};
}

float OvalElement::Evaluate(const OSIVector3& p) const {
    const OSIVector3& b = radialScale;
    const double u = double(Dot(p, axialScale)) - axialOffset;
    // The three terms are the components of (p - centre) x radialScale, the middle one with its
    // sign reversed as in Update, which squaring hides. Together they measure the distance from
    // the axis in units of radius x oblateness.
    const double m1 = double(p.y * b.z - p.z * b.y) - crossTerms.x;
    const double m2 = double(p.x * b.z - p.z * b.x) - crossTerms.y;
    const double m3 = double(p.x * b.y - p.y * b.x) - crossTerms.z;
    const float w = float(u * u + m1 * m1 + m2 * m2 + m3 * m3);
    if (!(w <= 1.0f)) return 0.0f; // also a point so far away that w is not a number
    // With the default element, a point 25 along the axis has u = 0.5 and w = 0.25, so the field
    // is 0.75 x 1.5 / 0.36111, about 3.12.
    return float((1.0 - double(w)) * double(energy) / (double(w) + 0.11111));
}

OSIErr OvalElement::Write(OSIFile* f, int32_t* outSize) const {
    // The file is not touched on this path.
    if (outSize) {
        *outSize = kOvalElementRecordSize;
        return kOSINoErr;
    }
    // The size in a header leaves out the header's own 8 bytes: 76 = two vectors of 8 + 12 and
    // three scalars of 8 + 4.
    if (OSIErr err = WriteChunkHeader(f, kOvalElementType, kOvalElementRecordSize - 8)) return err;
    if (OSIErr err = WriteChunkHeader(f, kSubCentre, 12)) return err;
    for (float v : {centre.x, centre.y, centre.z}) {
        if (OSIErr err = f->WriteFloat(v)) return err;
    }
    if (OSIErr err = WriteChunkHeader(f, kSubDirection, 12)) return err;
    for (float v : {direction.x, direction.y, direction.z}) {
        if (OSIErr err = f->WriteFloat(v)) return err;
    }
    const std::pair<uint32_t, float> scalars[] = {
        {kSubRadius, radius}, {kSubEnergy, energy}, {kSubOblateness, oblateness}};
    for (const auto& [tag, v] : scalars) {
        if (OSIErr err = WriteChunkHeader(f, tag, 4)) return err;
        if (OSIErr err = f->WriteFloat(v)) return err;
    }
    return kOSINoErr;
}

// Values whose sub-chunk is absent stay as they were, and the derived terms are not recomputed, so
// Update must follow.
OSIErr OvalElement::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kSubCentre:
        case kSubDirection: {
            // Checked before the first read, so a short sub-chunk leaves the vector unchanged.
            if (n < 12) return kChunkErrDamaged;
            OSIVector3& v = tag == kSubCentre ? centre : direction;
            for (float* c : {&v.x, &v.y, &v.z}) {
                if (OSIErr err = f->ReadLong(c)) return err;
            }
            return kOSINoErr;
        }
        case kSubRadius:
        case kSubEnergy:
        case kSubOblateness:
            if (n < 4) return kChunkErrDamaged;
            return f->ReadLong(tag == kSubRadius   ? &radius
                               : tag == kSubEnergy ? &energy
                                                   : &oblateness);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

// The link stays, so the target keeps its place in its own list; the derived terms are not copied
// and need Update.
void OvalElement::CopyFrom(const OvalElement& other) {
    selected = other.selected;
    radius = other.radius;
    energy = other.energy;
    oblateness = other.oblateness;
    centre = other.centre;
    direction = other.direction;
}

void KeyBlendBlobElements(OvalElement* e, const OvalElement* a, const OvalElement* b,
                          const OvalElement* c, const OvalElement* d, const KeyFrameWeights& w) {
    for (; e && a && b && c && d; e = e->next, a = a->next, b = b->next, c = c->next, d = d->next) {
        e->radius = KeyBlendFloat(a->radius, b->radius, c->radius, d->radius, w);
        e->energy = KeyBlendFloat(a->energy, b->energy, c->energy, d->energy, w);
        e->oblateness =
            KeyBlendFloat(a->oblateness, b->oblateness, c->oblateness, d->oblateness, w);
        KeyBlendVector3(e->centre, a->centre, b->centre, c->centre, d->centre, w);
        KeyBlendVector3(e->direction, a->direction, b->direction, c->direction, d->direction, w);
        // A blend of unit vectors is usually shorter than 1: halfway between (1, 0, 0) and (0, 1,
        // 0) it is about 0.707, which would stretch the ellipsoid in Update. The caller still has
        // to run Update on each element.
        Vector3Normalize(e->direction);
    }
}
