// Tool drawers: members and forwarding, the drawer palette's clicks, keys, close box and
// moves, its life across workspace switches, and the TOOL records in a document (byte by
// byte, damaged and unknown records, and a round trip through a saved file).
#include "app/prefs/Preferences.h"
#include "geometry/mesh/Mesh.h"
#include "scene/object/ChunkIO.h"
#include "tests/app/ToolPaletteTestSupport.h"

namespace paltest {
namespace {

using Bytes = std::vector<uint8_t>;
using Notices = std::vector<std::string>;

void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// A TOOL record as the format lays it out, with `length` bytes after the header.
Bytes Record(OSIType id, int32_t open, int16_t h, int16_t v, int32_t length = 12) {
    Bytes b;
    Put32(b, "TOOL"_4cc);
    Put32(b, uint32_t(length));
    Put32(b, id);
    if (length >= 8) Put32(b, uint32_t(open));
    if (length >= 12) {
        Put16(b, uint16_t(h));
        Put16(b, uint16_t(v));
    }
    while (b.size() < size_t(8 + length))
        b.push_back(0xEE);
    return b;
}

// The workspace-state chunk of the open Project, header included.
Bytes WriteChunk() {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    int32_t size = -1;
    Project* p = Project::Instance();
    EXPECT_EQ(p->WriteWorkspaceChunk(nullptr, &size, kProjectChunkWorkspace), 0);
    EXPECT_EQ(p->WriteWorkspaceChunk(&f, nullptr, kProjectChunkWorkspace), 0);
    EXPECT_EQ(f.Length(), size);
    Bytes bytes(size_t(f.Length()));
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), 0);
    EXPECT_EQ(f.Close(), 0);
    return bytes;
}

// Reads a chunk body (the records, without the chunk header) through the Project.
OSIErr ReadBody(const Bytes& body) {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), 0);
    EXPECT_EQ(f.Write(body.data(), int32_t(body.size())), 0);
    EXPECT_EQ(f.Seek(0, 0), 0);
    const OSIErr err = Project::Instance()->ReadWorkspaceChunk(&f, int32_t(body.size()));
    EXPECT_EQ(f.Close(), 0);
    return err;
}

// The bytes without their last n.
Bytes Cut(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

using ToolDrawerTest = ToolPaletteTest;

TEST_F(ToolDrawerTest, TheFirstMemberActsForTheDrawer) {
    EXPECT_TRUE(light->IsDrawer());
    EXPECT_EQ(light->members, parallel);
    EXPECT_EQ(light->currentMember, parallel);
    EXPECT_EQ(light->ActiveTool(), parallel);
    for (Tool* m :
         {static_cast<Tool*>(parallel), static_cast<Tool*>(radial), static_cast<Tool*>(spot)})
        EXPECT_EQ(m->owner, light);
    EXPECT_EQ(light->MemberRowSize(), (OSIPoint{56, 3 * 64}));
    OSIString text;
    EXPECT_EQ(light->GetName(text), OSIString("tool ctLP")); // the button's tool tip
    EXPECT_EQ(light->CopyName(text), OSIString("drawer ctnl"));
    OSIRect r;
    EXPECT_EQ(light->DrawIcon(0, r), parallel->picture.get());
    // Operations go to the member.
    parallel->accepts = 7;
    EXPECT_EQ(light->AcceptsObject(nullptr), 7);
    EXPECT_EQ(light->Activate(), 0);
    EXPECT_EQ(gNotices, Notices{"activate ctLP"});
}

TEST_F(ToolDrawerTest, DrawerPaletteClicksKeysAndCloseBox) {
    ASSERT_EQ(NewDocument(), 0);
    WorkSpace::SetCurrent(composer);
    Project* project = Project::Instance();
    light->OpenPalette(OSIPoint{300, 400});
    ToolDrawerPalette* own = light->palette;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetTitle(), OSIString("drawer ctnl"));
    EXPECT_EQ(own->GetSize(), (OSIPoint{56, 3 * 64}));
    Paint();
    gNotices.clear();

    // A right press on the third member: current at once, its options at the release.
    Press(CellCentre(own, light, 2), true);
    EXPECT_EQ(light->currentMember, spot);
    EXPECT_EQ(composer->currentTool, light);
    Release(true);
    EXPECT_EQ(gNotices, (Notices{"deactivate ctSE", "activate ctLS", "options ctLS"}));
    Shot("tool-drawer-own-palette.png");

    // Backspace is the workspace's delete key: the selected mesh goes.
    Object* mesh = Mesh::Create(3, 1);
    ASSERT_NE(mesh, nullptr);
    mesh->Select(nullptr);
    own->Select();
    HostInputKey(VK_BACK, true);
    HostInputKey(VK_BACK, false);
    Pass();
    EXPECT_FALSE(Object::IsInScene(mesh));

    // Moving it marks the document only when the place changed.
    project->documentModified = 0;
    OSIPoint same = own->GetContentOrigin();
    own->MoveTo(same);
    EXPECT_EQ(project->documentModified, 0);
    OSIPoint there{500, 600};
    own->MoveTo(there);
    EXPECT_EQ(light->palettePosition, there);
    EXPECT_EQ(project->documentModified, 1);

    // The close box: closed, the document modified, the window gone at the next pass.
    project->documentModified = 0;
    OSIEvent event;
    own->CloseRequest(event);
    EXPECT_EQ(light->paletteOpen, 0);
    EXPECT_EQ(project->documentModified, 1);
    Pass();
    EXPECT_EQ(light->palette, nullptr);
    EXPECT_EQ(OSIWindow::IsInList(own), nullptr);
}

