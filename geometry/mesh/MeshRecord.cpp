// The 'MESH' record: counts, face indices, mask weights and snap points around the chunks every
// object shares. Everything read from a file is checked against the counts before it is used; a
// record that does not fit together reads to its end and answers status 1.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshKF.h"
#include "scene/object/ChunkIO.h"

namespace {
int32_t CountNodes(const ListNode* n) {
    int32_t count = 0;
    for (; n; n = n->next)
        ++count;
    return count;
}

int32_t IndexOf(const void* vertex) {
    return vertex ? static_cast<const MeshVertex*>(vertex)->index : 0;
}
} // namespace

namespace {
// Keys serialised ahead of a write hold at most this many bytes in all.
constexpr size_t kPreparedKeyBytes = size_t(64) << 20;

std::atomic<int64_t> gRecordLimit{kMeshRecordMaxBytes};
} // namespace

int64_t MeshRecordLimit() {
    return gRecordLimit.load(std::memory_order_relaxed);
}

void SetMeshRecordLimitForTesting(int64_t bytes) {
    gRecordLimit.store(bytes > 0 ? bytes : kMeshRecordMaxBytes, std::memory_order_relaxed);
}

MeshRecordCounts Mesh::CountsBesideLists(int64_t newKeys, bool withMaterial) {
    MeshRecordCounts c{0, 0, CountNodes(snapPoints), CountKeyFrames() + newKeys, 0};
    if (withMaterial && shader) {
        int32_t size = 0;
        // A material that cannot say its size cannot be written either.
        c.materialBytes = shader->Write(nullptr, &size, 0xFFFFFFFF) != kOSINoErr
                              ? INT64_MAX
                              : int64_t(kChunkHeaderSize) + size;
    }
    return c;
}

MeshRecordCounts Mesh::RecordCountsWith(int64_t newKeys) {
    MeshRecordCounts c = CountsBesideLists(newKeys, counts_.vertices < 0);
    c.vertices = RecordVertices();
    c.faces = RecordFaces();
    return c;
}

OSIErr Mesh::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Before a real write of long keys, their chunks are serialised on a thread of their own
    // while the payloads are prepared here.
    std::vector<MeshKF*> keys;
    if (!outSize && (mask & kChunkKeyFrame)) {
        size_t bytes = 0;
        for (ObjectKF* k = keyFrames_; k; k = k->next) {
            auto* key = static_cast<MeshKF*>(k);
            bytes += size_t(24) * size_t(key->RecordCount());
            if (key->RecordCount() < 2 * kParallelRecords || bytes > kPreparedKeyBytes) break;
            keys.push_back(key);
        }
    }
    std::optional<OSIBackgroundTask> keyWork;
    if (!keys.empty()) {
        keyWork.emplace([&keys] {
            for (MeshKF* key : keys)
                key->PrepareFieldWords();
        });
    }
    // Serialised once for the size pass and the writing.
    RecordPayloads payloads;
    OSIErr err = PreparePayloads(&payloads, mask);
    keyWork.reset(); // joined
    if (!err) {
        payloads_ = &payloads;
        err = WriteRecord<Mesh>(
            this, f, outSize, mask,
            {&Mesh::WriteCountsChunk, &Object::WriteIdChunk, &Object::WriteFlagsChunk,
             &Object::WriteNameChunk, &Mesh::WriteFacesChunk, &Mesh::WriteMaskChunk,
             &Mesh::WriteSnapsChunk, &Object::WriteKeyFrameChunks, &Object::WriteColourChunk,
             &Object::WriteShaderChunk, &Object::WriteChildChunks});
        payloads_ = nullptr;
    }
    for (MeshKF* key : keys)
        key->DropFieldWords();
    return err;
}

