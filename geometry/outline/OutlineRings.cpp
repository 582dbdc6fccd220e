// Rings, caps and the bands between them: one vertex per outline point, in point-number order
// and tagged with the point's number in its colour word until the parts are coloured. A ring is
// assigned to the points by number, so a ring or cap short of some points (a contour the
// tessellator left out) leaves those points without a vertex, and the bands skip them.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/outline/Outline.h"
#include "geometry/triangulate/ContourTessellator.h"
#include "geometry/triangulate/DelaunayFlip.h"

namespace {
// The largest block of band faces taken at once.
constexpr int32_t kLargestFaceBlock = 1 << 16;

// The two sorted lists merged, of equal colour words a's first; their last record goes to *tail.
MeshVertex* MergeByIndex(MeshVertex* a, MeshVertex* b, MeshVertex** tail) {
    MeshVertex* head = nullptr;
    MeshVertex** link = &head;
    MeshVertex* last = nullptr;
    while (a && b) {
        MeshVertex*& from = b->colour < a->colour ? b : a;
        last = *link = from;
        link = &from->next;
        from = from->next;
    }
    *link = a ? a : b;
    for (MeshVertex* v = *link; v; v = v->next)
        last = v;
    *tail = last;
    return head;
}

// A stable merge sort of the list by the colour word, relinking the records in place.
void MergeSortByIndex(MeshVertex** list) {
    size_t count = 0;
    for (MeshVertex* v = *list; v; v = v->next)
        ++count;
    for (size_t run = 1; run < count; run *= 2) {
        MeshVertex* rest = *list;
        MeshVertex** link = list;
        while (rest) {
            // Two runs cut off the front of the rest, merged in place of them.
            MeshVertex* a = rest;
            MeshVertex* cut = a;
            for (size_t k = 1; k < run && cut->next; ++k)
                cut = cut->next;
            MeshVertex* b = cut->next;
            cut->next = nullptr;
            cut = b;
            for (size_t k = 1; k < run && cut && cut->next; ++k)
                cut = cut->next;
            rest = cut ? cut->next : nullptr;
            if (cut) cut->next = nullptr;
            MeshVertex* tail = nullptr;
            *link = MergeByIndex(a, b, &tail);
            link = &tail->next;
        }
        *link = nullptr;
    }
}

// Sorts by the colour word (the point number), relinking the records (faces refer to them).
// Stable: records of equal words keep their order, as the bubble sort of the rules leaves them,
// in O(n log n) rather than O(n^2) for a list that arrives backwards. The words are sorted in an
// array beside their records, so a long list scattered in memory is walked once, not at every
// pass; without the memory for it, the list itself is merge sorted.
void SortVerticesByIndex(MeshVertex** list) {
    std::vector<std::pair<uint32_t, MeshVertex*>> records;
    try {
        for (MeshVertex* v = *list; v; v = v->next)
            records.emplace_back(v->colour, v);
    } catch (const std::bad_alloc&) {
        MergeSortByIndex(list);
        return;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    MeshVertex** link = list;
    for (const auto& r : records) {
        *link = r.second;
        link = &r.second->next;
    }
    *link = nullptr;
}

// The rings of the contours (or of their offsets) in one list at the end of *list.
template <class RingOf>
OSIErr AppendRings(OutlineContour* first, MeshVertex** list, float z, RingOf&& ringOf) {
    int64_t count = 0;
    for (OutlineContour* c = first; c; c = c->Next())
        if (const OutlineContour* r = ringOf(c)) count += r->Count();
    if (count == 0) return kOSINoErr;
    if (count > INT32_MAX) return kOSIErrMemory;
    MeshVertex* ring = VertexListAllocate(int32_t(count));
    if (!ring) return kOSIErrMemory;
    MeshVertex* cursor = ring;
    for (OutlineContour* c = first; c; c = c->Next())
        if (const OutlineContour* r = ringOf(c)) r->FillRing(&cursor, z);
    while (*list)
        list = &(*list)->next;
    *list = ring;
    return kOSINoErr;
}
} // namespace

// A block is handed out from its end: the faces go to the head of the list, so the list then
// runs through the block upwards, in the order the walks of the mesh read best.
OSIErr BandFaces::AddFace(MeshVertex* a, MeshVertex* b, MeshVertex* c) {
    if (!spare_) {
        MeshFace* block = FaceListAllocate(block_);
        if (!block) block = FaceListAllocate(1);
        if (!block) return kOSIErrMemory;
        block_ = std::min(2 * block_, kLargestFaceBlock);
        while (block) {
            MeshFace* next = block->next;
            block->next = spare_;
            spare_ = block;
            block = next;
        }
    }
    MeshFace* f = spare_;
    spare_ = f->next;
    f->corner[0].vertex = a, f->corner[1].vertex = b, f->corner[2].vertex = c;
    f->flags = 0;
    f->next = *list_;
    *list_ = f;
    return kOSINoErr;
}

OSIErr BandFaces::AddQuad(MeshVertex* a, MeshVertex* b, MeshVertex* c, MeshVertex* d) {
    if (!a || !b || !c) return kOSINoErr;
    if (OSIErr err = AddFace(a, b, c)) return err;
    return d ? AddFace(a, c, d) : kOSINoErr;
}

void OutlineContour::FillRing(MeshVertex** cursor, float z) const {
    for (int32_t i = 0; i < count_; ++i) {
        MeshVertex* v = *cursor;
        MeshVertex* next = v->next;
        *v = MeshVertex{};
        v->position = {float(points_[i].x), float(points_[i].y), z};
        v->colour = uint32_t(points_[i].index);
        v->next = next;
        *cursor = next;
    }
}

void OutlineContour::AssignRing(MeshVertex** cursor) {
    for (int32_t i = 0; i < count_; ++i) {
        OutlinePoint& p = points_[i];
        p.previousRingVertex = p.ringVertex;
        MeshVertex* v = *cursor;
        if (v && v->colour == uint32_t(p.index)) {
            p.ringVertex = v;
            *cursor = v->next;
        } else {
            p.ringVertex = nullptr;
        }
    }
}

OSIErr OutlineContour::StitchRing(BandFaces* faces) const {
    if (count_ == 0) return kOSINoErr;
    const OutlinePoint* prev = &points_[count_ - 1];
    for (int32_t i = 0; i < count_; ++i) {
        const OutlinePoint& cur = points_[i];
        if (OSIErr err = faces->AddQuad(prev->ringVertex, prev->previousRingVertex,
                                        cur.previousRingVertex, cur.ringVertex))
            return err;
        prev = &cur;
    }
    return kOSINoErr;
}

// The band between this contour and its offset, matched by point number: a quad where both
// advance together, a triangle fanning from the offset point where only the contour does.
OSIErr OutlineContour::StitchToOffset(BandFaces* faces) const {
    const OutlineContour* d = offset_;
    if (!d || count_ == 0 || d->count_ == 0) return kOSINoErr;
    int32_t i = d->PointAt(0).index - PointAt(0).index;
    const int32_t end = i + count_;
    for (int32_t j = 0; i < end; ++i) {
        const OutlinePoint cA = PointAt(i), cB = PointAt(i + 1);
        const OutlinePoint dA = d->PointAt(j), dB = d->PointAt(j + 1);
        const bool both = cB.index == dB.index;
        if (OSIErr err = faces->AddQuad(cB.ringVertex, cA.ringVertex, dA.ringVertex,
                                        both ? dB.ringVertex : nullptr))
            return err;
        j += both;
    }
    return kOSINoErr;
}

OSIErr OutlineContour::StitchFromOffset(BandFaces* faces) const {
    const OutlineContour* d = offset_;
    if (!d || count_ == 0 || d->count_ == 0) return kOSINoErr;
    int32_t i = d->PointAt(0).index - PointAt(0).index;
    const int32_t end = i + count_;
    for (int32_t j = 0; i < end; ++i) {
        const OutlinePoint cA = PointAt(i), cB = PointAt(i + 1);
        const OutlinePoint dA = d->PointAt(j), dB = d->PointAt(j + 1);
        const bool both = cB.index == dB.index;
        if (OSIErr err = faces->AddQuad(dA.ringVertex, cA.ringVertex, cB.ringVertex,
                                        both ? dB.ringVertex : nullptr))
            return err;
        j += both;
    }
    return kOSINoErr;
}

OSIErr Outline::AppendContourRings(MeshVertex** list, float z) {
    return AppendRings(first_, list, z, [](const OutlineContour* c) { return c; });
}

OSIErr Outline::AppendOffsetRings(MeshVertex** list, float z) {
    return AppendRings(first_, list, z, [](const OutlineContour* c) { return c->Offset(); });
}

void Outline::AssignContourRings(MeshVertex* ring) {
    for (OutlineContour* c = first_; c; c = c->Next())
        c->AssignRing(&ring);
}

void Outline::AssignOffsetRings(MeshVertex* ring) {
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (c->Offset()) c->Offset()->AssignRing(&ring);
    }
}

