// The export list and the export command: first marks by workspace, the export tree and linear
// list with vertex offsets, the export dialog's outline (clicks, scrolling, a screenshot), and
// the command end to end through the recording exporter library.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "io/export/ExportCommand.h"
#include "io/export/ExportDialog.h"
#include "io/export/ExportList.h"
#include "io/plugins/PlugInHost.h"
#include "io/plugins/TextureExport.h"
#include "scene/light/LightKinds.h"
#include "tests/io/CommandsFixture.h"
#include "tests/io/ExportSceneFixture.h"
#include "tests/io/PlugInDialogs.h"
#include "tests/io/PlugInDocumentFixture.h"

std::string TestPlugIn(const std::string& name); // PlugInRegistryTest.cpp

namespace {

// ---- The export list on its own ----
class ExportListTest : public ExportSceneTest {};

std::string ListNames(Object* first) {
    std::string s;
    for (Object* o = first; o; o = o->exportNextFlat)
        s += o->name.Std();
    return s;
}

TEST_F(ExportListTest, LinearListRunsDepthFirst) {
    Mesh* a = MakeMesh("A", {}, {});
    Mesh* b = MakeMesh("B", {}, {});
    Mesh* c = MakeMesh("C", {}, {});
    Mesh* d = MakeMesh("D", {}, {});
    for (Mesh* m : {b, c, d})
        m->Unlink();
    a->AddChild(b);
    a->AddChild(c);
    b->AddChild(d);
    Object* first = ExportOf({a, b, c, d});
    EXPECT_EQ(ListNames(first), "ABDC");
    int32_t i = 0;
    for (Object* o = first; o; o = o->exportNextFlat)
        EXPECT_EQ(o->exportIndex, i++);
    EXPECT_EQ(CountChildren(a), 2);
    EXPECT_EQ(CountDescendants(a), 3);
    // An unmarked object leaves its subtree out, marked descendants included.
    EXPECT_EQ(ListNames(ExportOf({a, c, d})), "AC");
    EXPECT_EQ(ExportOf({}), nullptr);
}

TEST_F(ExportListTest, VertexOffsetsCountTheObjectsBefore) {
    Mesh* eight = MakeBox("1");
    Mesh* none = MakeMesh("2", {}, {});
    std::vector<OSIVector3> many(24, OSIVector3{0, 0, 0});
    Mesh* twentyFour = MakeMesh("3", many, {});
    Object* first = ExportOf({eight, none, twentyFour});
    EXPECT_EQ(ListNames(first), "123");
    EXPECT_EQ(eight->exportVertexOffset, 0);
    EXPECT_EQ(none->exportVertexOffset, 8);
    EXPECT_EQ(twentyFour->exportVertexOffset, 8);
    EXPECT_EQ(twentyFour->exportIndex, 2);
}

TEST_F(ExportListTest, MarksGoUpAndDownTheExportTree) {
    Mesh* a = MakeMesh("A", {}, {});
    Mesh* b = MakeMesh("B", {}, {});
    Mesh* c = MakeMesh("C", {}, {});
    b->Unlink();
    c->Unlink();
    a->AddChild(b);
    b->AddChild(c);
    InitExportLinks(nullptr, Object::RootList());
    EXPECT_EQ(c->exportParent, b);
    MarkAncestorsForExport(c, 1);
    EXPECT_EQ(a->exportMark + b->exportMark * 10 + c->exportMark * 100, 11u);
    MarkDescendantsForExport(a, 0);
    EXPECT_EQ(a->exportMark + b->exportMark * 10 + c->exportMark * 100, 1u);
}

// ---- With the application: workspaces, the dialog, the command ----
class ExportCommandTest : public PlugInDocumentTest {
protected:
    ExportCommandTest() : PlugInDocumentTest({TestPlugIn("recorder"), TestPlugIn("exporter")}) {}
    void TearDown() override {
        SetTextureExportOptions(0, 0);
        PlugInDocumentTest::TearDown();
    }
    static Mesh* Named(const char* name, Object* parent = nullptr) {
        Mesh* m = ExportSceneTest::MakeBox(name);
        if (parent) {
            m->Unlink();
            parent->AddChild(m);
        }
        return m;
    }
    void Enter(WorkSpaceKind kind) {
        WorkSpace::SetCurrent(WorkSpace::Get(kind));
        Drain();
    }
    // The names of the marked objects, in scene order.
    static std::string Marked(Object* first = Object::RootList()) {
        std::string s;
        for (Object* o = first; o; o = o->GetNextSibling()) {
            if (o->exportMark) s += o->name.Std();
            s += Marked(o->GetFirstChild());
        }
        return s;
    }

