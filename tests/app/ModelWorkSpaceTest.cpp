// The workspace kinds: their tool lists over the tools that exist, the shared edited object
// with its picker and previous/next (which end on every scene), the display-mode and layout
// menus, the delete keys and the Composer's select-all.
#include <memory>
#include <set>

#include "geometry/blob/BioSphere.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "geometry/tin/Tin.h"
#include "geometry/volume/Wax.h"
#include "platform/types/OSIStringList.h"
#include "scene/camera/Camera.h"
#include "scene/document/Undo.h"
#include "scene/light/LightKinds.h"
#include "scene/volume/VolSmoke.h"
#include "tests/app/ToolTestSupport.h"
#include "tests/app/WorkSpaceTestSupport.h"

using namespace wstest;

namespace {
// The object-transform drawer, noting the members it is given.
class ProbeDrawer : public ProbeTool {
public:
    explicit ProbeDrawer(OSIType drawerId = "ctox"_4cc) : ProbeTool(drawerId) {}
    bool IsDrawer() override { return true; }
    void AddMember(Tool* t) override { members.push_back(t->id); }
    std::vector<OSIType> members;
};

// The light drawer, made before any of its members exists.
class EmptyDrawer : public ProbeDrawer {
public:
    EmptyDrawer() : ProbeDrawer("ctnl"_4cc) {}
};

class ModelWorkSpaceTest : public WorkSpaceTest {
protected:
    void RegisterExtraTools() override {
        for (ProbeMaker& m : probes_)
            ASSERT_EQ(RegisterToolMaker(m.id, &m), 0);
        ASSERT_EQ(RegisterToolMaker("ctox"_4cc, &drawer_), 0);
        ASSERT_EQ(RegisterToolMaker("ctnl"_4cc, &emptyDrawer_), 0);
    }
    static std::vector<OSIType> Ids(const Tool* list) {
        std::vector<OSIType> ids;
        for (const Tool* t = list; t && ids.size() < 100; t = t->nextInList)
            ids.push_back(t->id);
        return ids;
    }
    static int Records() {
        int n = 0;
        for (WorkSpaceWindowParams* r = ModelWindowParams::First(); r; r = r->next)
            ++n;
        return n;
    }

    // Some tools of the kinds exist; the others are skipped.
    ProbeMaker probes_[5] = {ProbeMaker("maIN"_4cc), ProbeMaker("maMB"_4cc), ProbeMaker("wxSM"_4cc),
                             ProbeMaker("ctSE"_4cc), ProbeMaker("ctOY"_4cc)};
    ToolMakerOf<ProbeDrawer> drawer_;
    ToolMakerOf<EmptyDrawer> emptyDrawer_;
};

const std::vector<OSIType> kNavigation = {"bmMO"_4cc, "bmZO"_4cc, "bmRO"_4cc, "bmBA"_4cc,
                                          "bmLI"_4cc};

std::vector<OSIType> Then(std::vector<OSIType> head, const std::vector<OSIType>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
} // namespace

TEST_F(ModelWorkSpaceTest, ToolListsHoldTheToolsThatExistInTheirOrder) {
    using K = WorkSpaceKind;
    EXPECT_EQ(Ids(Kind(K::kMask)->GetToolList()), Then({"maMB"_4cc, "maIN"_4cc}, kNavigation));
    EXPECT_EQ(Ids(Kind(K::kWax)->GetToolList()), Then({"wxSM"_4cc}, kNavigation));
    EXPECT_EQ(Kind(K::kMask)->GetCurrentTool()->id, "maMB"_4cc);
    // Every modelling kind ends with the navigation tools; those without tools of their own
    // have only them.
    for (K k : {K::kTasks, K::kTools, K::kFX, K::kReliefworks, K::kMorph, K::kPaint, K::kMapper,
                K::kShaders, K::kBioSphere, K::kTin}) {
        EXPECT_EQ(Ids(Kind(k)->GetToolList()), kNavigation) << int(k);
        EXPECT_EQ(Kind(k)->GetCurrentTool()->id, "bmMO"_4cc);
    }
    // The Composer: its drawers with their members, no navigation tools; a drawer none of
    // whose members exists is left out.
    EXPECT_EQ(Ids(Kind(K::kComposer)->GetToolList()),
              (std::vector<OSIType>{"ctSE"_4cc, "ctox"_4cc}));
    auto* drawer = dynamic_cast<ProbeDrawer*>(Tool::FindTool("ctox"_4cc));
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->members, (std::vector<OSIType>{"ctOY"_4cc}));
    ASSERT_NE(Tool::FindTool("ctnl"_4cc), nullptr); // made, but not listed
    EXPECT_EQ(Kind(K::kEmpty)->GetToolList(), nullptr);
    EXPECT_EQ(Kind(K::kEmpty)->GetCurrentTool(), nullptr);
    // Display modes.
    const std::pair<K, int32_t> modes[] = {{K::kTasks, 0},  {K::kMask, 3},     {K::kPaint, 2},
                                           {K::kMapper, 5}, {K::kShaders, 5},  {K::kWax, 2},
                                           {K::kTin, 0},    {K::kComposer, 2}, {K::kEmpty, 2}};
    for (auto [k, mode] : modes)
        EXPECT_EQ(Kind(k)->GetDisplayMode(), mode) << int(k);
}