OSIErr Outline::StitchContourRings(MeshVertex* first, MeshVertex* second, MeshFace** faces) {
    AssignContourRings(second);
    AssignContourRings(first);
    BandFaces band(faces);
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (OSIErr err = c->StitchRing(&band)) return err;
    }
    return kOSINoErr;
}

OSIErr Outline::StitchOffsetRings(MeshVertex* first, MeshVertex* second, MeshFace** faces) {
    AssignOffsetRings(second);
    AssignOffsetRings(first);
    BandFaces band(faces);
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (!c->Offset()) continue;
        if (OSIErr err = c->Offset()->StitchRing(&band)) return err;
    }
    return kOSINoErr;
}

OSIErr Outline::StitchContourToOffset(MeshVertex* first, MeshVertex* second, MeshFace** faces) {
    AssignContourRings(first);
    AssignOffsetRings(second);
    BandFaces band(faces);
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (OSIErr err = c->StitchToOffset(&band)) return err;
    }
    return kOSINoErr;
}

OSIErr Outline::StitchOffsetToContour(MeshVertex* first, MeshVertex* second, MeshFace** faces) {
    AssignOffsetRings(first);
    AssignContourRings(second);
    BandFaces band(faces);
    for (OutlineContour* c = first_; c; c = c->Next()) {
        if (OSIErr err = c->StitchFromOffset(&band)) return err;
    }
    return kOSINoErr;
}

