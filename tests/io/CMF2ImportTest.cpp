// CMF 2.0 export and import in the running program, and the open choice's import roads: new
// objects and singletons merged as one undo step, the header alone, workspace state kept, the
// export tree written as marked, damaged lengths refused before reading, a World's backdrop
// put beside an export, and choices 1 and 3 of the open dialog with the real importers.
#include <filesystem>

#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "io/documents/CMF1File.h"
#include "io/documents/CMF2File.h"
#include "io/documents/DocumentChoice.h"
#include "io/export/ExportList.h"
#include "io/import/Import3D.h"
#include "io/plugins/PlugInHost.h"
#include "io/plugins/TextureExport.h"
#include "scene/document/Undo.h"
#include "scene/world/World.h"
#include "tests/io/CMFBytes.h"
#include "tests/io/CommandsFixture.h"

using namespace cmftest;

namespace {
constexpr const char* kOpenTitle = "Open Document";

class CMF2ImportTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        if (HasFatalFailure()) return;
        SetAppFileServices(&real);
        SetTextureExportOptions(0, 0);
    }
    // A new document without its first meshes, in the Composer workspace.
    void EmptyDocument() {
        NewDocumentAt("scene.cmf");
        for (Object* o : Meshes())
            delete o;
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kComposer));
        Drain();
    }
    static std::vector<Object*> Meshes() {
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (o->GetType() == "MESH"_4cc) out.push_back(o);
        return out;
    }
    static int32_t CountAll() {
        Object::BuildFlatList();
        int32_t n = 0;
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
            ++n;
        return n;
    }
    static Mesh* Triangle(const char* name, float x) {
        Mesh* m = Mesh::Create(3, 1);
        m->name = OSIString(name);
        float k = 0;
        for (MeshVertex* v = m->vertices; v; v = v->next, ++k)
            v->position = {x + k, k * k, 0};
        MeshVertex* v = m->vertices;
        for (int c = 0; c < 3; ++c, v = v->next)
            m->faces->corner[c].vertex = v;
        m->Update();
        (void)m->SetKeyFrameAt(0.0f, kKeyPartsAll);
        return m;
    }
    static Object* ExportOf(std::initializer_list<Object*> marked) {
        InitExportLinks(nullptr, Object::RootList());
        for (Object* o : marked)
            o->exportMark = 1;
        return BuildExportList();
    }
    int32_t Export(Object* first, const std::string& name) {
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(dir.File(name)), 0);
        PIFile file = PlugInFileOf(spec);
        PIExport3DParams block{PlugInHostCallback, &file, first};
        return CMF2ExportEntry(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    int32_t Import(const std::string& name) {
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(dir.File(name)), 0);
        PIFile file = PlugInFileOf(spec);
        PIImport3DParams block{PlugInHostCallback, &file};
        return CMF2ImportEntry(kPISelectorImport3D, int32_t(sizeof block), &block);
    }
    static bool SameRing(const UndoRing& a, const UndoRing& b) {
        return a.current == b.current && a.newest == b.newest && a.count == b.count;
    }

    ProgramFileServices real;
};

TEST_F(CMF2ImportTest, ExportedMeshesComeBackAsOneUndoStep) {
    EmptyDocument();
    Mesh* parent = Triangle("Parent", 0);
    Mesh* child = Triangle("Child", 10);
    child->Unlink();
    parent->AddChild(child);
    Mesh* other = Triangle("Other", 20);
    // The parent with its child, then the parent alone: an unmarked child is not written.
    ASSERT_EQ(Export(ExportOf({parent, child}), "family.cmf"), 0);
    ASSERT_EQ(Export(ExportOf({parent}), "alone.cmf"), 0);
    ASSERT_EQ(Export(ExportOf({parent, child, other}), "long.cmf"), 0);
    // Written over a longer file, the file is exactly as long as the new content.
    std::filesystem::copy_file(dir.SystemFile("long.cmf"), dir.SystemFile("over.cmf"));
    ASSERT_EQ(Export(ExportOf({other}), "over.cmf"), 0);
    ASSERT_EQ(Export(ExportOf({other}), "fresh.cmf"), 0);
    EXPECT_EQ(dir.Read("over.cmf"), dir.Read("fresh.cmf"));
    EXPECT_LT(dir.Read("over.cmf").size(), dir.Read("long.cmf").size());

    const int32_t before = CountAll();
    const UndoRing ring = UndoGetRing();
    ASSERT_EQ(Import("family.cmf"), 0);
    EXPECT_EQ(CountAll(), before + 2);
    Object* merged = Meshes().back();
    EXPECT_EQ(merged->name.Std(), "Parent");
    ASSERT_NE(merged->GetFirstChild(), nullptr);
    EXPECT_EQ(merged->GetFirstChild()->name.Std(), "Child");
    EXPECT_EQ(merged->GetFirstChild()->CountVertices(false), 3);
    EXPECT_NE(merged, parent);
    EXPECT_FALSE(SameRing(UndoGetRing(), ring));
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(CountAll(), before);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(CountAll(), before + 2);

    ASSERT_EQ(Import("alone.cmf"), 0);
    EXPECT_EQ(CountAll(), before + 3);
    EXPECT_EQ(Meshes().back()->name.Std(), "Parent");
    EXPECT_EQ(Meshes().back()->GetFirstChild(), nullptr);
}

