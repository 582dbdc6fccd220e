// Subdivision surfaces: the default cage and its adjacency, refinement counts and positions,
// picking and face splitting, keyframes, the record sizes and bytes, round trips and a table of
// damaged payloads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>

#include "geometry/tin/Tin.h"
#include "geometry/tin/TinKF.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

class TinTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        Tin::RegisterType();
    }
};

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        Put(b, w);
    return b;
}
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float FloatAt(const Bytes& b, size_t at) {
    const uint32_t u = Word(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

std::vector<TinVertex*> CageVertices(const TinCage* c) {
    std::vector<TinVertex*> t;
    for (TinVertex* v = c->vertices; v; v = v->next)
        t.push_back(v);
    return t;
}

float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void ExpectNear3(const OSIVector3& p, float x, float y, float z, float tol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

int RingLength(TinLink h, bool edgeRingOfFaces) {
    int n = 0;
    while (h) {
        ++n;
        const TinFace* f = TinLinkRecord<TinFace>(h);
        h = edgeRingOfFaces ? f->nextAtEdge[TinLinkTag(h)] : f->nextAtCorner[TinLinkTag(h)];
    }
    return n;
}

TEST_F(TinTest, DefaultCageIsAnOctahedronWithConsistentAdjacency) {
    TinCage* c = TinCage::Create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CountVertices(), 6);
    EXPECT_EQ(c->CountFaces(), 8);
    EXPECT_EQ(c->CountEdges(), 12);
    ExpectNear3(c->vertices->position, 0, 100, 0, 0);
    // Every side of every face has the one edge joining its two corners.
    for (TinFace* f = c->faces; f; f = f->next) {
        for (int k = 0; k < 3; ++k) {
            const TinEdge* e = f->edgeSlots[k];
            ASSERT_NE(e, nullptr);
            const std::set<const TinVertex*> ends{e->first, e->second};
            EXPECT_EQ(ends, (std::set<const TinVertex*>{f->Corner(k), f->Corner((k + 1) % 3)}));
        }
    }
    for (TinEdge* e = c->edges; e; e = e->next)
        EXPECT_EQ(RingLength(e->faceRing, true), 2);
    for (TinVertex* v : CageVertices(c)) {
        EXPECT_EQ(RingLength(v->faceRing, false), 4);
        int edges = 0;
        for (TinLink h = v->edgeRing; h;) {
            const TinEdge* e = TinLinkRecord<TinEdge>(h);
            EXPECT_EQ(TinLinkTag(h) == 0 ? e->first : e->second, v);
            h = TinLinkTag(h) == 0 ? e->nextAtFirst : e->nextAtSecond;
            ++edges;
        }
        EXPECT_EQ(edges, 4);
    }
    delete c;
}

TEST_F(TinTest, DefaultTinRefinesToTheDocumentedSurface) {
    Tin* t = Tin::Create();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->vertices, nullptr); // empty until the first regeneration
    t->Update();
    EXPECT_EQ(t->CountVertices(false), 258);
    EXPECT_EQ(t->CountFaces(false), 512);
    const TinCage* c = t->cage;
    // The cage vertex (0, 100, 0) and the middle of its edge to (0, 0, 100).
    ExpectNear3(c->vertices->outputVertex->position, 0, 40.28f, 0, 0.01f);
    const TinVertex* top = c->vertices;
    const TinVertex* front = c->vertices->next;
    const TinEdge* edge = nullptr;
    for (const TinEdge* e = c->edges; e; e = e->next) {
        if ((e->first == top && e->second == front) || (e->first == front && e->second == top))
            edge = e;
    }
    ASSERT_NE(edge, nullptr);
    ExpectNear3(edge->Point(4)->position, 0, 25.23f, 25.23f, 0.01f);
    // Every point lies between 35.7 and 40.3 from the centre, is white and has a unit normal.
    for (MeshVertex* v = t->vertices; v; v = v->next) {
        const float r = std::sqrt(Dot(v->position, v->position));
        EXPECT_GT(r, 35.6f);
        EXPECT_LT(r, 40.4f);
        EXPECT_EQ(v->colour, 0xFFFFFFFFu);
        EXPECT_NEAR(Dot(v->normal, v->normal), 1.0f, 1e-4f);
        // Outward: the surface keeps the cage's winding.
        EXPECT_GT(Dot(v->normal, v->position), 0.0f);
    }
    // Each triangle's corners are distinct vertices of the list.
    for (MeshFace* f = t->faces; f; f = f->next) {
        EXPECT_NE(f->corner[0].vertex, f->corner[1].vertex);
        EXPECT_NE(f->corner[1].vertex, f->corner[2].vertex);
        EXPECT_NE(f->corner[2].vertex, f->corner[0].vertex);
    }
    // A second regeneration reuses the records and lands on the same surface; paint is lost.
    MeshVertex* head = t->vertices;
    const OSIVector3 before = c->vertices->outputVertex->position;
    head->colour = 0x80112233;
    t->Regenerate();
    EXPECT_EQ(t->vertices, head);
    EXPECT_EQ(t->CountVertices(false), 258);
    EXPECT_EQ(head->colour, 0xFFFFFFFFu);
    ExpectNear3(c->vertices->outputVertex->position, before.x, before.y, before.z, 0);
}

TEST_F(TinTest, BorderEdgesAndLooseVerticesStayDefined) {
    // One triangle and a vertex no face uses.
    Mesh* m = MakeMesh({{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {7, 8, 9}}, {{0, 1, 2}});
    ASSERT_NE(m, nullptr);
    Tin* t = Tin::Create();
    ASSERT_EQ(t->cage->BuildFromMesh(m->vertices, m->faces), 0);
    EXPECT_EQ(t->cage->CountVertices(), 4);
    EXPECT_EQ(t->cage->CountFaces(), 1);
    EXPECT_EQ(t->cage->CountEdges(), 3);
    t->Regenerate();
    EXPECT_EQ(t->CountVertices(false), 4 + 3 * 7 + 21);
    EXPECT_EQ(t->CountFaces(false), 64);
    for (MeshVertex* v = t->vertices; v; v = v->next) {
        EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y));
        // The flat cage keeps the surface in its plane...
        if (v != CageVertices(t->cage)[3]->outputVertex) {
            EXPECT_EQ(v->position.z, 0.0f);
        }
    }
    // ...and the loose vertex where it is.
    ExpectNear3(CageVertices(t->cage)[3]->outputVertex->position, 7, 8, 9, 0);
    // A border edge point is the mean of 4 neighbours: on the edge y = 0 the two inner
    // neighbours pull it inside, so it leaves the line.
    for (TinEdge* e = t->cage->edges; e; e = e->next) {
        if (e->first->position.y == 0 && e->second->position.y == 0) {
            EXPECT_GT(e->Point(4)->position.y, 0.5f);
        }
    }
}