OSIErr Mesh::PreparePayloads(RecordPayloads* p, uint32_t mask) {
    try {
        const bool weights = mask & kMeshChunkMask, corners = mask & kMeshChunkFaces;
        // Whatever the mask, the whole record must fit: a mesh is written only while it can
        // also be saved. Its lists' lengths come from the walks below.
        MeshRecordCounts counts = CountsBesideLists(0, true);
        // A long face list is walked into a table on a thread of its own while this one numbers
        // the vertices (the walks read different records); the corner numbers then belong to
        // each face alone and are shared out over threads. A short one is walked here: starting
        // a thread would cost more than the walk (a hierarchy of many small meshes is written
        // mesh by mesh).
        // Large tables come from memory that faults in by huge pages: fresh pages cost more to
        // touch than the walk.
        std::vector<MeshFace*, OSIBulkAllocator<MeshFace*>> fs;
        bool listed = true;
        std::optional<OSIBackgroundTask> faceWalk;
        if (corners) {
            const auto walk = [this, &fs, &listed] { listed = ListTable(faces, &fs); };
            int32_t counted = 0;
            for (const MeshFace* f = faces; f && counted < kParallelRecords; f = f->next)
                ++counted;
            if (counted < kParallelRecords)
                walk();
            else
                faceWalk.emplace(walk);
        }
        int32_t nv = 0;
        for (MeshVertex* v = vertices; v; v = v->next) {
            PrefetchAhead(v);
            v->index = nv++;
            if (weights) p->weights.push_back(uint8_t(v->colour >> 24));
        }
        int32_t nf = 0;
        if (corners) {
            if (faceWalk) faceWalk->Join();
            if (!listed) return kOSIErrMemory;
            // What no record can hold is refused before a byte of it is made or written.
            counts.vertices = nv;
            counts.faces = int64_t(fs.size());
            if (!MeshRecordFits(counts)) return kChunkErrTooLarge;
            nf = int32_t(fs.size());
            p->corners.resize(3 * fs.size());
            MeshFace* const* ft = fs.data();
            uint32_t* out = p->corners.data();
            // Swapped to big-endian on the way.
            OSIParallelFor(nf, kParallelRecords, [ft, out](int64_t begin, int64_t end) {
                for (int64_t i = begin; i < end; ++i) {
                    if (i + 8 < end) __builtin_prefetch(ft[i + 8]);
                    for (int k = 0; k < 3; ++k)
                        out[3 * i + k] =
                            __builtin_bswap32(uint32_t(IndexOf(ft[i]->corner[k].vertex)));
                }
            });
        } else {
            nf = CountFaces(false);
        }
        counts.vertices = nv;
        counts.faces = nf;
        if (!MeshRecordFits(counts)) return kChunkErrTooLarge;
        p->vertices = nv;
        p->faces = nf;
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    return kOSINoErr;
}

OSIErr Mesh::Payloads(uint32_t mask, RecordPayloads* local, const RecordPayloads** out) {
    *out = payloads_;
    if (payloads_) return kOSINoErr;
    *out = local;
    return PreparePayloads(local, mask);
}

OSIErr Mesh::WriteCountsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshChunkCounts) || !ChunkSizeOrWrite(outSize, 8)) return kOSINoErr;
    RecordPayloads local;
    const RecordPayloads* p = nullptr;
    if (OSIErr err = Payloads(mask, &local, &p)) return err;
    if (OSIErr err = WriteChunkHeader(f, kMeshChunkCounts, 8)) return err;
    if (OSIErr err = f->WriteLong(p->vertices)) return err;
    return f->WriteLong(p->faces);
}

OSIErr Mesh::WriteFacesChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshChunkFaces)) return kOSINoErr;
    RecordPayloads local;
    const RecordPayloads* p = nullptr;
    if (OSIErr err = Payloads(mask, &local, &p)) return err;
    const int32_t n = p->faces;
    if (!ChunkSizeOrWrite(outSize, 12 * n)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshChunkFaces, 12 * n)) return err;
    return f->Write(p->corners.data(), 12 * n);
}

