// The seeds of the mesh and volume record fuzzers are records written by their writers. This test
// keeps them in step with it: each seed must equal what the writer makes today
// (QV_UPDATE_FUZZ_SEEDS=1 rewrites them) and read back cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "geometry/blob/BioSphere.h"
#include "geometry/tin/Tin.h"
#include "geometry/volume/Wax.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

// A file that is missing or can't be opened gives an empty array, so an absent seed shows up as a
// failed comparison in the caller.
Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class FuzzSeedTest : public GeometryTest {
protected:
    // Each seed of the corpus folder must be what the writer makes today and read back cleanly.
    void ExpectSeedsAreToday(const std::string& corpus,
                             const std::vector<std::pair<std::string, Bytes>>& seeds);
};

// Rewriting comes before checking, so an update run still compares the files it has just written
// and reads every record back.
void FuzzSeedTest::ExpectSeedsAreToday(const std::string& corpus,
                                       const std::vector<std::pair<std::string, Bytes>>& seeds) {
    const std::string dir = SourceDir() + "/fuzz/corpus/" + corpus;
    // Only the first character counts: "1" and "10" both rewrite the seeds, while "0", an empty
    // value or an unset variable leaves the folder untouched.
    const char* update = std::getenv("QV_UPDATE_FUZZ_SEEDS");
    if (update && *update == '1') {
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds) {
            // The stream closes at the end of each pass, which flushes the bytes before ReadFile
            // opens the same path below.
            std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    // The records are read into an emptied scene. Object pointers the caller still holds are dead
    // from here on, so this must be called after the last Record().
    Object::DeleteScene();
    for (const auto& [name, bytes] : seeds) {
        EXPECT_EQ(ReadFile(dir + "/" + name), bytes) << name;
        OSIErr status = 1;
        EXPECT_NE(ReadRecord(bytes, &status), nullptr) << name;
        EXPECT_EQ(status, 0) << name;
    }
}

TEST_F(FuzzSeedTest, SeedsAreTodaysRecordsAndReadBack) {
    // Has to stay in scope until the read-back at the end, because its destructor takes the 'SHDR'
    // maker away again.
    MaterialType material;
    std::vector<std::pair<std::string, Bytes>> seeds;
    {
        Mesh* tri = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        // Ids are set by hand, 1 to 10 over the three blocks with none used twice, so the bytes
        // don't depend on ids handed out at run time.
        tri->SetId(1);
        seeds.push_back({"triangle-topology", Record(tri, 0x114)});
        tri->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
        tri->KeyFrames()->id = 2;
        seeds.push_back({"triangle-full", Record(tri)});
    }
    {
        Mesh* tetra = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                               {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
        tetra->SetId(3);
        tetra->name = "Tetra";
        tetra->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
        tetra->KeyFrames()->id = 4;
        tetra->SetKeyFrameAt(1.0f, 0x7FFFFFFF);
        tetra->KeyFrames()->id = 5;
        ListNode* snap = NewListNode();
        // The second vertex in list order, at (1, 0, 0).
        snap->item = tetra->vertices->next;
        snap->value = kSnapActive;
        tetra->snapPoints = snap;
        Mesh* child = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        child->SetId(6);
        // A new mesh stands in the scene by itself, so it leaves that list before it becomes a
        // child.
        child->Unlink();
        tetra->AddChild(child);
        child->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
        child->KeyFrames()->id = 7;
        seeds.push_back({"tetra-with-child", Record(tetra)});
    }
    {
        // SetUp registers only Mesh; ReadRecord needs this type in the factory as well.
        Tin::RegisterType();
        Tin* tin = Tin::Create();
        tin->SetId(8);
        tin->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
        tin->KeyFrames()->id = 9;
        // Moved between the two SetKeyFrameAt calls, so the keys record different cages.
        tin->cage->vertices->position = {0, 150, 0};
        tin->SetKeyFrameAt(1.0f, 0x7FFFFFFF);
        tin->KeyFrames()->id = 10;
        seeds.push_back({"tin-octahedron-two-keys", Record(tin)});
    }
    ExpectSeedsAreToday("mesh", seeds);
}

TEST_F(FuzzSeedTest, VolumeSeedsAreTodaysRecordsAndReadBack) {
    MaterialType material;
    Wax::RegisterType();
    std::vector<std::pair<std::string, Bytes>> seeds;
    Wax* w = Wax::Create(5, 4, 6);
    w->SetId(1);
    w->size = {2, 3, 4};
    // Taken before any shape or key is added; the later record of the same object has both.
    seeds.push_back({"wax-grid-only", Record(w, 0x4)});
    int32_t lo[3], hi[3];
    w->AddEllipsoid({2, 1.5f, 2.5f}, {1.5f, 1.5f, 2}, 2.0f, lo, hi);
    w->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    w->KeyFrames()->id = 2;
    // Radius 1 reaches just the grid point (2, 2, 3), as a point at exactly the radius is not
    // inside. That one value drops by 1, stopping at -1, and sets the second key apart from the
    // first.
    w->grid->AddSphere({2, 2, 3}, 1.0f, -1.0f, lo, hi);
    w->SetKeyFrameAt(1.0f, 0x7FFFFFFF);
    w->KeyFrames()->id = 3;
    Wax* child = Wax::Create(3, 3, 3);
    child->SetId(4);
    child->size = {1, 1, 1};
    child->Unlink();
    w->AddChild(child);
    seeds.push_back({"wax-two-keys-and-child", Record(w)});
    // The wax records are already bytes in seeds, so w and child can go before the next object is
    // built.
    Object::DeleteScene();
    BioSphere::RegisterType();
    BioSphere* b = BioSphere::Create();
    b->SetId(5);
    b->gridSize[0] = 8;
    b->gridSize[1] = 6;
    b->gridSize[2] = 7;
    (void)b->AddElement();
    b->elements->centre = {40, 10, 0};
    b->elements->radius = 30.0f;
    b->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
    b->KeyFrames()->id = 6;
    // Changed after the key at 0 and before the one at 1, so the two keys differ in energy.
    b->elements->energy = -1.0f;
    b->SetKeyFrameAt(1.0f, 0x7FFFFFFF);
    b->KeyFrames()->id = 7;
    seeds.push_back({"biosphere-two-keys", Record(b)});
    ExpectSeedsAreToday("volume", seeds);
}

} // namespace
} // namespace geomtest
