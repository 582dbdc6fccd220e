// Outline extrusion: preparing the outline, then the parts of each bevel kind in their order.
#include "geometry/outline/OutlineExtrusion.h"

#include <array>
#include <cstddef>

namespace {
void CopyColor(float* to, const float* rgb) {
    to[0] = rgb[0], to[1] = rgb[1], to[2] = rgb[2];
}

uint32_t ColorByte(float c) {
    const double v = double(c) * 255.0;
    // Written so that NaN also gives 0. Both limits are tested before the cast, which is undefined
    // for values out of range; 0.5 gives 127.5 and so 127.
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255u : uint32_t(v);
}
} // namespace

OutlineExtrusion::~OutlineExtrusion() {
    // The Take methods set the slots they hand out to null, so those lists belong to the caller
    // and are not freed here.
    for (MeshVertex*& v : vertices_)
        VertexListFree(&v);
    for (MeshFace*& f : faces_)
        FaceListFree(&f);
}

void OutlineExtrusion::SetFaceColor(const float* rgb) {
    CopyColor(faceColor_, rgb);
}
void OutlineExtrusion::SetBevelColor(const float* rgb) {
    CopyColor(bevelColor_, rgb);
}
void OutlineExtrusion::SetSideColor(const float* rgb) {
    CopyColor(sideColor_, rgb);
}

void OutlineExtrusion::SetListColor(MeshVertex* list, const float* rgb) {
    // Red lands in bits 16..23, green in 8..15 and blue in 0..7: (1, 0.5, 0) becomes 0xFFFF7F00.
    const uint32_t word =
        0xFF000000u | ColorByte(rgb[0]) << 16 | ColorByte(rgb[1]) << 8 | ColorByte(rgb[2]);
    for (MeshVertex* v = list; v; v = v->next)
        v->colour = word;
}

// The order matters. Flattening comes before orientation, because the area sum treats stored
// points as corners and would count curve controls too. Orientation comes before the clockwise
// contours are dropped, so that mode 1 or 2 decides which ones those are. Numbering comes last, so
// that dropped contours leave no gaps in the numbers.
OSIErr OutlineExtrusion::Build(Outline* outline) {
    outline->DropSmallContours();
    if (OSIErr err = outline->FlattenAll(flattenAngle_, flattenTolerance_)) return err;
    if (orientationMode_ == 1) outline->ReverseAll();
    if (orientationMode_ == 2) outline->OrientByNesting();
    if (keepHoles_ == 0) outline->DropNegativeContours();
    outline->NumberPoints();
    return BuildParts(outline);
}

