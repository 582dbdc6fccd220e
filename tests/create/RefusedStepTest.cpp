// Commands whose undo step the journal cannot keep: at every record the step can fail at, the
// refused command leaves the saved document byte for byte as it was, the message line says why
// (memory, too large, or a journal that cannot be written), and Undo still takes back the step
// before it. The same on a full disk, made by the process's file size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/infowin/InfoWindows.h"
#include "app/infowin/ProjectInfo.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "geometry/tin/Tin.h"
#include "materials/elements/ShaderElement.h"
#include "materials/options/ShaderEditHost.h"
#include "materials/shader/Shader.h"
#include "io/documents/CMF2File.h"
#include "io/export/ExportList.h"
#include "io/import/Import3D.h"
#include "io/import/ImportNodes.h"
#include "io/plugins/PlugInHost.h"
#include "plugins/sdk/PIHost.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "tests/create/EditToolsSupport.h"
#include "tests/fixtures/FileSizeLimit.h"
#include "tests/fixtures/PopUpAnswer.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/WindowMouse.h"
#include "timeline/keyframe/AddKeyFrameDialog.h"
#include "timeline/palette/TimeLinePalette.h"
#include "tools/create/CTBoolean.h"
#include "tools/create/CTConvert.h"
#include "tools/create/CTHierarchy.h"
#include "tools/create/CTMeshMan.h"
#include "tools/create/CTNewMesh.h"
#include "tools/create/CTNewWax.h"
#include "tools/tin/TinTools.h"
#include "tools/create/ObjectMenu.h"
#include "tools/fx/FXSmooth.h"
#include "tools/sculpt/PaintBucket.h"
#include "tools/sculpt/SnapsTool.h"
#include "ui/controls/OSIControl.h"