TEST_F(CMF2ImportTest, HeadersSingletonsAndDamagedLengths) {
    EmptyDocument();
    Mesh* edited = Triangle("Edited", 0);
    // A workspace with an edited object.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
    Drain();
    WorkSpace* tools = WorkSpace::GetCurrent();
    tools->SetEditedObject(edited);
    ASSERT_EQ(tools->GetEditedObject(), edited);
    const int32_t before = CountAll();
    UndoRing ring = UndoGetRing();

    // The header alone: nothing found, no step.
    dir.Write("header.cmf", DocumentHeader());
    EXPECT_EQ(Import("header.cmf"), kPIErrContentRefused);
    EXPECT_EQ(CountAll(), before);
    EXPECT_TRUE(SameRing(UndoGetRing(), ring));

    // A World record alone changes the World undoably; the edited object stays.
    World* world = World::Get();
    world->mode = kWorldBlack;
    Bytes record;
    {
        OSIFile scratch;
        ASSERT_EQ(scratch.OpenScratch(), 0);
        ASSERT_EQ(world->Write(&scratch, nullptr, 0xFFFFFFFF), 0);
        record.resize(size_t(scratch.Length()));
        ASSERT_EQ(scratch.Seek(0, 0), 0);
        ASSERT_EQ(scratch.Read(record.data(), int32_t(record.size())), 0);
        (void)scratch.Close();
    }
    Bytes worldOnly = DocumentHeader();
    worldOnly.insert(worldOnly.end(), record.begin(), record.end());
    dir.Write("world.cmf", worldOnly);
    world->mode = kWorldSky;
    ASSERT_EQ(Import("world.cmf"), 0);
    EXPECT_EQ(World::Get()->mode, kWorldBlack);
    EXPECT_EQ(CountAll(), before);
    EXPECT_EQ(tools->GetEditedObject(), edited);
    // The Composer takes back scene changes.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kComposer));
    Drain();
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(World::Get()->mode, kWorldSky);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(World::Get()->mode, kWorldBlack);

    // The Project's workspace chunk is skipped: one that would be refused if it were read
    // (a tool entry too short for its id) does not stop the import.
    Bytes proj = DocumentHeader();
    Put32(proj, Tag("PROJ"));
    Put32(proj, 16);
    Put32(proj, kProjectChunkWorkspace);
    Put32(proj, 8);
    Put32(proj, Tag("TOOL"));
    Put32(proj, 0);
    dir.Write("proj.cmf", proj);
    EXPECT_EQ(Import("proj.cmf"), 0);

    // Damaged lengths and foreign headers change nothing.
    ring = UndoGetRing();
    Mesh* probe = Triangle("Probe", 0);
    Bytes mesh;
    {
        OSIFile scratch;
        ASSERT_EQ(scratch.OpenScratch(), 0);
        ASSERT_EQ(probe->Write(&scratch, nullptr, 0xFFFFFFFF), 0);
        mesh.resize(size_t(scratch.Length()));
        ASSERT_EQ(scratch.Seek(0, 0), 0);
        ASSERT_EQ(scratch.Read(mesh.data(), int32_t(mesh.size())), 0);
        (void)scratch.Close();
    }
    delete probe;
    ring = UndoGetRing();
    const int32_t count = CountAll();
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t status;
    };
    Bytes pastEnd = DocumentHeader();
    pastEnd.insert(pastEnd.end(), mesh.begin(), mesh.end());
    pastEnd[16 + 7] = uint8_t(pastEnd[16 + 7] + 1); // the body one byte longer than the file
    Bytes negative = DocumentHeader();
    negative.insert(negative.end(), mesh.begin(), mesh.end());
    negative[16 + 4] = 0xFF;
    Bytes unknown = DocumentHeader();
    Put32(unknown, Tag("ZZZZ"));
    Put32(unknown, 0);
    Bytes cmf1 = DocumentHeader();
    cmf1[7] = 0x14; // a "HEAD" of 1300 bytes
    cmf1[6] = 0x05;
    const Case cases[] = {
        {"body past the end", pastEnd, kOSIErrEOF},
        {"negative body length", negative, 1},
        {"type the factory does not make", unknown, 257},
        {"CMF 1.0 header", cmf1, 1},
        {"version 199",
         [] {
             Bytes b = DocumentHeader();
             b[15] = 199;
             return b;
         }(),
         1},
    };
    for (const Case& c : cases) {
        dir.Write("bad.cmf", c.bytes);
        EXPECT_EQ(Import("bad.cmf"), c.status) << c.what;
        EXPECT_EQ(CountAll(), count) << c.what;
        EXPECT_TRUE(SameRing(UndoGetRing(), ring)) << c.what;
    }

    // Without a document there is no time to read at: refused, nothing made.
    ASSERT_EQ(Export(ExportOf({edited}), "one.cmf"), 0);
    (void)CloseDocument();
    ASSERT_EQ(Project::Instance(), nullptr);
    const int32_t none = CountAll();
    EXPECT_EQ(Import("one.cmf"), 1);
    EXPECT_EQ(CountAll(), none);
}

