// Switching workspaces: leave, hide, enter, activate, show and redraw in their order for every
// pair of kinds that differ in it; redraw requests reach only the current workspace's windows;
// opening and closing windows leaves the document-modified flag alone.
#include <functional>

#include "geometry/blob/BioSphere.h"
#include "geometry/volume/Wax.h"
#include "scene/camera/Camera.h"
#include "scene/document/Undo.h"
#include "tests/app/WorkSpaceTestSupport.h"

using namespace wstest;

namespace {
class WorkSpaceSwitchTest : public WorkSpaceTest {
protected:
    void SetUp() override {
        WorkSpaceTest::SetUp();
        ball = NamedMesh("Ball");
        Camera* cam = Camera::Create();
        ASSERT_TRUE(ball && cam);
        cam->name = OSIString("Cam");
        new ModelRecord("M", log);
        new CameraRecord("C", log);
    }
    Object* ball = nullptr;
};
} // namespace

TEST_F(WorkSpaceSwitchTest, EachPairRunsLeaveHideEnterActivateShowAndRedrawInOrder) {
    using K = WorkSpaceKind;
    struct Step {
        WorkSpace* to;
        Log expected;
    };
    const Step steps[] = {
        // Empty to modelling: the model views open and show the first editable object.
        {Kind(K::kTools), {"tools:Tools", "show:80000080", "open:M", "obj:M:Ball", "inval:M"}},
        // Between modelling kinds the windows stay; the Shaders kind's enter loads the
        // palette's channels, and so does its redraw hook.
        {Kind(K::kShaders), {"shader", "tools:Shaders", "show:80000010", "inval:M", "shader"}},
        // The current one again: nothing at all.
        {Kind(K::kShaders), {}},
        // Modelling to Composer: leave first, then one set of windows for the other.
        {Kind(K::kComposer),
         {"shader", "close:M", "tools:Composer", "show:80000040", "open:C", "obj:C:Cam",
          "inval:C"}},
        {Kind(K::kWax),
         {"close:C", "tools:Wax", "show:80000020", "open:M", "obj:M:Ball", "inval:M"}},
        // To the empty workspace: windows hidden, none shown, every palette hidden.
        {Kind(K::kEmpty), {"close:M", "show:0"}},
        {Kind(K::kComposer), {"tools:Composer", "show:80000040", "open:C", "obj:C:Cam", "inval:C"}},
        // None current: the old one leaves and hides, nothing else.
        {nullptr, {"close:C"}},
        {Kind(K::kTasks), {"tools:Tasks", "show:80000001", "open:M", "obj:M:Ball", "inval:M"}},
        {Kind(K::kMask), {"tools:Mask", "show:80000080", "inval:M"}},
        {Kind(K::kPaint), {"tools:Paint", "show:80000180", "inval:M"}},
        {Kind(K::kFX), {"tools:FX", "show:80000002", "inval:M"}},
        {Kind(K::kReliefworks), {"tools:Reliefworks", "show:80000084", "inval:M"}},
        {Kind(K::kMorph), {"tools:Morph", "show:80000088", "inval:M"}},
        {Kind(K::kMapper), {"tools:Mapper", "show:80000080", "inval:M"}},
        {Kind(K::kBioSphere), {"tools:BioSphere", "show:80000000", "inval:M"}},
        {Kind(K::kTin), {"tools:Tin", "show:80000000", "inval:M"}},
    };
    int n = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(Go(s.to), s.expected) << "step " << n;
        EXPECT_EQ(WorkSpace::GetCurrent(), s.to) << "step " << n;
        ++n;
    }
}

