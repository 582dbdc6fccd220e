// The seeds of the mesh record fuzzer are records written by the mesh writer. This test keeps
// them in step with it: each seed must equal what the writer makes today (QV_UPDATE_FUZZ_SEEDS=1
// rewrites them) and read back cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "geometry/tin/Tin.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using FuzzSeedTest = GeometryTest;

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST_F(FuzzSeedTest, SeedsAreTodaysRecordsAndReadBack) {
    MaterialType material;
    std::vector<std::pair<std::string, Bytes>> seeds;
    {
        Mesh* tri = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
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
        snap->item = tetra->vertices->next;
        snap->value = kSnapActive;
        tetra->snapPoints = snap;
        Mesh* child = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        child->SetId(6);
        child->Unlink();
        tetra->AddChild(child);
        child->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
        child->KeyFrames()->id = 7;
        seeds.push_back({"tetra-with-child", Record(tetra)});
    }
    {
        Tin::RegisterType();
        Tin* tin = Tin::Create();
        tin->SetId(8);
        tin->SetKeyFrameAt(0.0f, 0x7FFFFFFF);
        tin->KeyFrames()->id = 9;
        tin->cage->vertices->position = {0, 150, 0};
        tin->SetKeyFrameAt(1.0f, 0x7FFFFFFF);
        tin->KeyFrames()->id = 10;
        seeds.push_back({"tin-octahedron-two-keys", Record(tin)});
    }
    const std::string dir = SourceDir() + "/fuzz/corpus/mesh";
    const char* update = std::getenv("QV_UPDATE_FUZZ_SEEDS");
    if (update && *update == '1') {
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds) {
            std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    Object::DeleteScene();
    for (const auto& [name, bytes] : seeds) {
        EXPECT_EQ(ReadFile(dir + "/" + name), bytes) << name;
        OSIErr status = 1;
        EXPECT_NE(ReadRecord(bytes, &status), nullptr) << name;
        EXPECT_EQ(status, 0) << name;
    }
}

} // namespace
} // namespace geomtest