TEST_F(ModelWorkSpaceTest, PreviousAndNextWalkTheEditableObjectsAndAlwaysEnd) {
    WorkSpace* tools = Kind(WorkSpaceKind::kTools);
    (void)Go(tools);
    // No editable object: nothing to edit, nothing to step to.
    Camera* cam = Camera::Create();
    ASSERT_TRUE(cam);
    cam->name = OSIString("Cam");
    tools->NextObject();
    tools->PreviousObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr);
    EXPECT_EQ(tools->GetDefaultObject(), nullptr);

    // One editable object, already edited: both stay on it.
    Object* a = NamedMesh("A");
    (void)Go(Kind(WorkSpaceKind::kMask));
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);
    WorkSpace* mask = WorkSpace::GetCurrent();
    mask->NextObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);
    mask->PreviousObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);

    // A, its child C, then B: the flat list's order, cyclic.
    Object* b = NamedMesh("B");
    Object* c = NamedMesh("C", a);
    const char* forward[] = {"C", "B", "A", "C"};
    for (const char* name : forward) {
        mask->NextObject();
        EXPECT_EQ(ModelWorkSpace::EditedObject()->name.Std(), name);
    }
    const char* backward[] = {"A", "B", "C", "A"};
    for (const char* name : backward) {
        mask->PreviousObject();
        EXPECT_EQ(ModelWorkSpace::EditedObject()->name.Std(), name);
    }

    // A camera handed to the workspace: next is the first editable after it, previous the
    // last one before it in the cyclic order.
    std::vector<std::string> flat;
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        flat.push_back(o->name.Std());
    ASSERT_EQ(flat, (std::vector<std::string>{"Cam", "A", "C", "B"}));
    mask->SetEditedObject(cam);
    mask->NextObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);
    mask->SetEditedObject(cam);
    mask->PreviousObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), b);
    mask->SetEditedObject(c);
    mask->PreviousObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), a);

    // The edited object deleted meanwhile: it is let go at once; both then do nothing.
    mask->SetEditedObject(b);
    b->Unlink();
    delete b;
    EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr);
    mask->NextObject();
    mask->PreviousObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr);
    EXPECT_EQ(mask->GetDefaultObject(), a);
}

TEST_F(ModelWorkSpaceTest, TheEditedObjectIsLetGoWhereverItIsDeleted) {
    ASSERT_EQ(UndoReset(), 0);
    WorkSpace* tools = Kind(WorkSpaceKind::kTools);
    WorkSpace* composer = Kind(WorkSpaceKind::kComposer);
    // The Composer's delete key.
    Object* first = NamedMesh("First");
    (void)Go(tools);
    ASSERT_EQ(ModelWorkSpace::EditedObject(), first);
    (void)Go(composer);
    first->Select(nullptr);
    composer->DeleteKey();
    EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr);
    Object* second = NamedMesh("Second");
    (void)Go(tools);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), second);
    EXPECT_TRUE(Object::IsInScene(ModelWorkSpace::EditedObject()));

    // An undo that deletes it: a duplicate made in the Composer, edited in Tools, then its
    // making undone in the Composer.
    (void)Go(composer);
    second->Select(nullptr);
    ASSERT_EQ(DuplicateSelectedObjects(), 0);
    Object* copy = nullptr;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        if (o != second && ModelWorkSpace::IsEditable(o)) copy = o;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, second);
    (void)Go(tools);
    tools->SetEditedObject(copy);
    (void)Go(composer);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr);
    Object* third = NamedMesh("Third");
    (void)Go(tools);
    EXPECT_EQ(ModelWorkSpace::EditedObject(), second) << "the first editable object";
    EXPECT_NE(ModelWorkSpace::EditedObject(), third);
    EXPECT_EQ(UndoShutdown(), 0);
}