TEST_F(WorkSpaceSwitchTest, EditingStateFollowsTheBioSphereAndWaxWorkSpaces) {
    BioSphere* blob = BioSphere::Create();
    Wax* wax = Wax::CreateDefault();
    ASSERT_TRUE(blob && wax);
    blob->name = OSIString("Blob");
    wax->name = OSIString("Wax");
    for (Object* o : {static_cast<Object*>(blob), static_cast<Object*>(wax)})
        ASSERT_EQ(o->SetKeyFrameAt(0.0f, kKeyPartsAll), 0); // edited at a key of their own
    struct Case {
        WorkSpaceKind kind;
        Object* object;
        std::function<bool()> editing;
        std::function<bool()> otherEditing;
    };
    const Case cases[] = {
        {WorkSpaceKind::kBioSphere, blob, [&] { return blob->IsEditing(); },
         [&] { return wax->IsEditing(); }},
        {WorkSpaceKind::kWax, wax, [&] { return wax->IsEditing(); },
         [&] { return blob->IsEditing(); }},
    };
    for (const Case& c : cases) {
        WorkSpace* w = Kind(c.kind);
        (void)Go(w);
        EXPECT_EQ(ModelWorkSpace::EditedObject(), ball); // the first editable object
        EXPECT_FALSE(c.editing());
        w->SetEditedObject(c.object);
        EXPECT_TRUE(c.editing());       // entered when it became the edited object
        EXPECT_FALSE(c.otherEditing()); // only the kind's own type is edited
        (void)Go(Kind(WorkSpaceKind::kTools));
        EXPECT_FALSE(c.editing());                           // left with the workspace
        EXPECT_EQ(ModelWorkSpace::EditedObject(), c.object); // the edited object is kept
        (void)Go(w);
        EXPECT_TRUE(c.editing());
        log.clear();
        w->SetEditedObject(ball);
        EXPECT_FALSE(c.editing());
        EXPECT_EQ(log, (Log{"obj:M:Ball"}));
    }
    // The other kind's object handed to a workspace is not put in its editing state.
    (void)Go(Kind(WorkSpaceKind::kWax));
    Kind(WorkSpaceKind::kWax)->SetEditedObject(blob);
    EXPECT_FALSE(blob->IsEditing());
}

TEST_F(WorkSpaceSwitchTest, RedrawRequestsReachOnlyTheCurrentWorkSpacesWindows) {
    new CameraRecord("C2", log); // at the head of the camera list
    OSIWindow timeLine(0, 0);
    palettes.timeLine = &timeLine;
    (void)Go(Kind(WorkSpaceKind::kComposer));
    WorkSpaceWindowParams* c2 = CameraWindowParams::First();
    WorkSpaceWindowParams* c1 = c2->next;
    ASSERT_TRUE(c1 && c2 && c1->window && c2->window);
    EXPECT_EQ(ModelWindowParams::First()->window, nullptr); // hidden with the modelling kinds

    OSIUpdateWindow(&timeLine);
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
    EXPECT_EQ(log, (Log{"draw:C2:1", "draw:C:1"}));
    EXPECT_TRUE(HostGetUpdateRect(timeLine.GetHandle(), nullptr)); // the keys follow the views

    log.clear();
    OSIUpdateWindow(&timeLine);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), c1->window);
    EXPECT_EQ(log, (Log{"inval:C2"}));
    EXPECT_TRUE(HostGetUpdateRect(timeLine.GetHandle(), nullptr));

    log.clear();
    OSIUpdateWindow(&timeLine);
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), &timeLine, 2); // the time line asked
    EXPECT_EQ(log, (Log{"draw:C2:2", "draw:C:2"}));
    EXPECT_FALSE(HostGetUpdateRect(timeLine.GetHandle(), nullptr));

    // The front window only: the first of the list's windows from the front.
    c1->window->Select();
    log.clear();
    WorkSpace::DrawFrontWindow(WorkSpace::GetCurrent(), nullptr, 1);
    EXPECT_EQ(log, (Log{"draw:C:1"}));
    log.clear();
    WorkSpace::DrawFrontWindow(WorkSpace::GetCurrent(), c1->window, 1);
    EXPECT_EQ(log, (Log{"draw:C2:1"}));

    log.clear();
    WorkSpace::GetCurrent()->InvertBrushCircles(30.0f);
    EXPECT_EQ(log, (Log{"circle:C2:30", "circle:C:30"}));

    // The modelling kinds' requests reach the model views only.
    (void)Go(Kind(WorkSpaceKind::kPaint));
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
    EXPECT_EQ(log, (Log{"draw:M:1", "inval:M"}));
    // The empty workspace has no windows to reach.
    (void)Go(Kind(WorkSpaceKind::kEmpty));
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), nullptr, 1);
    WorkSpace::DrawFrontWindow(WorkSpace::GetCurrent(), nullptr, 1);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
    EXPECT_TRUE(log.empty());
    palettes.timeLine = nullptr;
}