TEST_F(ToolDrawerTest, MemberAndPaletteSurviveWorkspaceSwitches) {
    palette->SelectTool(radial);
    light->OpenPalette(OSIPoint{320, 410});
    ASSERT_NE(light->palette, nullptr);
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
    EXPECT_EQ(light->palette, nullptr); // hidden with its workspace
    EXPECT_EQ(light->paletteOpen, 1);
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
    WorkSpace::SetCurrent(composer);
    ASSERT_NE(light->palette, nullptr);
    EXPECT_EQ(light->palette->GetContentOrigin(), (OSIPoint{320, 410}));
    EXPECT_EQ(light->currentMember, radial);
    EXPECT_EQ(composer->currentTool, light);
    // A new icon size refits it.
    gPreferences.TICS = 0;
    palette->IconSizeChanged();
    EXPECT_EQ(light->palette->GetSize(), (OSIPoint{28, 3 * 32}));
}

TEST_F(ToolDrawerTest, RecordsAreTwentyBytesInToolListOrder) {
    ASSERT_EQ(NewDocument(), 0);
    light->paletteOpen = 1;
    light->palettePosition.Set(-3, 700);
    // Newest tool first: the Boolean drawer was made after the light drawer.
    const Bytes want = Join({Record("ctbo"_4cc, 0, 0, 0), Record("ctnl"_4cc, 1, -3, 700)});
    int32_t size = 0;
    EXPECT_EQ(light->WriteState(nullptr, &size), 0);
    EXPECT_EQ(size, 20);
    const Bytes chunk = WriteChunk();
    ASSERT_GE(chunk.size(), 8 + want.size());
    EXPECT_EQ(Bytes(chunk.begin() + 8, chunk.begin() + 8 + long(want.size())), want);
}

TEST_F(ToolDrawerTest, RecordsAreReadByTheirDeclaredSize) {
    ASSERT_EQ(NewDocument(), 0);
    struct Case {
        const char* what;
        Bytes body;
        OSIErr status;
        int32_t open;
        OSIPoint position; // v, h
        int32_t booleansOpen = 0;
    } cases[] = {
        {"plain", Record("ctnl"_4cc, 1, 30, 40), 0, 1, {40, 30}},
        {"unknown id skipped",
         Join({Record("zzzz"_4cc, 1, 9, 9), Record("ctnl"_4cc, 1, 5, 6)}),
         0,
         1,
         {6, 5}},
        {"longer record: the rest skipped",
         Join({Record("ctnl"_4cc, 1, 7, 8, 20), Record("ctbo"_4cc, 1, 1, 2)}),
         0,
         1,
         {8, 7},
         1},
        {"short record passed over", Join({Record("ctnl"_4cc, 1, 7, 8, 6)}), 0, 0, {0, 0}},
        {"open flag other than 1", Record("ctnl"_4cc, 5, 1, 1), 0, 1, {1, 1}},
        {"record past the chunk", Cut(Record("ctnl"_4cc, 1, 3, 4), 2), kChunkErrDamaged, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        light->ClosePalette();
        booleans->ClosePalette();
        EXPECT_EQ(ReadBody(c.body), c.status) << c.what;
        EXPECT_EQ(light->paletteOpen, c.open) << c.what;
        EXPECT_EQ(light->palettePosition, c.position) << c.what;
        EXPECT_EQ(light->palette, nullptr) << c.what; // reading opens nothing
        EXPECT_EQ(booleans->paletteOpen, c.booleansOpen) << c.what;
    }
}

TEST_F(ToolDrawerTest, PaletteStateRoundTripsThroughADocument) {
    ASSERT_EQ(NewDocument(), 0);
    WorkSpace::SetCurrent(composer);
    light->OpenPalette(OSIPoint{250, 450});
    booleans->OpenPalette(OSIPoint{500, 300});
    OSIEvent event;
    booleans->palette->CloseRequest(event); // closed with its close box
    Pass();
    ASSERT_EQ(SaveDocument(), 0);
    ASSERT_EQ(CloseDocument(), 0);
    light->ClosePalette();
    EXPECT_EQ(light->paletteOpen, 0);

    OSIFileSpec file;
    ASSERT_EQ(file.SetPath(shell.path), 0);
    ASSERT_EQ(ReadDocument(file), 0);
    EXPECT_EQ(light->paletteOpen, 1);
    EXPECT_EQ(light->palettePosition, (OSIPoint{250, 450}));
    EXPECT_EQ(booleans->paletteOpen, 0);
    EXPECT_EQ(light->palette, nullptr);
    // It reappears where it was when the Composer is next shown.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kEmpty));
    WorkSpace::SetCurrent(composer);
    ASSERT_NE(light->palette, nullptr);
    EXPECT_EQ(light->palette->GetContentOrigin(), (OSIPoint{250, 450}));
    EXPECT_EQ(booleans->palette, nullptr);
}

} // namespace
} // namespace paltest