TEST_F(TinTest, PickFaceTakesTheNearestHitInFrontOfTheOrigin) {
    TinCage* c = TinCage::Create();
    // Straight down from above: the upper face over (20, 30) is hit before the lower one.
    float a = -1, b = -1;
    OSIRay down{{20, 500, 30}, {0, -1, 0}};
    TinFace* f = c->PickFace(down, &a, &b);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, c->faces); // (0, 1, 2): x > 0, z > 0
    EXPECT_NEAR(a, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(b, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(f->Corner(0), c->vertices); // an upper face
    // Pointing away from the cage from outside: the hits lie behind the origin.
    OSIRay up{{1, 500, 2}, {0, 1, 0}};
    EXPECT_EQ(c->PickFace(up, nullptr, nullptr), nullptr);
    OSIRay miss{{500, 500, 500}, {1, 0, 0}};
    EXPECT_EQ(c->PickFace(miss, &a, &b), nullptr);
    delete c;
}

TEST_F(TinTest, PickFaceTieGoesToTheEarlierFace) {
    // Two coincident triangles made of different vertices.
    Mesh* m = MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                       {{0, 1, 2}, {3, 4, 5}});
    TinCage c;
    ASSERT_EQ(c.BuildFromMesh(m->vertices, m->faces), 0);
    OSIRay ray{{2, 2, 10}, {0, 0, -1}};
    EXPECT_EQ(c.PickFace(ray, nullptr, nullptr), c.faces);
}