TEST_F(ModelWorkSpaceTest, TheObjectMenuListsEditableObjectsAndMarksTheEditedOne) {
    Object* a = NamedMesh("A");
    NamedMesh("B");
    NamedMesh("C", a);
    Camera::Create();
    BioSphere* blob = BioSphere::Create();
    ASSERT_TRUE(blob);
    blob->name = OSIString("Blob");
    (void)Go(Kind(WorkSpaceKind::kTools));
    Kind(WorkSpaceKind::kTools)->SetEditedObject(blob);
    Object::BuildFlatList();
    OSIStringList list;
    ModelWorkSpace::AppendObjectItems(list);
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.Count(); ++i)
        items.push_back(list.GetItem(i).Std());
    EXPECT_EQ(items, (std::vector<std::string>{"0A#", "0C#", "0B#", "1Blob#"}));

    // Choosing the second item edits the child; dismissing keeps the edited object.
    ChooseFromNextPopUp(1);
    Kind(WorkSpaceKind::kTools)->ChooseAndSetObject();
    EXPECT_EQ(ModelWorkSpace::EditedObject()->name.Std(), "C");
    ChooseFromNextPopUp(-1);
    Kind(WorkSpaceKind::kTools)->ChooseAndSetObject();
    EXPECT_TRUE(popUpSeen);
    EXPECT_EQ(ModelWorkSpace::EditedObject()->name.Std(), "C");
}

TEST_F(ModelWorkSpaceTest, DisplayModeMenuStoresTheChoiceAndRedraws) {
    NamedMesh("A");
    new ModelRecord("M", log);
    WorkSpace* paint = Kind(WorkSpaceKind::kPaint);
    (void)Go(paint);
    ChooseFromNextPopUp(-1);
    paint->ChooseDisplayMode();
    EXPECT_TRUE(popUpSeen);
    EXPECT_EQ(paint->GetDisplayMode(), 2);
    EXPECT_TRUE(log.empty());
    ChooseFromNextPopUp(13);
    paint->ChooseDisplayMode();
    EXPECT_EQ(paint->GetDisplayMode(), 13);
    EXPECT_EQ(log, (Log{"inval:M"}));
    EXPECT_EQ(Kind(WorkSpaceKind::kMask)->GetDisplayMode(), 3); // each kind has its own

    // The empty workspace beeps for both and opens no menu.
    const int beeps = HostBeepCount();
    ChooseFromNextPopUp(0);
    Kind(WorkSpaceKind::kEmpty)->ChooseDisplayMode();
    EXPECT_EQ(Kind(WorkSpaceKind::kEmpty)->ChooseObject(), nullptr);
    EXPECT_FALSE(popUpSeen);
    EXPECT_EQ(HostBeepCount(), beeps + 2);
}