OSIErr OutlineExtrusion::BuildParts(Outline* o) {
    const double h = halfDepth_, b = bevelSize_;
    MeshVertex** V = vertices_;
    MeshFace** F = faces_;
    // Each step in order; the first failure is returned.
    OSIErr err = kOSINoErr;
    // Once err is set the remaining steps do nothing, so the slots keep what was built before the
    // failure.
    const auto step = [&err](auto&& f) {
        if (!err) err = f();
    };
    const auto cap = [&](int v, double z, int f) {
        step([&] { return o->BuildCap(&V[v], z, &F[f]); });
    };
    const auto contourRings = [&](int v, double z) {
        step([&] { return o->AppendContourRings(&V[v], float(z)); });
    };
    const auto offsetRings = [&](int v, double z) {
        step([&] { return o->AppendOffsetRings(&V[v], float(z)); });
    };
    // Reads the front cap from vertex and face slot 0, so cap must have filled them first.
    const auto mirror = [&](int v, double z, int f) {
        step([&] { return o->MirrorCap(&V[v], z, &F[f], V[0], F[0]); });
    };
    // V[a] and V[c] are read when the step runs; both rings must be in their slots by then.
    const auto contourStitch = [&](int a, int c, int f) {
        step([&] { return o->StitchContourRings(V[a], V[c], &F[f]); });
    };
    const auto offsetStitch = [&](int a, int c, int f) {
        step([&] { return o->StitchOffsetRings(V[a], V[c], &F[f]); });
    };
    const auto toOffset = [&](int a, int c, int f) {
        step([&] { return o->StitchContourToOffset(V[a], V[c], &F[f]); });
    };
    const auto fromOffset = [&](int a, int c, int f) {
        step([&] { return o->StitchOffsetToContour(V[a], V[c], &F[f]); });
    };
    // The offset contours must exist before rings are made from them, so the bevelled cases call
    // this first.
    const auto offsets = [&] { step([&] { return o->OffsetAll(b); }); };

    // A bevel size of zero or less selects the plain walls.
    const bool bevel = b > 0.0;
    const float* faceCol = faceColor_;
    const float* bevelCol = bevelColor_;
    const float* sideCol = sideColor_;
    std::array<const float*, kVertexSlots> colours{};
    switch (bevelKind_) {
    case 0:
        cap(0, 0.0, 0);
        colours = {faceCol};
        break;
    case 1:
        if (bevel) {
            offsets();
            // With halfDepth_ 25 and bevel 5 the caps lie at 30 and -30 and the offset rings at 25
            // and -25. Going 5 outward over 5 in depth gives the 45-degree slope.
            cap(0, h + b, 0);
            offsetRings(1, h);
            offsetRings(2, -h);
            mirror(3, -h - b, 4);
            toOffset(0, 1, 1);
            offsetStitch(1, 2, 2);
            fromOffset(2, 3, 3);
            // Each part shares its border vertices with its neighbour, so the bevels have no
            // vertices to carry a colour of their own and bevelColor_ is not used.
            colours = {faceCol, sideCol, sideCol, faceCol};
        } else {
            cap(0, h, 0);
            mirror(1, -h, 2);
            // No rings are added here: the wall is stitched straight between the vertices of the
            // two caps.
            contourStitch(0, 1, 1);
            colours = {faceCol, faceCol};
        }
        break;
    case 2:
    case 3:
        if (bevel) {
            // Parts meet at doubled rings: slots 0 and 1 both have vertices at h + b, slots 2 and
            // 3 both at h, and likewise at the back, which lets each side of an edge have its own
            // colour. Even face slots hold the parts (cap, bevel, side, bevel, cap) and odd ones
            // the seams between the doubled rings. Kind 3 leaves the odd slots empty.
            const bool seams = bevelKind_ == 2;
            offsets();
            cap(0, h + b, 0);
            contourRings(1, h + b);
            offsetRings(2, h);
            offsetRings(3, h);
            offsetRings(4, -h);
            offsetRings(5, -h);
            contourRings(6, -h - b);
            mirror(7, -h - b, 8);
            if (seams) contourStitch(0, 1, 1);
            toOffset(1, 2, 2);
            if (seams) offsetStitch(2, 3, 3);
            offsetStitch(3, 4, 4);
            if (seams) offsetStitch(4, 5, 5);
            fromOffset(5, 6, 6);
            if (seams) contourStitch(6, 7, 7);
            colours = {faceCol, bevelCol, bevelCol, sideCol, sideCol, bevelCol, bevelCol, faceCol};
        } else if (bevelKind_ == 2) {
            cap(0, h, 0);
            contourRings(1, h);
            contourRings(2, -h);
            mirror(3, -h, 4);
            contourStitch(0, 1, 1);
            contourStitch(1, 2, 2);
            contourStitch(2, 3, 3);
            colours = {faceCol, sideCol, sideCol, faceCol};
        } else {
            // Uses the same slots as the bevelled layout, so TakeSide and TakeBackFace find their
            // parts; the bevel slots stay empty.
            cap(0, h, 0);
            contourRings(3, h);
            contourRings(4, -h);
            mirror(7, -h, 8);
            contourStitch(3, 4, 4);
            colours = {faceCol, nullptr, nullptr, sideCol, sideCol, nullptr, nullptr, faceCol};
        }
        break;
    default:
        return kOSINoErr;
    }
    if (err) return err;
    // Reached only when every step succeeded. A null entry marks a slot without a colour.
    for (int32_t i = 0; i < kVertexSlots; ++i) {
        if (colours[size_t(i)]) SetListColor(vertices_[i], colours[size_t(i)]);
    }
    return kOSINoErr;
}

namespace {
// The slots' lists joined in order, each walked once; the slots left empty.
template <class Record, size_t N> Record* JoinSlots(Record* (&slots)[N]) {
    Record* all = nullptr;
    Record** tail = &all;
    for (Record*& list : slots) {
        *tail = list;
        // Leaves tail at the end of the joined list, where the next slot is hung. An empty slot
        // leaves tail in place, and the following list overwrites the null written there.
        while (*tail)
            tail = &(*tail)->next;
        list = nullptr;
    }
    return all;
}
} // namespace

MeshVertex* OutlineExtrusion::TakeVertices() {
    return JoinSlots(vertices_);
}

MeshFace* OutlineExtrusion::TakeFaces() {
    return JoinSlots(faces_);
}

void OutlineExtrusion::Take(int32_t v0, int32_t v1, int32_t f, MeshVertex** vertices,
                            MeshFace** faces) {
    // A negative v1 means the part has a single vertex list. The lists are added to what *vertices
    // and *faces already hold, so the caller must initialise both.
    for (int32_t v : {v0, v1}) {
        if (v < 0) continue;
        *vertices = VertexListAppend(*vertices, vertices_[v]);
        vertices_[v] = nullptr;
    }
    *faces = FaceListAppend(*faces, faces_[f]);
    faces_[f] = nullptr;
}

void OutlineExtrusion::TakeFrontFace(MeshVertex** vertices, MeshFace** faces) {
    Take(0, -1, 0, vertices, faces);
}
// The slot numbers here and in the other part methods follow the bevelled layout of kinds 2 and 3.
// The seams in the odd face slots are handed out by TakeFaces alone.
void OutlineExtrusion::TakeFrontBevel(MeshVertex** vertices, MeshFace** faces) {
    Take(1, 2, 2, vertices, faces);
}
void OutlineExtrusion::TakeSide(MeshVertex** vertices, MeshFace** faces) {
    Take(3, 4, 4, vertices, faces);
}
void OutlineExtrusion::TakeBackBevel(MeshVertex** vertices, MeshFace** faces) {
    Take(5, 6, 6, vertices, faces);
}
void OutlineExtrusion::TakeBackFace(MeshVertex** vertices, MeshFace** faces) {
    Take(7, -1, 8, vertices, faces);
}