TEST_F(TinTest, InsertVertexSplitsTheFaceAndEveryKeyFollows) {
    Tin* t = Tin::Create();
    ASSERT_EQ(t->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    // A second key with the cage twice as large.
    for (TinVertex* v = t->cage->vertices; v; v = v->next)
        v->position = {2 * v->position.x, 2 * v->position.y, 2 * v->position.z};
    ASSERT_EQ(t->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
    ASSERT_EQ(t->SetTime(0.0f, kKeyPartsAll), 0);

    TinFace* face = nullptr;
    for (TinFace* f = t->cage->faces; f; f = f->next) {
        if (f->Corner(0)->position.y == 100 && f->Corner(1)->position.z == 100 &&
            f->Corner(2)->position.x == 100)
            face = f; // (0, 1, 2)
    }
    ASSERT_NE(face, nullptr);
    float a = 0, b = 0;
    OSIRay ray{{0, 0, 0}, {1, 1, 1}};
    ASSERT_EQ(t->cage->PickFace(ray, &a, &b), face);
    ASSERT_EQ(t->InsertCageVertex(face, a, b), 0);
    EXPECT_EQ(t->cage->CountVertices(), 7);
    EXPECT_EQ(t->cage->CountFaces(), 10);
    EXPECT_EQ(t->cage->CountEdges(), 15);
    ExpectNear3(t->cage->vertices->position, 33.33f, 33.33f, 33.33f, 0.01f);
    // The split keeps the winding: (c0, c1, v), (c1, c2, v) and the face as (c0, v, c2).
    EXPECT_EQ(t->cage->faces->Corner(2), t->cage->vertices);
    EXPECT_EQ(face->Corner(1), t->cage->vertices);
    EXPECT_EQ(t->CountVertices(false), 7 + 15 * 7 + 10 * 21);

    // Each key has one more vertex at its head, at the same point of its own face.
    float expected = 0.0f;
    for (ObjectKF* k = t->KeyFrames(); k; k = k->next) {
        const TinCage* kc = static_cast<TinKF*>(k)->cage;
        EXPECT_EQ(kc->CountVertices(), 7);
        expected = k->time == 0.0f ? 33.33f : 66.67f;
        ExpectNear3(kc->vertices->position, expected, expected, expected, 0.01f);
    }
    // Blending at the second key moves the new vertex there too.
    ASSERT_EQ(t->SetTime(1.0f, kKeyPartsAll), 0);
    ExpectNear3(t->cage->vertices->position, 66.67f, 66.67f, 66.67f, 0.01f);
}

TEST_F(TinTest, KeyFramesBlendTheCageAndLeaveItAloneWithoutKeys) {
    Tin* t = Tin::Create();
    OSIMatrix m;
    m.SetIdentity();
    m.m[3] = 5.0f;
    t->Transform(m, 1);
    EXPECT_EQ(t->localMatrix.m[3], 5.0f);
    t->Transform(m, int32_t(0x80000000u)); // mode 0 of a root premultiplies
    EXPECT_EQ(t->localMatrix.m[3], 10.0f);
    t->Transform(m, 7);
    EXPECT_EQ(t->localMatrix.m[3], 10.0f);

    t->cage->vertices->position = {1, 2, 3};
    EXPECT_EQ(t->SetTime(0.5f, kKeyPartsAll), 0);
    ExpectNear3(t->cage->vertices->position, 1, 2, 3, 0);
    EXPECT_EQ(t->vertices, nullptr);

    TinKF* fresh = TinKF::Create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->time, 0.0f);
    EXPECT_EQ(fresh->cage->CountVertices(), 0);
    EXPECT_EQ(fresh->cage->CountFaces(), 0);
    EXPECT_EQ(fresh->matrix.m[0], 1.0f);
    EXPECT_EQ(fresh->matrix.m[3], 0.0f);
    delete fresh;

    ASSERT_EQ(t->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    t->cage->vertices->position = {11, 12, 13};
    ASSERT_EQ(t->SetKeyFrameAt(2.0f, kKeyPartsAll), 0);
    ASSERT_EQ(t->SetTime(1.0f, kKeyPartsAll), 0);
    ExpectNear3(t->cage->vertices->position, 6, 7, 8, 1e-4f);
    EXPECT_EQ(t->CountVertices(false), 258); // regenerated
}

TEST_F(TinTest, CagePayloadBytes) {
    TinCage* c = TinCage::Create();
    int32_t size = 0;
    ASSERT_EQ(c->Write(nullptr, &size, 0xFFFF0000u), 0);
    EXPECT_EQ(size, 12 + 12 * 8);
    Bytes topo = WriteWith([&](OSIFile* f) { return c->Write(f, nullptr, 0xFFFF0000u); });
    ASSERT_EQ(topo.size(), size_t(size));
    EXPECT_EQ(Word(topo, 0), 0x10000u);
    EXPECT_EQ(Word(topo, 4), 6u);
    EXPECT_EQ(Word(topo, 8), 8u);
    const uint32_t faces[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                  {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Word(topo, 12 + 12 * size_t(i) + 4 * size_t(k)), faces[i][k]);
    }
    Bytes pos = WriteWith([&](OSIFile* f) { return c->Write(f, nullptr, 0xFFFF); });
    ASSERT_EQ(pos.size(), size_t(12 + 18 * 4));
    EXPECT_EQ(Word(pos, 0), 3u);
    EXPECT_EQ(Word(pos, 8), 8u);
    EXPECT_EQ(FloatAt(pos, 12 + 4), 100.0f);       // vertex 0's y
    EXPECT_EQ(FloatAt(pos, 12 + 60 + 4), -100.0f); // vertex 5's y
    delete c;
}

TEST_F(TinTest, RecordSizesAndRoundTrip) {
    Tin* t = Tin::Create();
    t->name = OSIString("Blob");
    int32_t full = 0, bare = 0;
    ASSERT_EQ(t->WriteCageChunk(nullptr, &full, 0xFFFFFFFF), 0);
    EXPECT_EQ(full, 116);
    ASSERT_EQ(t->Write(nullptr, &full, 0xFFFFFFFF), 0);
    ASSERT_EQ(t->Write(nullptr, &bare, 0xFFFFFFFF & ~kTinChunkCage), 0);
    EXPECT_EQ(full - bare, 116);

    ASSERT_EQ(t->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    int32_t key = 0;
    ASSERT_EQ(t->KeyFrames()->Write(nullptr, &key, 0xFFFFFFFF), 0);
    EXPECT_EQ(key, 232);
    ASSERT_EQ(t->KeyFrames()->Write(nullptr, &key, 0xFFFFFFFF & ~0x8u & ~kTinKFChunkCage), 0);
    EXPECT_EQ(key, 232 - 72 - 20 - 72);
    t->cage->vertices->position = {1, 2, 3};
    ASSERT_EQ(t->SetKeyFrameAt(3.0f, kKeyPartsAll), 0);

    const Bytes bytes = Record(t);
    ASSERT_EQ(t->Write(nullptr, &full, 0xFFFFFFFF), 0);
    EXPECT_EQ(bytes.size(), size_t(full));
    OSIErr status = 1;
    Object* back = ReadRecord(bytes, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(back, nullptr);
    auto* tin = dynamic_cast<Tin*>(back);
    ASSERT_NE(tin, nullptr);
    EXPECT_EQ(tin->cage->CountFaces(), 8);
    EXPECT_EQ(tin->CountKeyFrames(), 2);
    ASSERT_EQ(tin->SetTime(3.0f, kKeyPartsAll), 0);
    ExpectNear3(tin->cage->vertices->position, 1, 2, 3, 0);
    EXPECT_EQ(tin->CountFaces(false), 512);
    // Ids aside, the same bytes come out again.
    tin->AdoptLoadedIds();
    EXPECT_EQ(Record(tin), bytes);
}

// A Tin record of a cage chunk (and optionally one key) with the given payload words.
Bytes TinRecordOf(const Bytes& cagePayload, const Bytes& keyCagePayload = {}) {
    Bytes body = Words({kTinChunkCage, uint32_t(cagePayload.size())});
    body.insert(body.end(), cagePayload.begin(), cagePayload.end());
    if (!keyCagePayload.empty()) {
        Bytes key = Words({kTinKFChunkCage, uint32_t(keyCagePayload.size())});
        key.insert(key.end(), keyCagePayload.begin(), keyCagePayload.end());
        Bytes chunk = Words({kChunkKeyFrame, uint32_t(key.size())});
        chunk.insert(chunk.end(), key.begin(), key.end());
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    Bytes b = Words({"TIN "_4cc, uint32_t(body.size())});
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Positions(int n) {
    Bytes b = Words({3, uint32_t(n), 0});
    for (int i = 0; i < 3 * n; ++i)
        Put(b, Bits(float(i)));
    return b;
}

TEST_F(TinTest, DamagedPayloadsAreRefusedWithoutTouchingTheCage) {
    const Bytes triangle = Words({0x10000, 3, 1, 0, 1, 2});
    struct Case {
        const char* what;
        Bytes record;
    };
    const Case cases[] = {
        {"negative vertex count", TinRecordOf(Words({0x10000, uint32_t(-1), 0}))},
        {"vertex count past the limit", TinRecordOf(Words({0, 1u << 30, 0}))},
        {"positions not backed by bytes", TinRecordOf(Words({1, 500000, 0}))},
        {"faces not backed by bytes", TinRecordOf(Words({0x10000, 3, 2000000, 0, 1, 2}))},
        {"faces without corners", TinRecordOf(Words({0, 3, 1}))},
        {"corner past the vertices", TinRecordOf(Words({0x10000, 3, 1, 0, 1, 3}))},
        {"negative corner", TinRecordOf(Words({0x10000, 3, 1, 0, uint32_t(-2), 1}))},
        {"repeated corner", TinRecordOf(Words({0x10000, 3, 1, 0, 1, 1}))},
        {"short header", TinRecordOf(Words({0x10000, 3}))},
        {"key shorter than the cage", TinRecordOf(triangle, Positions(2))},
        {"key longer than the cage", TinRecordOf(triangle, Positions(4))},
    };
    for (const Case& c : cases) {
        OSIErr status = 0;
        Object* o = ReadRecord(c.record, &status);
        EXPECT_EQ(status, kChunkErrDamaged) << c.what;
        EXPECT_EQ(o, nullptr) << c.what;
    }
    // A good record with a matching key reads and refines.
    OSIErr status = 1;
    auto* ok = dynamic_cast<Tin*>(ReadRecord(TinRecordOf(triangle, Positions(3)), &status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(ok->SetTime(0.0f, kKeyPartsAll), 0);
    EXPECT_EQ(ok->CountFaces(false), 64);

    // A refused payload leaves the cage as it was.
    TinCage* cage = TinCage::Create();
    const OSIErr err =
        ReadWith(Words({0x10000, 3, 1, 0, 1, 9}), [&](OSIFile* f) { return cage->Read(f, 24); });
    EXPECT_EQ(err, kChunkErrDamaged);
    EXPECT_EQ(cage->CountVertices(), 6);
    EXPECT_EQ(cage->CountFaces(), 8);
    EXPECT_EQ(cage->CountEdges(), 12);
    // A shorter vertex count removes vertices from the head.
    TinVertex* last = CageVertices(cage)[5];
    ASSERT_EQ(ReadWith(Words({0, 2, 0}), [&](OSIFile* f) { return cage->Read(f, 12); }), 0);
    EXPECT_EQ(cage->CountVertices(), 2);
    EXPECT_EQ(cage->vertices->next, last);
    delete cage;
}

} // namespace
} // namespace geomtest