TEST_F(ModelWorkSpaceTest, LayoutMenuAddsReplacesOrClosesTheWindows) {
    NamedMesh("A");
    // The rectangle of each layout, from a record given it alone.
    OSIRect layoutRect[7];
    for (int32_t n = 0; n < 7; ++n) {
        std::unique_ptr<ModelWindowParams> r(ModelWindowParams::Create());
        ASSERT_TRUE(r);
        r->SetLayout(n);
        layoutRect[n] = r->rect;
    }
    WorkSpace* tools = Kind(WorkSpaceKind::kTools);
    (void)Go(tools);
    struct Case {
        int choice;
        std::vector<int> layouts; // of the records, newest first
    };
    // Add one, one, two, four, add one beside them, nothing chosen, close all.
    const Case cases[] = {{0, {0}},
                          {1, {0}},
                          {2, {2, 1}},
                          {3, {6, 5, 4, 3}},
                          {0, {0, 6, 5, 4, 3}},
                          {-1, {0, 6, 5, 4, 3}},
                          {4, {}}};
    for (const Case& c : cases) {
        ChooseFromNextPopUp(c.choice);
        tools->ChooseLayout();
        EXPECT_TRUE(popUpSeen);
        ASSERT_EQ(Records(), int(c.layouts.size())) << c.choice;
        WorkSpaceWindowParams* r = ModelWindowParams::First();
        for (int layout : c.layouts) {
            const OSIRect& want = layoutRect[layout];
            EXPECT_TRUE(r->rect.left == want.left && r->rect.top == want.top &&
                        r->rect.right == want.right && r->rect.bottom == want.bottom)
                << "choice " << c.choice << " layout " << layout;
            r = r->next;
        }
    }
}

TEST_F(ModelWorkSpaceTest, ComposerSelectAllTakesModelledObjectsAndLightsOnly) {
    Object* mesh = NamedMesh("Mesh");
    Object* wax = Wax::CreateDefault();
    Object* blob = BioSphere::Create();
    Object* tin = Tin::Create();
    Object* parallel = LightParallel::Create();
    Object* radial = LightRadial::Create();
    Object* spot = LightSpot::Create();
    Object* cam = Camera::Create();
    Object* smoke = VolSmoke::Create();
    for (Object* o : {wax, blob, tin, parallel, radial, spot, cam, smoke})
        ASSERT_TRUE(o);
    cam->Select(nullptr);
    (void)Go(Kind(WorkSpaceKind::kComposer));
    WorkSpace::GetCurrent()->SelectAll();
    std::set<Object*> selected;
    for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
        selected.insert(o);
    EXPECT_EQ(selected, (std::set<Object*>{mesh, wax, blob, parallel, radial, spot}));
    EXPECT_FALSE(cam->flags & kObjectSelected);
    EXPECT_FALSE(tin->flags & kObjectSelected);
    EXPECT_FALSE(smoke->flags & kObjectSelected);
    // In the modelling kinds select-all does nothing.
    (void)Go(Kind(WorkSpaceKind::kTools));
    mesh->Deselect(nullptr);
    WorkSpace::GetCurrent()->SelectAll();
    EXPECT_FALSE(mesh->flags & kObjectSelected);
}

TEST_F(ModelWorkSpaceTest, DeleteKeysRemoveSelectedBlobsOrSelectedObjects) {
    ASSERT_EQ(UndoReset(), 0);
    BioSphere* blob = BioSphere::Create();
    ASSERT_TRUE(blob);
    ASSERT_EQ(blob->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(blob->AddElement(), 0);
    ASSERT_EQ(blob->AddElement(), 0);
    auto count = [&] {
        int n = 0;
        for (OvalElement* e = blob->elements; e; e = e->next)
            ++n;
        return n;
    };
    ASSERT_EQ(count(), 3);
    WorkSpace* bio = Kind(WorkSpaceKind::kBioSphere);
    (void)Go(bio);
    ASSERT_EQ(ModelWorkSpace::EditedObject(), blob);
    // Nothing selected: no step is left in the journal.
    const UndoRing ring = UndoGetRing();
    bio->DeleteKey();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(UndoGetRing().current, ring.current);
    blob->elements->selected = 1;
    blob->elements->next->next->selected = 1;
    bio->DeleteKey();
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(Undo(), 0); // one step, accepted in the BioSphere workspace
    EXPECT_EQ(count(), 3);

    // The Composer deletes the selected objects.
    Object* mesh = NamedMesh("Gone");
    const int32_t id = mesh->GetId();
    mesh->Select(nullptr);
    (void)Go(Kind(WorkSpaceKind::kComposer));
    WorkSpace::GetCurrent()->DeleteKey();
    EXPECT_EQ(Object::FindById(id), nullptr);
    EXPECT_NE(Object::FindById(blob->GetId()), nullptr);
    EXPECT_EQ(UndoShutdown(), 0);
}
