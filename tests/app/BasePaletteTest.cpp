// The palette base with the tool palette as its one member today: the PLTE placement record
// (bytes, and read back kept on a 1024 x 768 screen), the modified flag across workspace
// switches and program moves, and Backspace reaching the workspace's delete key.
#include "geometry/mesh/Mesh.h"
#include "tests/app/ToolPaletteTestSupport.h"

namespace paltest {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t WordAt(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
int16_t ShortAt(const Bytes& b, size_t at) {
    return int16_t(uint16_t(b[at] << 8 | b[at + 1]));
}

Bytes Placement(OSIType code, int16_t h, int16_t v, int16_t width, int16_t height) {
    Bytes b;
    auto put = [&](uint32_t w, int n) {
        for (int s = 8 * (n - 1); s >= 0; s -= 8)
            b.push_back(uint8_t(w >> s));
    };
    put("PLTE"_4cc, 4);
    put(12, 4);
    put(code, 4);
    put(uint16_t(h), 2);
    put(uint16_t(v), 2);
    put(uint16_t(width), 2);
    put(uint16_t(height), 2);
    return b;
}

OSIErr ReadBody(const Bytes& body) {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    EXPECT_EQ(f.Write(body.data(), int32_t(body.size())), 0);
    EXPECT_EQ(f.Seek(0, 0), 0);
    const OSIErr err = Project::Instance()->ReadWorkspaceChunk(&f, int32_t(body.size()));
    EXPECT_EQ(f.Close(), 0);
    return err;
}

using BasePaletteTest = ToolPaletteTest;

TEST_F(BasePaletteTest, PlacementRecordFollowsTheToolRecords) {
    ASSERT_EQ(NewDocument(), 0);
    WorkSpace::SetCurrent(composer);
    OSIFile f;
    ASSERT_EQ(f.OpenScratch(), 0);
    int32_t size = 0;
    Project* p = Project::Instance();
    ASSERT_EQ(p->WriteWorkspaceChunk(nullptr, &size, kProjectChunkWorkspace), 0);
    ASSERT_EQ(p->WriteWorkspaceChunk(&f, nullptr, kProjectChunkWorkspace), 0);
    Bytes b(size_t(f.Length()));
    ASSERT_EQ(f.Seek(0, 0), 0);
    ASSERT_EQ(f.Read(b.data(), int32_t(b.size())), 0);
    // Chunk header, two 20-byte drawer records, then the tool palette's placement.
    const size_t at = 8 + 2 * 20;
    ASSERT_GE(b.size(), at + 20);
    EXPECT_EQ(WordAt(b, at - 20), "TOOL"_4cc);
    EXPECT_EQ(WordAt(b, at), "PLTE"_4cc);
    EXPECT_EQ(WordAt(b, at + 4), 12u);
    EXPECT_EQ(WordAt(b, at + 8), "TOOL"_4cc);
    EXPECT_EQ(ShortAt(b, at + 12), 4);      // h
    EXPECT_EQ(ShortAt(b, at + 14), 40);     // v
    EXPECT_EQ(ShortAt(b, at + 16), 64);     // width
    EXPECT_EQ(ShortAt(b, at + 18), 4 * 56); // height
}

TEST_F(BasePaletteTest, PlacementReadBackStaysOnTheScreen) {
    ASSERT_EQ(NewDocument(), 0);
    // Origins below the desk's bar: the window layer keeps title bars there itself.
    struct Case {
        int16_t h, v, width, height;
        OSIPoint origin, size; // {v, h}
    } cases[] = {
        {100, 200, 64, 224, {200, 100}, {224, 64}},
        {-50, 60, 64, 224, {60, 0}, {224, 64}},
        {1000, 700, 64, 224, {768 - 224, 1024 - 64}, {224, 64}},
        {10, 60, 2000, 100, {60, 1024 - 2000}, {100, 2000}},  // wider than the screen
        {10, 60, 30000, 100, {60, 1024 - 2048}, {100, 2048}}, // sizes kept sane
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadBody(Placement("TOOL"_4cc, c.h, c.v, c.width, c.height)), 0);
        EXPECT_EQ(palette->GetContentOrigin(), c.origin) << c.h << "," << c.v;
        EXPECT_EQ(palette->GetSize(), c.size) << c.h << "," << c.v;
    }
    // Reading a placement is no change to save.
    Project::Instance()->documentModified = 0;
    OSIFile f;
    ASSERT_EQ(f.OpenScratch(), 0);
    const Bytes record = Placement("TOOL"_4cc, 300, 300, 64, 100);
    ASSERT_EQ(f.Write(record.data() + 12, 8), 0);
    ASSERT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(palette->ReadPlacement(&f, 8), 0);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{300, 300}));
    EXPECT_EQ(Project::Instance()->documentModified, 0);
    // A stream that ends early leaves the palette where it was.
    ASSERT_EQ(f.Seek(0, 4), 0);
    EXPECT_NE(palette->ReadPlacement(&f, 8), 0);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{300, 300}));
    EXPECT_EQ(f.Close(), 0);
    // A code that no palette has is passed over.
    const OSIPoint before = palette->GetContentOrigin();
    EXPECT_EQ(ReadBody(Placement("ZZZZ"_4cc, 300, 300, 10, 10)), 0);
    EXPECT_EQ(palette->GetContentOrigin(), before);
    // A new document puts the palette back at its default place.
    ASSERT_EQ(CloseDocument(), 0);
    ASSERT_EQ(NewDocument(), 0);
    EXPECT_EQ(palette->GetContentOrigin(), (OSIPoint{40, 4}));
}

TEST_F(BasePaletteTest, OnlyTheUsersMovesMarkTheDocument) {
    ASSERT_EQ(NewDocument(), 0);
    Project* p = Project::Instance();
    // Switching workspaces fits and shows the palette: nothing to save.
    p->documentModified = 0;
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
    WorkSpace::SetCurrent(composer);
    EXPECT_EQ(p->documentModified, 0);
    // A drag of its title bar is the user's.
    const OSIPoint origin = palette->GetContentOrigin();
    HostInputMouseMove(origin.h + 30, origin.v - 6);
    HostInputButton(VK_LBUTTON, true);
    Pass();
    HostInputMouseMove(origin.h + 130, origin.v + 94);
    Pass();
    HostInputButton(VK_LBUTTON, false);
    Pass(20);
    EXPECT_EQ(palette->GetContentOrigin(),
              (OSIPoint{int16_t(origin.v + 100), int16_t(origin.h + 100)}));
    EXPECT_EQ(p->documentModified, 1);
    // Shown again with the document unmodified, it stays unmodified.
    p->documentModified = 0;
    BasePalette::ShowPalettes(0);
    BasePalette::ShowPalettes(0x80000000u);
    EXPECT_EQ(p->documentModified, 0);
}

TEST_F(BasePaletteTest, BackspaceInAPaletteIsTheWorkspacesDeleteKey) {
    ASSERT_EQ(NewDocument(), 0);
    WorkSpace::SetCurrent(composer);
    Object* mesh = Mesh::Create(3, 1);
    ASSERT_NE(mesh, nullptr);
    mesh->Select(nullptr);
    palette->Select();
    HostInputKey(VK_BACK, true);
    HostInputKey(VK_BACK, false);
    Pass();
    EXPECT_FALSE(Object::IsInScene(mesh));
}

} // namespace
} // namespace paltest