TEST_F(WorkSpaceSwitchTest, ShowingAndHidingWindowsKeepsTheDocumentModifiedFlag) {
    Project* project = Project::Get();
    ASSERT_TRUE(project);
    for (int32_t flag : {0, 1}) {
        project->documentModified = flag;
        (void)Go(Kind(WorkSpaceKind::kTools));
        (void)Go(Kind(WorkSpaceKind::kComposer));
        (void)Go(Kind(WorkSpaceKind::kEmpty));
        EXPECT_EQ(project->documentModified, flag);
    }
    // Outside the bracket a window placed on the screen marks the document.
    auto* record = new ModelRecord("M", log);
    project->documentModified = 0;
    record->OpenWindow();
    EXPECT_EQ(project->documentModified, 1);
}

TEST_F(WorkSpaceSwitchTest, UndoLevelsReplayOnlyWhereTheCurrentWorkSpaceAcceptsThem) {
    Object* other = NamedMesh("Other");
    const int32_t id = ball->GetId();
    struct Case {
        WorkSpaceKind kind;
        int32_t id;
        OSIType event;
        bool accepted;
    };
    const Case cases[] = {
        {WorkSpaceKind::kTools, id, kUndoChange, true},
        {WorkSpaceKind::kTools, id, kUndoChangeKey, true},
        {WorkSpaceKind::kTools, other->GetId(), kUndoChange, false}, // not the edited object
        {WorkSpaceKind::kTools, -1, kUndoNew, false},
        {WorkSpaceKind::kTools, id, kUndoDelete, false},
        {WorkSpaceKind::kTools, id, kUndoNewKey, false},
        {WorkSpaceKind::kTools, id, kUndoDeleteKey, false},
        {WorkSpaceKind::kComposer, -1, kUndoNew, true},
        {WorkSpaceKind::kComposer, other->GetId(), kUndoChange, true},
        {WorkSpaceKind::kEmpty, id, kUndoChange, false},
    };
    for (const Case& c : cases) {
        (void)Go(Kind(c.kind));
        EXPECT_EQ(WorkSpace::GetCurrent()->AcceptsUndoRecord(c.id, c.event), c.accepted)
            << KindName(WorkSpace::GetCurrent()) << " " << c.id;
    }
    // An edited object gone from the scene accepts nothing.
    (void)Go(Kind(WorkSpaceKind::kTools));
    ball->Unlink();
    EXPECT_FALSE(WorkSpace::GetCurrent()->AcceptsUndoRecord(id, kUndoChange));
    delete ball;
    ball = nullptr;
}

TEST_F(WorkSpaceSwitchTest, TheJournalAsksTheCurrentWorkSpace) {
    ASSERT_EQ(UndoReset(), 0);
    (void)Go(Kind(WorkSpaceKind::kTools));
    ASSERT_EQ(UndoBegin(), 0);
    Object* made = NamedMesh("Made");
    const int32_t madeId = made->GetId();
    ASSERT_EQ(UndoRecord(kUndoDirection, made, kUndoDelete, nullptr, 0), 0);
    ASSERT_EQ(UndoRecord(kRedoDirection, made, kUndoNew, nullptr, 0), 0);
    ASSERT_EQ(UndoEnd(), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_NE(Object::FindById(madeId), nullptr); // a creation is not undone while modelling
    (void)Go(Kind(WorkSpaceKind::kComposer));
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(Object::FindById(madeId), nullptr);
    EXPECT_EQ(UndoShutdown(), 0);
}
