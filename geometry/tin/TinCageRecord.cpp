// The cage payload: parts word, vertex and face counts, positions and corner indices
// (big-endian). Reading checks everything before the cage changes.
#include <vector>

#include "geometry/tin/TinCage.h"
#include "scene/object/ChunkIO.h"

// Saves and loads the cage as a run of four-byte words. Callers write in two passes, one asking
// only for the size and one putting the bytes, and each pass numbers the vertices in list order,
// which is how corner pointers become indices. Reading takes the payload into local arrays and
// validates it, then resizes the lists, fills them in the same order and rebuilds the adjacency.
OSIErr TinCage::Write(OSIFile* f, int32_t* outSize, uint32_t selection) {
    const int32_t parts = int32_t(selection & kTinPartsMask);
    int32_t nv = 0;
    for (TinVertex* v = vertices; v; v = v->next)
        v->writeIndex = nv++;
    const int32_t nf = CountFaces();
    const bool positions = parts & kTinPartPositions;
    const bool corners = parts & kTinPartCorners;
    // Asking for the size touches no file, so f may be null here. Six vertices and eight faces
    // give 12 + 72 = 84 bytes with positions alone and 12 + 96 = 108 with corners alone.
    if (outSize) {
        *outSize = 12 + (positions ? 12 * nv : 0) + (corners ? 12 * nf : 0);
        return kOSINoErr;
    }
    if (OSIErr err = f->WriteLong(parts)) return err;
    if (OSIErr err = f->WriteLong(nv)) return err;
    if (OSIErr err = f->WriteLong(nf)) return err;
    if (positions) {
        for (const TinVertex* v = vertices; v; v = v->next) {
            if (OSIErr err = f->WriteFloat(v->position.x)) return err;
            if (OSIErr err = f->WriteFloat(v->position.y)) return err;
            if (OSIErr err = f->WriteFloat(v->position.z)) return err;
        }
    }
    if (corners) {
        for (const TinFace* face = faces; face; face = face->next) {
            for (int k = 0; k < 3; ++k) {
                if (OSIErr err = f->WriteLong(face->Corner(k)->writeIndex)) return err;
            }
        }
    }
    return kOSINoErr;
}

OSIErr TinCage::Read(OSIFile* f, int32_t size) {
    if (size < 12) return kChunkErrDamaged;
    int32_t parts = 0, nv = 0, nf = 0;
    if (OSIErr err = f->ReadLong(&parts)) return err;
    if (OSIErr err = f->ReadLong(&nv)) return err;
    if (OSIErr err = f->ReadLong(&nf)) return err;
    const bool positions = parts & kTinPartPositions;
    const bool corners = parts & kTinPartCorners;
    if (nv < 0 || nv > kTinMaxCageVertices || nf < 0 || nf > kTinMaxCageFaces)
        return kChunkErrDamaged;
    // Faces need their corners, and every count must be backed by the bytes of the payload.
    if (nf > 0 && !corners) return kChunkErrDamaged;
    const int64_t needed =
        12 + (positions ? 12 * int64_t(nv) : 0) + (corners ? 12 * int64_t(nf) : 0);
    // A longer payload passes, and its extra bytes stay unread here. The arrays below are sized
    // only after this test, so their memory is bounded by the payload.
    if (needed > size) return kChunkErrDamaged;

    std::vector<float> xyz(positions ? size_t(nv) * 3 : 0);
    if (!xyz.empty()) {
        if (OSIErr err = f->ReadLongs(xyz.data(), int32_t(xyz.size()))) return err;
    }
    std::vector<int32_t> index(corners ? size_t(nf) * 3 : 0);
    if (!index.empty()) {
        if (OSIErr err = f->ReadLongs(index.data(), int32_t(index.size()))) return err;
    }
    for (size_t t = 0; t < index.size(); t += 3) {
        const int32_t a = index[t], b = index[t + 1], c = index[t + 2];
        for (int32_t i : {a, b, c}) {
            if (i < 0 || i >= nv) return kChunkErrDamaged;
        }
        if (a == b || b == c || c == a) return kChunkErrDamaged;
    }

    // Without corners nf is 0 here, so no face is left pointing at vertices the resize freed.
    // Running out of memory empties the cage instead of restoring it.
    if (!SetVertexCount(nv) || !SetFaceCount(nf)) {
        Clear();
        return kOSIErrMemory;
    }
    if (positions) {
        size_t at = 0;
        for (TinVertex* v = vertices; v; v = v->next, at += 3)
            v->position = {xyz[at], xyz[at + 1], xyz[at + 2]};
    }
    if (corners) {
        size_t at = 0;
        for (TinFace* face = faces; face; face = face->next) {
            for (TinFace::CornerSlot& c : face->corners)
                c.index = index[at++];
        }
    }
    // The corner slots hold indices until this call, so it must come before the adjacency is
    // built.
    ResolveCornerIndices();
    return RebuildAdjacency() ? kOSINoErr : kOSIErrMemory;
}