OSIErr Mesh::WriteMaskChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kMeshChunkMask)) return kOSINoErr;
    RecordPayloads local;
    const RecordPayloads* p = nullptr;
    if (OSIErr err = Payloads(mask, &local, &p)) return err;
    const int32_t n = p->vertices;
    if (!ChunkSizeOrWrite(outSize, n)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kMeshChunkMask, n)) return err;
    return f->Write(p->weights.data(), n);
}

OSIErr Mesh::WriteSnapsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    const int32_t n = CountNodes(snapPoints);
    if (!(mask & kMeshChunkSnaps) || !ChunkSizeOrWrite(outSize, 8 * n)) return kOSINoErr;
    if (!payloads_) VertexListNumber(vertices);
    // The list itself ends up sorted by vertex index: as many bubble passes as it has nodes.
    for (int32_t pass = 0; pass < n; ++pass) {
        for (ListNode* a = snapPoints; a && a->next; a = a->next) {
            ListNode* b = a->next;
            if (IndexOf(b->item) < IndexOf(a->item)) {
                void* item = a->item;
                const int32_t value = a->value;
                a->item = b->item;
                a->value = b->value;
                b->item = item;
                b->value = value;
            }
        }
    }
    if (OSIErr err = WriteChunkHeader(f, kMeshChunkSnaps, 8 * n)) return err;
    for (const ListNode* s = snapPoints; s; s = s->next) {
        if (OSIErr err = f->WriteLong(IndexOf(s->item))) return err;
        if (OSIErr err = f->WriteLong(s->value)) return err;
    }
    return kOSINoErr;
}

OSIErr Mesh::Read(OSIFile* f, int32_t bodySize) {
    bool damaged = false;
    // A chunk that does not fit the counts read so far is skipped by its declared size (the
    // chunk walk moves past it) and the record is reported as damaged at its end.
    auto check = [&](OSIErr err) -> OSIErr {
        if (err == kChunkErrDamaged) {
            damaged = true;
            return kOSINoErr;
        }
        return err;
    };
    const int64_t end = int64_t(f->Position()) + bodySize;
    counts_ = {CountVertices(false), CountFaces(false)}; // the counts chunk replaces them
    pendingFaces_ = 0;
    madeByCounts_ = false;
    readTable_.clear();
    const OSIErr err = ReadBody(f, bodySize, [&](uint32_t tag, int32_t size, bool* known) {
        *known = true;
        switch (tag) {
        case kMeshChunkCounts:
            return check(ReadCountsChunk(f, size, end - f->Position() - size));
        case kMeshChunkFaces:
            return check(ReadFacesChunk(f, size));
        case kMeshChunkMask:
            return check(ReadMaskChunk(f, size));
        case kMeshChunkSnaps:
            return check(ReadSnapsChunk(f, size));
        default:
            *known = false;
            return kOSINoErr;
        }
    });
    FinishLowDetail();
    const MeshRecordCounts counts = RecordCountsWith(0);
    const int32_t nv = int32_t(counts.vertices);
    counts_ = {};
    readTable_ = {};
    // Counted faces no faces chunk gave corners to are made now, every corner the first vertex.
    const bool madeFaces = pendingFaces_ == 0 || AddFaces(pendingFaces_);
    pendingFaces_ = 0;
    if (err) return err;
    if (!madeFaces) return kOSIErrMemory;
    // Every key must carry one record per vertex, whichever order its chunks came in.
    for (const ObjectKF* k = keyFrames_; k; k = k->next) {
        if (static_cast<const MeshKF*>(k)->RecordCount() != nv) damaged = true;
    }
    // Nor does a writer make a record past the limit.
    if (!MeshRecordFits(counts)) damaged = true;
    if (damaged) return kChunkErrDamaged;
    // Geometry the counts chunk made has every position at the origin, so its normals are the
    // zeros it was made with; the keys place it when the scene is set to its time.
    if (madeByCounts_) return kOSINoErr;
    ComputeFaceNormals();
    ComputeVertexNormals();
    return kOSINoErr;
}