OSIErr Outline::BuildCap(MeshVertex** vertices, double z, MeshFace** faces) {
    // Owned, so that a tessellation running out of memory by throwing frees it.
    const std::unique_ptr<ContourTessellator> t(ContourTessellator::Create());
    if (!t) return kOSIErrMemory;
    for (OutlineContour* c = first_; c; c = c->Next()) {
        t->BeginContour();
        for (int32_t i = 0; i < c->Count(); ++i) {
            const OutlinePoint& p = c->At(i);
            t->AddPoint(p.x, p.y, z, uint32_t(p.index));
        }
        t->EndContour();
    }
    MeshVertex* capVertices = nullptr;
    MeshFace* capFaces = nullptr;
    t->Tessellate(&capVertices, &capFaces);
    if (const OSIErr err = t->Status()) return err;
    *vertices = VertexListAppend(*vertices, capVertices);
    *faces = FaceListAppend(*faces, capFaces);
    SortVerticesByIndex(vertices);
    // A failed flip leaves the tessellator's triangles as they are.
    (void)DelaunayFlipFaces(*faces);
    return kOSINoErr;
}

OSIErr Outline::MirrorCap(MeshVertex** vertices, double z, MeshFace** faces,
                          MeshVertex* sourceVertices, MeshFace* sourceFaces) {
    int32_t nv = 0, nf = 0;
    for (MeshVertex* v = sourceVertices; v; v = v->next)
        ++nv;
    for (MeshFace* f = sourceFaces; f; f = f->next)
        ++nf;
    MeshVertex* copies = nv ? VertexListAllocate(nv) : nullptr;
    if (nv && !copies) return kOSIErrMemory;
    MeshFace* faceCopies = nf ? FaceListAllocate(nf) : nullptr;
    if (nf && !faceCopies) {
        VertexListFree(&copies);
        return kOSIErrMemory;
    }
    MeshVertex* copy = copies;
    for (MeshVertex* v = sourceVertices; v; v = v->next, copy = copy->next) {
        copy->position = {v->position.x, v->position.y, float(z)};
        copy->colour = v->colour; // the point number, until the parts are coloured
        v->scratch = reinterpret_cast<uintptr_t>(copy);
    }
    const auto copyOf = [](const MeshFace* f, int k) {
        return reinterpret_cast<MeshVertex*>(f->corner[k].vertex->scratch);
    };
    MeshFace* target = faceCopies;
    for (MeshFace* f = sourceFaces; f; f = f->next, target = target->next) {
        target->corner[0].vertex = copyOf(f, 0);
        target->corner[1].vertex = copyOf(f, 2);
        target->corner[2].vertex = copyOf(f, 1);
        target->flags = 0;
    }
    VertexListFree(vertices);
    FaceListFree(faces);
    *vertices = copies;
    *faces = faceCopies;
    return kOSINoErr;
}