TEST_F(CMF2ImportTest, AnExportWithoutTextureExporterPutsTheBackdropBesideIt) {
    namespace fs = std::filesystem;
    EmptyDocument();
    // A 2 x 2 24-bit BMP beside the document.
    Bytes bmp = {'B', 'M'};
    const auto le32 = [&](uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            bmp.push_back(uint8_t(v >> s));
    };
    const auto le16 = [&](uint16_t v) {
        bmp.push_back(uint8_t(v));
        bmp.push_back(uint8_t(v >> 8));
    };
    le32(54 + 16);
    le32(0);
    le32(54);
    le32(40);
    le32(2);
    le32(2);
    le16(1);
    le16(24);
    for (uint32_t v : {0u, 16u, 2835u, 2835u, 0u, 0u})
        le32(v);
    for (int i = 0; i < 16; ++i)
        bmp.push_back(uint8_t(40 * i));
    dir.Write("pic.bmp", bmp);
    World* world = World::Get();
    ASSERT_EQ(world->SetPicturePath("pic.bmp"), 0);
    ASSERT_NE(world->Picture(), nullptr);
    world->mode = kWorldBackdrop;
    // An earlier save into a folder where another file held the name: the World's export name
    // became "pic-1.bmp" there.
    fs::create_directories(dir.SystemFile("saved"));
    dir.Write("saved/pic.bmp", Bytes{1});
    OSIFileSpec saved;
    ASSERT_EQ(saved.SetPath(dir.File("saved/copy.cmf")), 0);
    ASSERT_EQ(SaveSceneCMF2(saved), 0);
    ASSERT_EQ(world->exportName.Std(), "pic-1.bmp");

    fs::create_directories(dir.SystemFile("out"));
    ASSERT_EQ(Export(ExportOf({world}), "out/world.cmf"), 0);
    EXPECT_EQ(dir.Read("out/pic.bmp"), bmp);
    const Bytes written = dir.Read("out/world.cmf");
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find(std::string("\x07pic.bmp")), std::string::npos);
    EXPECT_EQ(text.find("pic-1.bmp"), std::string::npos);
}

TEST_F(CMF2ImportTest, OpenChoicesImportThroughTheRealImporters) {
    EmptyDocument();
    // A CMF 1.0 file: the CMF 2.0 importer refuses its header, the next one reads it.
    Mesh* source = Triangle("Source", 0);
    OSIFileSpec spec;
    ASSERT_EQ(spec.SetPath(dir.File("mesh.cmf")), 0);
    ASSERT_EQ(ExportCMF1File(spec, ExportOf({source})), 0);
    delete source;
    const int32_t before = CountAll();
    ClickInTurn({{kOpenTitle, 0, 0}});
    EXPECT_EQ(OpenDocumentWithChoice(spec), 0);
    EXPECT_EQ(ClicksMade(), 1u);
    EXPECT_EQ(CountAll(), before + 1);
    EXPECT_EQ(Meshes().back()->name.Std(), "Source");
    EXPECT_EQ(Meshes().back()->CountFaces(false), 1);

    // A file both CMF importers refuse at their first chunk, and no plug-in takes: 1.
    Bytes junk;
    PutChunk(junk, "JUNK", Bytes(12, 3));
    dir.Write("junk.cmf", junk);
    OSIFileSpec junkSpec;
    ASSERT_EQ(junkSpec.SetPath(dir.File("junk.cmf")), 0);
    const int32_t now = CountAll();
    const UndoRing ring = UndoGetRing();
    ClickInTurn({{kOpenTitle, 0, 0}});
    EXPECT_EQ(OpenDocumentWithChoice(junkSpec), 1);
    EXPECT_EQ(CountAll(), now);
    EXPECT_TRUE(SameRing(UndoGetRing(), ring));

    // New document and import, its save dialog cancelled: no document, nothing imported.
    ASSERT_EQ(SaveDocument(), 0);
    shell.path.clear();
    ClickInTurn({{kOpenTitle, 0, 2}});
    EXPECT_EQ(OpenDocumentWithChoice(spec), 0);
    EXPECT_EQ(Project::Instance(), nullptr);
    EXPECT_TRUE(Meshes().empty());
}
} // namespace