OSIErr Mesh::ReadCountsChunk(OSIFile* f, int32_t size, int64_t rest) {
    if (size < 4) return kChunkErrDamaged;
    int32_t nv = 0, nf = 0;
    if (OSIErr err = f->ReadLong(&nv)) return err;
    if (size >= 8) {
        if (OSIErr err = f->ReadLong(&nf)) return err;
    }
    // No writer makes a record whose counts alone pass the limit.
    if (!MeshRecordFits({nv, nf, 0, 0, 0})) return kChunkErrDamaged;
    // A few items cost little, whatever follows; more must be backed by the record's bytes.
    if ((nv > kMeshUnbackedCount && int64_t(nv) * kMeshVertexMinBytes > rest) ||
        (nf > kMeshUnbackedCount && int64_t(nf) * kMeshFaceMinBytes > rest))
        return kChunkErrDamaged;
    // Faces need corners: a face count without vertices cannot be resolved.
    if (nf > 0 && nv == 0) return kChunkErrDamaged;
    FinishLowDetail(); // it reads the table this chunk replaces
    // Snap points point into the vertex list this chunk replaces.
    NodeListFree(&snapPoints);
    FreeFaceTree();
    FreeEdgeList();
    FreeGeometry();
    counts_ = {0, 0};
    pendingFaces_ = 0;
    // The new vertices are listed as they are made: the faces chunk finds its corners there.
    readTable_.clear();
    try {
        readTable_.resize(size_t(nv));
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    if (nv != 0 && !AddVerticesListed(nv, readTable_.data())) return kOSIErrMemory;
    counts_.vertices = nv;
    // The faces are made when their corners are read, in the same walk (or at the end of the
    // record when no faces chunk comes).
    pendingFaces_ = nf;
    counts_.faces = nf;
    madeByCounts_ = true;
    return kOSINoErr;
}

OSIErr Mesh::ReadFacesChunk(OSIFile* f, int32_t size) {
    FinishLowDetail(); // it reads the corners and the table this chunk may replace
    const int32_t nf = RecordFaces();
    const int32_t nv = RecordVertices();
    if (size != 12 * nf) return kChunkErrDamaged;
    // Every word is read before it is used: the array is not cleared first.
    const size_t count = size_t(3) * size_t(nf);
    std::unique_ptr<uint32_t[]> indices(new (std::nothrow) uint32_t[std::max<size_t>(count, 1)]);
    if (!indices) return kOSIErrMemory;
    if (OSIErr err = f->Read(indices.get(), size)) return err;
    // Swapped and checked in one pass: a negative index reads as a large one.
    std::atomic<bool> inRange{true};
    uint32_t* words = indices.get();
    OSIParallelFor(int64_t(count), 3 * kParallelRecords,
                   [words, nv, &inRange](int64_t begin, int64_t end) {
                       bool ok = true;
                       for (int64_t i = begin; i < end; ++i) {
                           words[i] = __builtin_bswap32(words[i]);
                           ok &= words[i] < uint32_t(nv);
                       }
                       if (!ok) inRange.store(false, std::memory_order_relaxed);
                   });
    if (!inRange.load()) return kChunkErrDamaged;
    // The indices are checked: corners get their vertices at once, through a table of the list
    // (the one the counts chunk made, or one made now in one walk).
    if (readTable_.size() != size_t(nv)) {
        if (!ListTable(vertices, &readTable_)) return kOSIErrMemory;
        if (int32_t(readTable_.size()) != nv) return kChunkErrDamaged; // counts and list disagree
    }
    MeshVertex* const* table = readTable_.data();
    if (pendingFaces_ == 0) {
        size_t at = 0;
        for (MeshFace* face = faces; face && at < count; face = face->next) {
            for (MeshCorner& c : face->corner)
                c.vertex = table[indices[at++]];
        }
        BuildVertexFaceRings();
        return kOSINoErr;
    }
    // New faces. The ring build ends with the low-detail faces: they only need the table and
    // the corner numbers, so many are clustered beside the faces' making (a few at once).
    readCorners_ = std::move(indices);
    const uint32_t* corners = readCorners_.get();
    const auto cluster = [this, table, nv, corners, nf] {
        lowDetailMade_ = ClusterLowDetailFaces(table, nv, corners, nf);
    };
    if (nf >= 2 * kParallelRecords)
        lowDetailTask_ = std::make_unique<OSIBackgroundTask>(cluster);
    else
        cluster();
    // Each new face is made with its corners and joins its corners' rings in the same step, in
    // the order a ring build gives (their vertices' rings are still empty).
    MeshFace* last = nullptr;
    MeshFace* made = FaceListAllocate(
        nf,
        [corners, table](MeshFace* face, int32_t i) {
            const uint32_t* c = corners + size_t(3) * size_t(i);
            for (int k = 0; k < 3; ++k) {
                MeshVertex* v = table[c[k]];
                face->corner[k].vertex = v;
                face->ring[k] = v->firstFace;
                v->firstFace = TagFace(face, k);
            }
        },
        &last);
    if (!made) return kOSIErrMemory;
    last->next = faces;
    faces = made;
    pendingFaces_ = 0;
    return kOSINoErr;
}

void Mesh::FinishLowDetail() {
    if (!readCorners_) return;
    if (lowDetailTask_) lowDetailTask_->Join();
    lowDetailTask_.reset();
    ProxyFaceListFree(&lowDetailFaces);
    lowDetailFaces = lowDetailMade_;
    lowDetailMade_ = nullptr;
    readCorners_.reset();
}

OSIErr Mesh::ReadMaskChunk(OSIFile* f, int32_t size) {
    if (size != RecordVertices()) return kChunkErrDamaged;
    std::vector<uint8_t> weights;
    try {
        weights.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    if (OSIErr err = f->Read(weights.data(), size)) return err;
    const auto put = [](MeshVertex* v, uint8_t w) {
        v->colour = (v->colour & 0x00FFFFFFu) | (uint32_t(w) << 24);
    };
    // Through the vertex table when there is one (each vertex on its own), else along the list.
    if (readTable_.size() == size_t(size)) {
        MeshVertex* const* table = readTable_.data();
        const uint8_t* in = weights.data();
        OSIParallelFor(size, kParallelRecords, [table, in, put](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i)
                put(table[i], in[i]);
        });
        return kOSINoErr;
    }
    int32_t i = 0;
    for (MeshVertex* v = vertices; v && i < size; v = v->next)
        put(v, weights[size_t(i++)]);
    return kOSINoErr;
}

OSIErr Mesh::ReadSnapsChunk(OSIFile* f, int32_t size) {
    const int32_t nv = RecordVertices();
    if (size % 8 != 0 || size / 8 > nv) return kChunkErrDamaged;
    NodeListFree(&snapPoints);
    // Entries come in increasing vertex index; the cursor only moves forward.
    MeshVertex* cursor = vertices;
    int32_t at = 0;
    int32_t previous = -1;
    for (int32_t i = 0; i < size / 8; ++i) {
        int32_t index = 0, value = 0;
        if (OSIErr err = f->ReadLong(&index)) return err;
        if (OSIErr err = f->ReadLong(&value)) return err;
        if (index <= previous || index >= nv) {
            NodeListFree(&snapPoints);
            return kChunkErrDamaged;
        }
        previous = index;
        while (at < index) {
            cursor = cursor->next;
            ++at;
        }
        ListNode* node = NewListNode();
        if (!node) return kOSIErrMemory;
        node->item = cursor;
        node->value = value;
        node->next = snapPoints;
        snapPoints = node;
    }
    return kOSINoErr;
}