    ProgramFileServices real;
};

TEST_F(ExportCommandTest, FirstMarksByWorkspace) {
    Mesh* p = Named("P");
    Mesh* c = Named("c", p);
    Mesh* g = Named("g", c);
    Mesh* q = Named("Q");
    (void)q;
    Enter(WorkSpaceKind::kComposer);
    // A selected child marks its parents; a selected parent goes alone.
    Object::AddToSelection(c);
    InitExportLinks(nullptr, Object::RootList());
    MarkObjectsForExport();
    EXPECT_EQ(Marked(), "Pc");
    Object::RemoveFromSelection(c);
    Object::AddToSelection(p);
    InitExportLinks(nullptr, Object::RootList());
    MarkObjectsForExport();
    EXPECT_EQ(Marked(), "P");
    Object::RemoveFromSelection(p);
    // Elsewhere: the edited object with its ancestors and descendants.
    Enter(WorkSpaceKind::kTools);
    WorkSpace::GetCurrent()->SetEditedObject(c);
    ASSERT_EQ(WorkSpace::GetCurrent()->GetEditedObject(), c);
    InitExportLinks(nullptr, Object::RootList());
    MarkObjectsForExport();
    EXPECT_EQ(Marked(), "Pcg");
    (void)g;
}

TEST_F(ExportCommandTest, NothingMarkedBeepsAndCallsNoExporter) {
    Named("Lonely");
    Enter(WorkSpaceKind::kComposer); // nothing selected
    ScriptedFileDialogs dialogs;
    dialogs.path = dir.File("never.txr");
    dialogs.choice = "Recording Exporter";
    ClickInTurn({{"Export", ExportDialog::kOK}});
    const int beeps = HostBeepCount();
    EXPECT_EQ(real.Export3DCommand(gOSIEvent), 0);
    EXPECT_EQ(ClicksMade(), 1u);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(desk->GetMessage().Std(), "Nothing is marked for export.");
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.SystemFile("never.txr")));
}

TEST_F(ExportCommandTest, CancelExportsNothing) {
    Mesh* m = Named("Box");
    Enter(WorkSpaceKind::kComposer);
    Object::AddToSelection(m);
    ScriptedFileDialogs dialogs;
    ClickInTurn({{"Export", ExportDialog::kCancel}});
    EXPECT_EQ(real.Export3DCommand(gOSIEvent), 0);
    EXPECT_EQ(dialogs.asked, 0);
    ClickInTurn({{"Export", -1}}); // the close box too
    EXPECT_EQ(real.Export3DCommand(gOSIEvent), 0);
    EXPECT_EQ(dialogs.asked, 0);
}

// The command end to end: the selected mesh and its parent reach the recording exporter, which
// writes what the callback answered; a texture is written beside the file.
TEST_F(ExportCommandTest, TheChosenExporterReadsTheMarkedObjects) {
    Mesh* p = Named("Holder");
    p->localMatrix[3] = 4.0f;
    Mesh* c = Named("Cube", p);
    Named("Other");
    Enter(WorkSpaceKind::kComposer);
    Object::AddToSelection(c);
    ScriptedFileDialogs dialogs;
    dialogs.path = dir.File("out.txr");
    dialogs.choice = "Recording Exporter";
    ClickInTurn({{"Export", ExportDialog::kOK}});
    EXPECT_EQ(real.Export3DCommand(gOSIEvent), 0);
    EXPECT_EQ(dialogs.asked, 1);
    // The exporter's default extension replaces the typed one.
    std::ifstream in(dir.SystemFile("out.TXR"));
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "object 0 Holder");
    EXPECT_EQ(lines[1], "counts 8 12 1 1");
    EXPECT_EQ(lines[2], "extent 3 -1 -1 5 1 1");
    EXPECT_EQ(lines[7], "object 1 Cube");
    EXPECT_EQ(lines[8], "counts 8 12 0 0");
    // World positions of the child: moved by the parent's 4 in x.
    std::istringstream positions(lines[10]);
    std::string tag;
    int32_t count = 0;
    positions >> tag >> count;
    EXPECT_EQ(tag, "positions");
    ASSERT_EQ(count, 8);
    float x, y, z;
    positions >> x >> y >> z;
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, -1.0f);
    EXPECT_EQ(lines[13], "lights 0");
    EXPECT_EQ(lines[14], "scratch ok");
}

class ExportDialogTest : public ExportCommandTest {
protected:
    // A press at content point (h, v) of the dialog.
    void Press(ExportDialog* d, int h, int v) {
        OSIEvent e;
        e.what = kOSIMouseDown;
        e.where.Set(h, v);
        d->MouseEvent(e);
    }
    // The content point of the middle of a shown object's name.
    OSIPoint NamePoint(ExportDialog* d, Object* o) {
        const OSIRect area = d->GetControl(ExportDialog::kOutline)->Rect();
        for (int v = area.top; v < area.bottom; v += 2) {
            OSIPoint p;
            p.Set(area.left + 1, v);
            int32_t depth = 0, top = 0;
            if (d->RowAt(p, &depth, &top) == o) {
                p.Set((d->NameLeft(depth) + d->NameRight(o, depth)) / 2, top + 7);
                return p;
            }
        }
        ADD_FAILURE() << "row of " << o->name.Std() << " not shown";
        return OSIPoint();
    }
};