namespace {

using edittest::EditToolsTest;

// Where two saved documents first differ ("" when they are the same).
std::string Difference(const std::string& x, const std::string& y) {
    if (x == y) return "";
    size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    return "differ at byte " + std::to_string(i) + " of " + std::to_string(x.size()) + "/" +
           std::to_string(y.size());
}

struct Command {
    const char* name;
    std::function<void(Mesh* a)> prepare; // what the user does before the command
    std::function<void(Mesh* a)> run;
    // The command copies the object through a scratch file, which a full disk refuses first.
    bool throughAFile = false;
};

void Nothing(Mesh*) {}
void SelectIt(Mesh* m) {
    m->Select(nullptr);
}

class RefusedStepTest : public EditToolsTest {
protected:
    void SetUp() override {
        RegisterTimeLinePalette();
        EditToolsTest::SetUp();
        palette = TimeLinePalette::instance;
        ASSERT_NE(palette, nullptr);
        a = Box({200, 0, 0}, {202, 2, 2}, "A");
        b = Box({210, 0, 0}, {212, 2, 2}, "B");
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
        aId = a->GetId();
        bId = b->GetId();
        // b as a document of its own, for a merge.
        InitExportLinks(nullptr, Object::RootList());
        b->exportMark = 1;
        OSIFileSpec merged;
        ASSERT_EQ(merged.SetPath(dir.File("b.cmf")), kOSINoErr);
        ASSERT_EQ(ExportCMF2File(merged, BuildExportList()), kOSINoErr);
        Tin* tin = Tin::Create();
        ASSERT_NE(tin, nullptr);
        ASSERT_EQ(tin->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        tinId = tin->GetId();
        BioSphere* blob = BioSphere::Create();
        ASSERT_NE(blob, nullptr);
        blob->Regenerate();
        blob->Update();
        ASSERT_EQ(blob->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        blobId = blob->GetId();
    }
    void TearDown() override {
        UndoFailRecordForTests(-1, 0);
        UndoSetLevelLimitForTests(0);
        EditToolsTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kTimeLine, nullptr);
    }
    // The document as saved to a file.
    std::string Saved() {
        const std::string path = dir.Path() + "/doc " + std::to_string(++saves) + ".CMF";
        OSIFileSpec spec;
        EXPECT_EQ(spec.SetPath(path), kOSINoErr);
        EXPECT_EQ(SaveSceneCMF2(spec), kOSINoErr);
        std::ifstream in(SystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Entry(int entry) {
        OSIString s;
        s.GetIndString(1000, int16_t(entry));
        return s.Std();
    }

    // The document before the command (what the user did before it done) and after the step
    // before it, which hides b.
    struct Stage {
        Mesh* a;
        std::vector<int32_t> selected;
        std::string start, before;
        std::vector<float> shown; // a as the views show it
    };
    // The positions and colours of a's vertices as they stand (not as its keys hold them).
    std::vector<float> Shown() const {
        std::vector<float> out;
        if (const Object* m = Object::FindById(aId))
            for (const MeshVertex* v = m->vertices; v; v = v->next)
                out.insert(out.end(), {v->position.x, v->position.y, v->position.z,
                                       float(v->colour & 0xFFFFFFu)});
        return out;
    }
    Stage Staged(const Command& command) {
        Stage stage{dynamic_cast<Mesh*>(Object::FindById(aId)), {}, {}, {}, {}};
        EXPECT_NE(stage.a, nullptr);
        (void)CT::ClearSelection();
        Project::Get()->SetTime(0.0f);
        command.prepare(stage.a);
        for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
            stage.selected.push_back(o->GetId());
        stage.start = Saved();
        Mesh* b = B();
        const uint32_t old = b->flags;
        b->flags |= kObjectHidden;
        EXPECT_EQ(RecordFlagsChange(b, old, b->flags), kOSINoErr);
        stage.before = Saved();
        stage.shown = Shown();
        gAppDesk->SetMessage(OSIString());
        return stage;
    }
    // After a refused command: the document as it was, the reason said, and Undo taking back
    // the step before.
    void ExpectRefused(const Stage& stage, const std::string& after, const std::string& why) {
        EXPECT_EQ(Difference(after, stage.before), "") << "the document changed";
        EXPECT_EQ(Shown(), stage.shown) << "the mesh is shown changed";
        EXPECT_EQ(Message(), why);
        ASSERT_EQ(Undo(), kOSINoErr);
        for (int32_t id : stage.selected) // a replayed step leaves nothing selected
            if (Object* o = Object::FindById(id)) o->Select(nullptr);
        EXPECT_EQ(Difference(Saved(), stage.start), "") << "Undo did not take back the step before";
    }
    int AnswerPopUp(int choice, const std::function<void()>& press) {
        return popuptest::AnswerPopUp(choice, press, [this] { Drain(); });
    }
    // A click on the object's track at time t, the pop-up it opens answered with its first
    // item; how many menus opened.
    int TimeLinePopUp(Object* o, float t, int16_t modifiers) {
        return AnswerPopUp(0, [&] {
            const int top = TrackRow(o);
            SendWindowMouse(palette, kOSIMouseDown, palette->TimeToX(t), top + 7, modifiers);
            SendWindowMouse(palette, kOSIMouseUp, palette->TimeToX(t), top + 7, modifiers);
        });
    }
    // The time line showing 0 to 10 seconds, the object's track in view; its row's top.
    int ShowTrack(Object* o) {
        Project* project = Project::Get();
        project->timeLineZoom = 20;
        project->timeLineScroll = 0;
        return TrackRow(o);
    }
    // The track list scrolled to the object's row; the row's top.
    int TrackRow(Object* o) {
        OSIRect area;
        palette->GetControl(TimeLinePalette::kTrackArea)->GetRect(&area);
        for (palette->trackScroll = 0; palette->trackScroll < 64; ++palette->trackScroll) {
            for (int v = area.top; v < area.bottom; v += TimeLinePalette::kRowHeight) {
                OSIRect row;
                int32_t indent;
                OSIPoint p;
                p.Set(palette->labelWidth + 10, v);
                if (palette->FindTrackAt(p, &row, &indent) == o) return row.top;
            }
        }
        ADD_FAILURE() << "no row of " << o->name.Std();
        return 0;
    }
    // A properties window's control changed as the user changes it, then its OK; a window
    // the refused OK leaves open is closed.
    void InfoOK(OSIWindow* w, int32_t id, const OSIString& text, float value) {
        ASSERT_NE(w, nullptr);
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr);
        if (text.Length())
            c->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
        else
            c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(w, c);
        OSINotifyControlChanged(w, w->GetControl(0)); // OK
        Drain();
        if (OSIWindow* open = OSIWindow::GetFront(false);
            dynamic_cast<ObjectInfo*>(open) || dynamic_cast<ProjectInfo*>(open))
            delete open;
        Drain();
    }

    TempDir dir;
    int saves = 0;
    TimeLinePalette* palette = nullptr;
    int row = 0;
    Mesh* a = nullptr;
    Mesh* b = nullptr;
    int32_t aId = 0; // a and b, which Undo may make again
    int32_t bId = 0;
    Mesh* B() const { return dynamic_cast<Mesh*>(Object::FindById(bId)); }
    int32_t tinId = 0;
    int32_t blobId = 0;

    // The commands of the menus, the time line and the properties windows: what the user does
    // before each, and the command.
    std::vector<Command> MenuCommands() {
        return {
            {"Delete", SelectIt, [](Mesh*) { (void)DeleteSelectedObjects(); }},
            {"Duplicate", SelectIt, [](Mesh*) { (void)DuplicateSelectedObjects(); }, true},
            {"object menu Delete", Nothing, [](Mesh* m) { OMDelete().Execute(m); }},
            {"object menu Duplicate", Nothing, [](Mesh* m) { OMDuplicate().Execute(m); }, true},
            {"Add KeyFrame", [](Mesh*) { Project::Get()->SetTime(5.0f); },
             [](Mesh* m) { OMAddKeyFrame().Execute(m); }},
            {"Delete KeyFrame", Nothing, [](Mesh* m) { OMDeleteKeyFrame().Execute(m); }},
            {"store placements",
             [](Mesh* m) {
                 SelectIt(m);
                 OSIMatrix move; // moved since its key
                 move.SetIdentity();
                 move.Translate(1.0f, 0.0f, 0.0f);
                 m->Transform(move, 0);
             },
             [](Mesh*) { (void)StoreSelectionTransformsInKeyFrames(); }},
            {"flags", Nothing,
             [](Mesh* m) {
                 const uint32_t old = m->flags;
                 m->flags |= kObjectHidden;
                 (void)RecordFlagsChange(m, old, m->flags);
             }},
            {"frame the objects", Nothing, [this](Mesh*) { view->FrameObjects(0); }},
            {"new camera view", Nothing, [this](Mesh*) { view->NewCameraView(); }},
            {"time line zoom", [this](Mesh* m) { (void)ShowTrack(m); },
             [this](Mesh*) {
                 SendWindowMouse(palette, kOSIMouseDown, palette->labelWidth + 300, 40,
                                 kOSIControlKey);
                 SendWindowMouse(palette, kOSIMouseUp, palette->labelWidth + 300, 40,
                                 kOSIControlKey);
             }},
            {"time line key drag", [this](Mesh* m) { row = ShowTrack(m); },
             [this](Mesh*) {
                 SendWindowMouse(palette, kOSIMouseDown, palette->TimeToX(10), row + 7);
                 SendWindowMouse(palette, kOSIMouseDragged, palette->TimeToX(7), row + 7);
                 SendWindowMouse(palette, kOSIMouseUp, palette->TimeToX(7), row + 7);
             }},
            {"Add Key Frame window, the object", [](Mesh*) { Project::Get()->SetTime(5.0f); },
             [](Mesh* m) {
                 auto* dialog = new AddKeyFrameDialog(m);
                 dialog->AddKeyFrames();
                 delete dialog;
             }},
            {"Add Key Frame window, the selection",
             [this](Mesh* m) {
                 SelectIt(m);
                 SelectIt(B());
                 Project::Get()->SetTime(5.0f);
             },
             [](Mesh*) {
                 auto* dialog = new AddKeyFrameDialog(nullptr);
                 dialog->AddKeyFrames();
                 delete dialog;
             }},
            {"mesh properties OK", Nothing,
             [this](Mesh* m) {
                 m->OpenInfoWindow();
                 InfoOK(OSIWindow::GetFront(false), kInfoName, OSIString("Rock"), 0.0f);
             }},
            {"document properties OK", Nothing,
             [this](Mesh*) {
                 Project::Get()->OpenInfoWindow();
                 InfoOK(OSIWindow::GetFront(false), 100, OSIString(), 4.0f);
             }},
            {"time line Add Key", [this](Mesh* m) { (void)ShowTrack(m); },
             [this](Mesh* m) { EXPECT_EQ(TimeLinePopUp(m, 5, kOSIRightButton), 1); }},
            {"time line Delete Key", [this](Mesh* m) { (void)ShowTrack(m); },
             [this](Mesh* m) { EXPECT_EQ(TimeLinePopUp(m, 10, kOSIAltKey), 1); }},
        };
    }
    // The commands of the tools, the imports and a material edit.
    std::vector<Command> ToolCommands() {
        return {
            {"paint bucket",
             [](Mesh* m) {
                 for (MeshVertex* v = m->vertices; v; v = v->next)
                     v->colour |= 0xFF000000u; // free to take the paint
                 m->colour = 0x00123456u;
             },
             [](Mesh* m) {
                 PaintBucket bucket;
                 ToolContext c{};
                 c.object = m;
                 (void)bucket.MouseDown(&c);
                 (void)bucket.MouseDrag(&c);
                 (void)bucket.MouseUp(&c);
             }},
            {"import", Nothing,
             [](Mesh*) {
                 ClearImportRootList();
                 for (const char* name : {"One", "Two"}) {
                     PINewObjectParams p{};
                     ASSERT_EQ(HostNewObject(&p), 0);
                     p.object->name.length = uint8_t(std::strlen(name));
                     std::memcpy(p.object->name.text, name, p.object->name.length);
                     ASSERT_EQ(PIAddMeshVertices(PlugInHostCallback, p.object, 3), 0);
                     ASSERT_EQ(PIAddMeshTriangles(PlugInHostCallback, p.object, 4), 0);
                     p.object->vertices[1].x = 1.0f;
                     p.object->vertices[2].y = 1.0f;
                     const int32_t words[] = {3, 0, 1, 2};
                     std::copy(std::begin(words), std::end(words), p.object->words);
                 }
                 (void)BuildImportedObjects();
             }},
            {"explode (a mesh command)", SelectIt,
             [this](Mesh*) { (void)Click(Find<CTMeshMan>("ctHE"_4cc), camera, 0, 500); }},
            {"link (hierarchy)",
             [this](Mesh* m) {
                 SelectIt(m);
                 SelectIt(B());
             },
             [](Mesh*) { (void)CTHierarchyLink::LinkSelection(); }},
            {"material edit", Nothing,
             [](Mesh* m) {
                 auto* material = dynamic_cast<Shader*>(m->GetShader());
                 ASSERT_NE(material, nullptr);
                 ASSERT_EQ(BeginShaderUndo(m), kOSINoErr);
                 (*material->GetChannel(1))->amount = 0.25f;
                 ASSERT_EQ(EndShaderUndo(m), kOSINoErr);
             }},
            {"Boolean union (replaces both)",
             [this](Mesh* m) {
                 SelectIt(m);
                 SelectIt(B());
             },
             [this](Mesh*) { (void)Find<CTBoolean>("ctNA"_4cc)->CombineSelection('+'); }},
            {"subdivision cage from the mesh (replaces it)", SelectIt,
             [this](Mesh*) { (void)Click(Find<Tool>("ctTS"_4cc), camera, 0, 500); }},
            {"new mesh", Nothing,
             [](Mesh*) {
                 Mesh* made = convtest::MakeBox({220, 0, 0}, {222, 2, 2});
                 ASSERT_NE(made, nullptr);
                 (void)CTEnterNewMesh(made, "Made", nullptr);
             }},
            {"new light", Nothing,
             [this](Mesh*) {
                 ToolContext c{};
                 c.camera = camera;
                 c.pickRay = createtest::DownZ(3, 4);
                 c.planePoint = {3, 0, 4};
                 Tool* tool = Find<Tool>("ctLP"_4cc);
                 (void)tool->MouseDown(&c);
                 (void)tool->MouseUp(&c);
             }},
            {"cage vertex insertion (subdivision cage)", Nothing,
             [this](Mesh*) {
                 TinInsertVertex insert;
                 ToolContext c{};
                 c.object = Object::FindById(tinId);
                 ASSERT_NE(c.object, nullptr);
                 c.viewMatrix.SetIdentity();
                 c.startPlanePoint = c.previousPlanePoint = c.currentPlanePoint = {30, 30, 0};
                 (void)insert.MouseDown(&c);
             }},
            {"FX smooth", Nothing,
             [](Mesh* m) {
                 FXSmooth smooth;
                 ToolContext c{};
                 c.object = m;
                 c.viewRotation.SetIdentity();
                 c.currentUnit.x = 1.0f;
                 (void)smooth.MouseDown(&c);
                 (void)smooth.MouseDrag(&c);
                 (void)smooth.MouseUp(&c);
             }},
            {"document merged", Nothing,
             [this](Mesh*) {
                 OSIFile f;
                 ASSERT_EQ(f.SetPath(dir.File("b.cmf")), kOSINoErr);
                 (void)ReadCMF2File(&f);
             }},
            {"new Wax", Nothing,
             [this](Mesh*) {
                 auto* tool = Find<CTNewWax>("ctWS"_4cc);
                 ASSERT_NE(tool, nullptr);
                 const int32_t click = tool->buildOnClick;
                 tool->buildOnClick = 1;
                 ToolContext c{};
                 c.camera = camera;
                 c.planePoint = {0, 0, 0};
                 (void)tool->MouseDown(&c);
                 (void)tool->MouseUp(&c);
                 tool->buildOnClick = click;
             }},
            {"snap point (snaps tool)", Nothing,
             [](Mesh* m) {
                 // The box's top face at the middle of a 400 x 400 view.
                 SnapsTool snaps;
                 ToolContext c{};
                 c.object = m;
                 c.viewMatrix.SetIdentity();
                 c.viewMatrix.Translate(-201.0f, -1.0f, 0.0f);
                 c.viewSize = {400, 400};
                 c.currentPoint = {200, 200};
                 c.currentPlanePoint = {0, 0, 0};
                 (void)snaps.MouseDown(&c);
             }},
            {"convert to mesh (replaces the BioSphere)", Nothing,
             [this](Mesh*) { CTNewMeshConvert::ConvertToMesh(Object::FindById(blobId)); }},
            {"BioSphere elements deleted",
             [this](Mesh*) {
                 auto* blob = dynamic_cast<BioSphere*>(Object::FindById(blobId));
                 ASSERT_TRUE(blob && blob->elements);
                 blob->elements->selected = 1;
             },
             [this](Mesh*) {
                 WorkSpace* blobs = WorkSpace::Get(WorkSpaceKind::kBioSphere);
                 blobs->SetEditedObject(Object::FindById(blobId));
                 blobs->DeleteKey();
                 blobs->SetEditedObject(nullptr);
             }},
        };
    }
    std::vector<Command> Commands() {
        std::vector<Command> all = MenuCommands();
        for (Command& c : ToolCommands())
            all.push_back(std::move(c));
        return all;
    }
    void FailEachRecord(const std::vector<Command>& commands);
};

// Each record of each command's step made to fail in turn, as memory, too large and a journal
// that cannot be written.
void RefusedStepTest::FailEachRecord(const std::vector<Command>& commands) {
    const struct {
        OSIErr status;
        int entry;
    } failures[] = {{kOSIErrMemory, 7}, {258, 8}, {kOSIErrIO, 9}};
    for (const Command& command : commands) {
        for (int at = 0;; ++at) {
            SCOPED_TRACE(std::string(command.name) + ", record " + std::to_string(at));
            const auto& failure = failures[at % 3];
            const Stage stage = Staged(command);
            UndoFailRecordForTests(at, failure.status);
            command.run(stage.a);
            const std::string after = Saved();
            if (UndoFailRecordForTests(-1, 0) >= 0) {
                // Fewer records than `at`: the command was kept whole, and every record of it
                // has been made to fail once.
                EXPECT_GT(at, 0) << "no record was taken";
                EXPECT_NE(Difference(after, stage.before), "") << "the command changed nothing";
                ASSERT_EQ(Undo(), kOSINoErr); // the command's own step
                ASSERT_EQ(Undo(), kOSINoErr);
                break;
            }
            ExpectRefused(stage, after, Entry(failure.entry));
        }
    }
}

TEST_F(RefusedStepTest, ARefusedCommandChangesNothingAndSaysWhy) {
    FailEachRecord(MenuCommands());
}

// The tools' commands in a suite of their own, which runs beside the others.
class RefusedToolStepTest : public RefusedStepTest {};

TEST_F(RefusedToolStepTest, ARefusedCommandChangesNothingAndSaysWhy) {
    FailEachRecord(ToolCommands());
}

class RefusedStepOnAFullDiskTest : public RefusedStepTest {};

// The folder of the journal takes no more bytes, as on a full disk: every command is refused as
// a journal that cannot be written.
TEST_F(RefusedStepOnAFullDiskTest, EveryCommandChangesNothingAndSaysWhy) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        const Stage stage = Staged(command);
        {
            const FileSizeLimit full(0);
            ASSERT_TRUE(full.Set());
            command.run(stage.a);
        }
        ExpectRefused(stage, Saved(),
                      command.throughAFile ? "A file could not be read or written." : Entry(9));
    }
}

// A record larger than the level may hold is refused as too large before anything changes.
TEST_F(RefusedStepTest, ARecordPastTheLevelLimitIsRefusedAsTooLarge) {
    const std::string before = Saved();
    UndoSetLevelLimitForTests(64);
    a->Select(nullptr);
    const int32_t id = a->GetId();
    EXPECT_EQ(DeleteSelectedObjects(), 258);
    EXPECT_EQ(Message(), Entry(8));
    (void)CT::ClearSelection();
    EXPECT_EQ(Difference(Saved(), before), "");
    EXPECT_NE(Object::FindById(id), nullptr);
}

} // namespace