TEST_F(ExportDialogTest, ClicksSwitchObjectsWithTheirFamilies) {
    Mesh* p = Named("Parent");
    Mesh* a = Named("First", p);
    Mesh* b = Named("Second", p);
    Mesh* g = Named("Grandchild", a);
    InitExportLinks(nullptr, Object::RootList());
    p->exportMark = a->exportMark = b->exportMark = g->exportMark = 1;
    int32_t result = -1;
    ExportDialog* d = ExportDialog::Create(&result);
    ASSERT_NE(d, nullptr);
    d->DrawNow();
    const OSIPoint onParent = NamePoint(d, p);
    Press(d, onParent.h, onParent.v);
    EXPECT_EQ(Marked(), "");
    const OSIPoint onGrandchild = NamePoint(d, g);
    Press(d, onGrandchild.h, onGrandchild.v);
    EXPECT_EQ(Marked(), "ParentFirstGrandchild");
    // Beside the name (the icon) nothing changes.
    const OSIRect area = d->GetControl(ExportDialog::kOutline)->Rect();
    Press(d, area.left + 5, NamePoint(d, b).v);
    EXPECT_EQ(Marked(), "ParentFirstGrandchild");
    EXPECT_EQ(result, -1);
    delete d;
}

TEST_F(ExportDialogTest, ScrollingMovesTheRowsUnderThePointer) {
    std::vector<Mesh*> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Named(("Mesh " + std::to_string(100 + i)).c_str()));
    InitExportLinks(nullptr, Object::RootList());
    int32_t result = 0;
    ExportDialog* d = ExportDialog::Create(&result);
    ASSERT_NE(d, nullptr);
    d->DrawNow();
    const OSIRect area = d->GetControl(ExportDialog::kOutline)->Rect();
    OSIPoint p;
    p.Set(area.left + 1, area.top + 3);
    int32_t depth = 0, top = 0;
    Object* before = d->RowAt(p, &depth, &top);
    int32_t thumb = 40; // the thumb's position; the bar answers the content offset
    d->BeginDraw();
    d->GetControl(ExportDialog::kScroll)
        ->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &thumb);
    d->EndDraw();
    OSIEvent e;
    e.message = ExportDialog::kScroll;
    d->ControlChanged(e);
    const int32_t offset = d->ScrollOffset();
    EXPECT_GT(offset, ExportDialog::kRowHeight);
    Object* after = d->RowAt(p, &depth, &top);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    // The row under the pointer is the one the offset brought there.
    int32_t steps = 0;
    for (Object* o = before; o && o != after; o = o->GetNextSibling())
        ++steps;
    EXPECT_EQ(steps, (3 + offset) / ExportDialog::kRowHeight);
    EXPECT_EQ(top, area.top - offset + steps * ExportDialog::kRowHeight);
    delete d;
}

// Every kind of object in the outline, with its icon; the Tin surface and its child are not
// shown. Saved for a look.
TEST_F(ExportDialogTest, EveryObjectKindWithItsIcon) {
    // The document brings the World, its cameras and a light; the other kinds are added.
    for (const char* code : {"LIGP", "LIGR", "LIGS", "BSPH", "WAX ", "VSMO"}) {
        const OSIType type = OSIFourCC(*reinterpret_cast<const char(*)[5]>(code));
        Object* o = Object::Create(type);
        ASSERT_NE(o, nullptr) << code;
        if (!Object::IsInScene(o)) o->AddToScene();
    }
    Mesh* m = Named("Teapot");
    Named("Spout", m);
    Object* tin = Object::Create("TIN "_4cc);
    ASSERT_NE(tin, nullptr);
    if (!Object::IsInScene(tin)) tin->AddToScene();
    tin->name = OSIString("Tin surface");
    Mesh* hidden = Named("Under the tin", tin);
    Object::SortScene();
    InitExportLinks(nullptr, Object::RootList());
    m->exportMark = 1;
    hidden->exportMark = 1;
    int32_t result = 0;
    ExportDialog* d = ExportDialog::Create(&result);
    ASSERT_NE(d, nullptr);
    Drain();
    d->DrawNow();
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/export_dialog.png"));
    // The Tin surface and its child have no row.
    const OSIRect area = d->GetControl(ExportDialog::kOutline)->Rect();
    int32_t rows = 0;
    for (int v = area.top; v < area.bottom; v += ExportDialog::kRowHeight) {
        OSIPoint p;
        p.Set(area.left + 1, v + 1);
        int32_t depth = 0, top = 0;
        Object* o = d->RowAt(p, &depth, &top);
        if (!o) break;
        EXPECT_NE(o, tin);
        EXPECT_NE(o, hidden);
        ++rows;
    }
    int32_t expected = 0;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        expected += o != tin && o != hidden && ExportDialog::IconOffset(o->GetType()) >= 0 &&
                    (!o->GetParent() || ExportDialog::IconOffset(o->GetParent()->GetType()) >= 0);
    EXPECT_EQ(rows, expected);
    EXPECT_GE(rows, 10);
    EXPECT_EQ(hidden->exportMark, 1u); // kept for the export
    delete d;
}

} // namespace
