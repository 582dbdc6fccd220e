// The object menu and the model view's menu: which entries each kind of object shows, how the
// menus are put together (sub-menus, separators, the choice numbers), what the commands do and
// record, and a right click in a camera view that opens the real menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/views/ModelWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "geometry/tin/Tin.h"
#include "platform/host/Host.h"
#include "scene/camera/CameraFixed.h"
#include "tests/create/EditToolsSupport.h"
#include "tools/create/ModelWindowMenu.h"
#include "tools/create/ObjectMenu.h"
#include "ui/popups/OSIPopUpHMenu.h"

namespace {

using edittest::EditToolsTest;

// Copies the list into plain strings so that whole menus can be compared in one assertion and a
// mismatch prints readably. In the texts the first character is the check mark state, 0 or 1, and
// "---" is a separator row.
std::vector<std::string> Items(const OSIStringList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list.GetItem(i).Std());
    return out;
}

// Builds with no window, so the list holds only the object's own entries and the title is row 0. A
// menu without a main list gives an empty vector, which is what the null object case expects.
std::vector<std::string> ObjectItems(Object* object) {
    ObjectMenu menu;
    EXPECT_TRUE(menu.Build(nullptr, object));
    return menu.main ? Items(*menu.main) : std::vector<std::string>{};
}

// A fixed view camera: title, properties when keyed, show or hide; no ghost, no delete.
std::vector<std::string> FixedItems(Object* fixed, const std::string& title) {
    // The key is looked up at time 5, so the result only fits a menu built while the project
    // stands at 5, as the fixed camera's row in the case table does.
    const bool keyed = fixed->FindKeyFrameAt(5.0f) != nullptr;
    std::vector<std::string> items = {title, "---"};
    if (keyed) items.push_back("0Properties...#");
    items.push_back((fixed->flags & kObjectInCameraViews) ? "0Hide#" : "0Show#");
    // Add KeyFrame and Properties exclude each other: a keyed camera's list ends at Hide or Show,
    // with no separator left hanging.
    if (!keyed) {
        items.push_back("---");
        items.push_back("0Add KeyFrame#");
    }
    return items;
}

class ObjectMenuTest : public EditToolsTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, because Box adds its mesh to the scene set up there.
        EditToolsTest::SetUp();
        box = Box({200, 0, 0}, {202, 2, 2}, "Box");
        ASSERT_NE(box, nullptr);
    }
    Mesh* box = nullptr;
};

TEST_F(ObjectMenuTest, EntriesByKindAndKeys) {
    Tin* tin = Tin::Create();
    ASSERT_NE(tin, nullptr);
    tin->name = "T";
    // The key at time 0 is what earns the Tin its Properties entry in the table below.
    ASSERT_EQ(tin->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    Object* fixed = GetViewCamera(1);
    ASSERT_NE(fixed, nullptr);
    Mesh* twoKeys = Box({210, 0, 0}, {211, 1, 1}, "Two");
    // A second key beside the one at 0. Delete KeyFrame is offered only when another key would
    // remain, so the row for box at its single key lacks it.
    ASSERT_EQ(twoKeys->SetKeyFrameAt(10.0f, kKeyPartsAll), kOSINoErr);
    const std::string W = "0World: " + world->name.Std() + "#";
    const std::string F = "0Camera: " + fixed->name.Std() + "#";
    const std::string C = "0Camera: " + camera->name.Std() + "#";
    // The World may or may not come with a key at 0; the table takes its expected entries from
    // what is found here.
    const bool worldKeyed = world->FindKeyFrameAt(0.0f) != nullptr;
    struct Case {
        const char* what;
        Object* object;
        float time;
        std::vector<std::string> items;
    };
    // Each row gives the object, the time to build at and the full expected list. Order and
    // separators count as much as the texts do.
    const std::vector<Case> cases = {
        {"nothing", nullptr, 0, {}},
        {"the World", world, 0,
         worldKeyed ? std::vector<std::string>{W, "---", "0Properties...#"}
                    : std::vector<std::string>{W, "---", "0Add KeyFrame#"}},
        {"a free camera", camera, 0, {C, "---", "0Properties...#", "0Hide#", "---", "0Delete#"}},
        {"a fixed view camera", fixed, 5, FixedItems(fixed, F)},
        {"a Tin", tin, 0, {"0Tin: T#", "---", "0Properties...#", "0Hide#", "0Ghost#", "---",
                           "0Delete#"}},
        {"one key, at its time", box, 0,
         {"0Mesh: Box#", "---", "0Properties...#", "0Hide#", "0Ghost#", "---", "0Duplicate#",
          "---", "0Delete#"}},
        {"one key, another time", box, 5,
         {"0Mesh: Box#", "---", "0Hide#", "0Ghost#", "---", "0Add KeyFrame#", "---",
          "0Duplicate#", "---", "0Delete#"}},
        {"two keys, at one", twoKeys, 10,
         {"0Mesh: Two#", "---", "0Properties...#", "0Hide#", "0Ghost#", "---",
          "0Delete KeyFrame#", "---", "0Duplicate#", "---", "0Delete#"}},
    };
    // The time is set before the build, since the same box shows Properties at 0 but Add KeyFrame
    // at 5.
    for (const Case& k : cases) {
        Project::Instance()->SetTime(k.time);
        EXPECT_EQ(ObjectItems(k.object), k.items) << k.what;
    }
    Project::Instance()->SetTime(0.0f);
    // Flipped flags flip the texts.
    box->flags ^= kObjectInCameraViews | kObjectHidden;
    // The row numbers rely on the time being back at 0: title 0, separator 1, Properties 2, then
    // show or hide at 3 and ghost at 4. At time 5 Properties would be missing and both would move
    // up by one.
    const auto flipped = ObjectItems(box);
    EXPECT_EQ(flipped.at(3), "0Show#");
    EXPECT_EQ(flipped.at(4), "0Unghost#");
}

TEST_F(ObjectMenuTest, TheTitleTogglesTheSelectionAndIsCutAt255) {
    // With the 7 characters of "0Mesh: ", 300 of name and the closing mark the title would need
    // 308 characters, so it has to be cut. The prefix must survive the cut.
    box->name = std::string(300, 'n').c_str();
    const std::vector<std::string> items = ObjectItems(box);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].size(), 255u);
    EXPECT_EQ(items[0].rfind("0Mesh: nnn", 0), 0u);
    ObjectMenu menu;
    ASSERT_TRUE(menu.Build(nullptr, box));
    // With no window the title is choice 0. Choosing it twice on the same menu selects the box and
    // then clears it again.
    menu.Choose(0, menu.main.get());
    EXPECT_EQ(Selection(), std::vector<Object*>{box});
    menu.Choose(0, menu.main.get());
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ObjectMenuTest, ShowHideAndGhostRecordNothingDeleteAndDuplicateAreUndone) {
    Mesh* child = Box({230, 0, 0}, {231, 1, 1}, "Child");
    // The child is taken out of its place among the roots before it goes under the box, so that
    // duplicate and delete below have a subtree to carry.
    child->Unlink();
    box->AddChild(child);
    const uint32_t flags = box->flags;
    OMShowHide show;
    OMGhost ghost;
    show.Execute(box);
    ghost.Execute(box);
    // The exclusive or holds whichever state the box started in: each command flips its own bit,
    // and no other bit may change.
    EXPECT_EQ(box->flags, flags ^ (kObjectInCameraViews | kObjectHidden));
    EXPECT_EQ(Steps(), 0);

    OMDuplicate duplicate;
    duplicate.Execute(box);
    Object* copy = LastRoot();
    ASSERT_NE(copy, box);
    // A copy in place, shown like the source.
    EXPECT_EQ(copy->CountFaces(false), box->CountFaces(false));
    EXPECT_EQ(copy->flags & kObjectInCameraViews, box->flags & kObjectInCameraViews);
    const OSIVector3 c0 = createtest::WorldCentre(box), c1 = createtest::WorldCentre(copy);
    EXPECT_EQ(c1.x, c0.x);
    EXPECT_EQ(c1.y, c0.y);
    EXPECT_EQ(c1.z, c0.z);
    ASSERT_EQ(Children(copy).size(), 1u);
    Object* copyChild = Children(copy)[0];
    // The ids are taken while the copies exist. After the undo the pointers may no longer be used,
    // so the check that both are gone goes through FindById.
    const int32_t copyId = copy->GetId(), copyChildId = copyChild->GetId();
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(Object::FindById(copyId), nullptr);
    EXPECT_EQ(Object::FindById(copyChildId), nullptr);

    // Delete and undo are also followed by id: the restored box must answer to its old id and hold
    // the child under the child's old id.
    const int32_t id = box->GetId(), childId = child->GetId();
    OMDelete remove;
    remove.Execute(box);
    EXPECT_EQ(Object::FindById(id), nullptr);
    ASSERT_EQ(Undo(), kOSINoErr);
    Object* back = Object::FindById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Children(back), std::vector<Object*>{Object::FindById(childId)});
}

TEST_F(ObjectMenuTest, DuplicateOfTheDefaultSphereThroughTheMenu) {
    Object* sphere = FirstOfType("MESH"_4cc);
    ASSERT_NE(sphere, nullptr);
    ObjectMenu menu;
    ASSERT_TRUE(menu.Build(view, sphere));
    const std::vector<std::string> items = Items(*menu.main);
    // Turns a row into a choice number by counting every row except separators. Four sub-menu
    // titles take 0 to 3, the object title 4, Properties 5, Hide 6 and Ghost 7, which leaves 8 for
    // Duplicate.
    int choice = -1, n = 0;
    for (const std::string& s : items) {
        if (s == "---") continue;
        if (s == "0Duplicate#") choice = n;
        ++n;
    }
    ASSERT_EQ(choice, 8);
    menu.Choose(choice, menu.main.get());
    Object* copy = LastRoot();
    ASSERT_NE(copy, sphere);
    EXPECT_EQ(copy->CountFaces(false), sphere->CountFaces(false));
    EXPECT_TRUE(copy->flags & kObjectInCameraViews);
    EXPECT_EQ(Steps(), 1);
}

TEST_F(ObjectMenuTest, KeyFrameEntriesAddAndDeleteAsOneStep) {
    // The key commands act at the project's current time. The box has its only key at 0, so at 5
    // there is room for a new one.
    Project::Instance()->SetTime(5.0f);
    OMAddKeyFrame add;
    add.Execute(box);
    EXPECT_EQ(box->CountKeyFrames(), 2);
    EXPECT_NE(box->FindKeyFrameAt(5.0f), nullptr);
    OMDeleteKeyFrame del;
    // The text is asked for while the box has two keys, one of them at the current time, which is
    // when the entry is offered.
    EXPECT_EQ(del.MenuText(box).Std(), "0Delete KeyFrame#");
    del.Execute(box);
    EXPECT_EQ(box->CountKeyFrames(), 1);
    EXPECT_EQ(Steps(), 2);
    // Undo runs backwards: the first brings the deleted key at 5 back, the second takes away the
    // one that was added.
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_NE(box->FindKeyFrameAt(5.0f), nullptr);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(box->FindKeyFrameAt(5.0f), nullptr);
    Project::Instance()->SetTime(0.0f);
}

TEST_F(ObjectMenuTest, TheMenusShapeAndChoiceNumbers) {
    // A camera view over empty space: the four sub-menu titles only.
    {
        ObjectMenu menu;
        ASSERT_TRUE(menu.Build(view, nullptr));
        // With no object there are no entries after the titles, and no separator either. Each
        // title's item value leads to its sub-menu's list, which the loop checks.
        EXPECT_EQ(menu.main->Count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(OSIPopUpHMenu::SubList(menu.main->GetItemValue(i)), menu.sub[i].get());
    }
    // The World: one separator between runs, none first or last.
    const std::vector<std::string> w = ObjectItems(world);
    ASSERT_FALSE(w.empty());
    EXPECT_NE(w.front(), "---");
    EXPECT_NE(w.back(), "---");
    for (size_t i = 1; i < w.size(); ++i)
        EXPECT_FALSE(w[i] == "---" && w[i - 1] == "---");
    // With a camera window the first command is choice 4; a title chooses nothing.
    ObjectMenu menu;
    ASSERT_TRUE(menu.Build(view, box));
    // Rows and choices part here: the separator is row 4 and the object title row 5, yet the title
    // is choice 4 because separators take no number.
    EXPECT_EQ(menu.main->GetItem(4).Std(), "---");
    EXPECT_EQ(menu.main->GetItem(5).Std(), "0Mesh: Box#");
    // The scene is captured before the four titles are chosen, so any change they made would show
    // in the bytes as well as in the selection.
    const auto bytes = edittest::SceneBytes();
    for (int i = 0; i < 4; ++i)
        menu.Choose(i, menu.main.get());
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(edittest::SceneBytes(), bytes);
    menu.Choose(4, menu.main.get());
    EXPECT_EQ(Selection(), std::vector<Object*>{box});
    // Without a window the title is choice 0.
    ObjectMenu plain;
    // The box is still selected from the choice above, so an empty selection afterwards shows that
    // choice 0 reached the title here and toggled it.
    ASSERT_TRUE(plain.Build(nullptr, box));
    plain.Choose(0, plain.main.get());
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ObjectMenuTest, SubMenusRouteToTheCameraView) {
    ObjectMenu menu;
    ASSERT_TRUE(menu.Build(view, nullptr));
    // Display mode 2, checked the next time.
    menu.Choose(2, menu.sub[3].get());
    EXPECT_EQ(view->GetDisplayMode(), 2);
    ObjectMenu again;
    ASSERT_TRUE(again.Build(view, nullptr));
    // The mark is the text's first character, and it is fixed when the menu is built, hence the
    // second menu.
    EXPECT_EQ(again.sub[3]->GetItem(2).Std().substr(0, 1), "1");
    // Select meshes (2), then nothing (1).
    again.Choose(2, again.sub[1].get());
    EXPECT_FALSE(Selection().empty());
    for (Object* o : Selection())
        EXPECT_EQ(o->GetType(), "MESH"_4cc);
    again.Choose(1, again.sub[1].get());
    EXPECT_TRUE(Selection().empty());
    // Frame every object: the camera's fitted key is one undo step.
    ring = UndoGetRing();
    again.Choose(0, again.sub[0].get());
    EXPECT_EQ(Steps(), 1);
    // Look through another camera of the list: the first (a fixed view camera).
    Object* shown = cameraRecord->camera;
    again.Choose(0, again.sub[2].get());
    EXPECT_NE(cameraRecord->camera, shown);
}

TEST_F(ObjectMenuTest, ARightPressInTheCameraViewOpensTheRealMenu) {
    RegisterComposerMenus(); // the real services in place of the fixture's probe
    Object* sphere = FirstOfType("MESH"_4cc);
    ASSERT_NE(sphere, nullptr);
    // Counts the desktop's top-level windows. An open menu adds one, so comparing counts shows it
    // opening and closing.
    auto count = [] {
        int n = 0;
        for (HostWindow* w = HostGetTopChild(gAppDesk->GetHandle()); w; w = HostGetNextSibling(w))
            ++n;
        return n;
    };
    const int before = count();
    // The menu opens 2 right of and 96 above the click; Duplicate is its ninth row, below
    // three separators (rows of 14, separators of 8, a margin of 2).
    OSIPoint click;
    click.Set(200 + view->ViewArea().left, 190 + view->ViewArea().top);
    view->LocalToGlobal(click);
    // The pointer aims at the middle of the Duplicate row. Eight rows lie above it, four titles,
    // the object title, Properties, Hide and Ghost, so y is 49 below the click: -96 + 2 + 112 + 24
    // + 7.
    const int x = click.h + 30, y = click.v - 96 + 2 + 8 * 14 + 3 * 8 + 7;
    // The -1 stays if the hook never gets to step 2, and then the count check below fails.
    int windows = -1, step = 0;
    // The menu runs inside the Mouse call, so input for it can only come from this hook. The steps
    // leave pumps between opening, moving, pressing and releasing. Past 400 the button goes down
    // and up on alternate steps, to get an unfinished menu to close instead of hanging the test.
    HostSetPumpHook([&] {
        if (step == 2) windows = count();
        if (step == 3) HostInputMouseMove(x, y);
        if (step == 6) HostInputButton(VK_LBUTTON, true);
        if (step == 9) HostInputButton(VK_LBUTTON, false);
        if (step > 400) HostInputButton(VK_LBUTTON, step % 2 == 0);
        ++step;
    });
    Mouse(kOSIMouseDown, 200, 190, kOSIRightButton);
    // The hook holds references to this test's locals and must be removed before they go out of
    // scope.
    HostSetPumpHook(nullptr);
    EXPECT_EQ(windows, before + 1); // the menu was open
    EXPECT_EQ(count(), before);
    Object* copy = LastRoot();
    ASSERT_NE(copy, sphere); // Duplicate was chosen
    EXPECT_EQ(copy->CountFaces(false), sphere->CountFaces(false));
}

// ---- The model view's menu ----

class ModelMenuTest : public ObjectMenuTest {
protected:
    // Builds on the object menu fixture, then makes the tools workspace current before looking up
    // its model window. The order matters because the edited object is set on whichever workspace
    // is current.
    void SetUp() override {
        ObjectMenuTest::SetUp();
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
        ModelWindowParams* r = ModelWindowParams::First();
        ASSERT_NE(r, nullptr);
        model = dynamic_cast<ModelWindow*>(r->window);
        ASSERT_NE(model, nullptr);
        WorkSpace::GetCurrent()->SetEditedObject(box); // its undo steps replay here
    }
    std::vector<std::string> ModelItems(Object* object) {
        ModelWindowMenu menu;
        EXPECT_TRUE(menu.Build(model, object));
        return menu.main ? Items(*menu.main) : std::vector<std::string>{};
    }
    ModelWindow* model = nullptr;
};

TEST_F(ModelMenuTest, EntriesFollowTheObject) {
    const std::vector<std::string> titles = ModelItems(nullptr);
    EXPECT_EQ(titles.size(), 4u);
    Tin* tin = Tin::Create();
    ASSERT_NE(tin, nullptr);
    // A Tin gets only Undo and Redo after the sub-menu titles; the snap and mask entries do not
    // appear for it.
    std::vector<std::string> want = titles;
    for (const char* s : {"---", "0Undo#", "0Redo#"})
        want.push_back(s);
    EXPECT_EQ(ModelItems(tin), want);

    // The snap entries by the snap list.
    struct Case {
        const char* what;
        std::vector<int32_t> flags;
        bool enable, disable, clear;
    };
    // Enable shows if at least one point is disabled, Disable if at least one is not, and Clear if
    // the list is not empty. The value 1 counts as enabled, so it is the disabled flag that
    // decides, not whether the value is zero.
    const Case cases[] = {{"no snap points", {}, false, false, false},
                          {"all enabled", {0, 1}, false, true, true},
                          {"all disabled", {kSnapDisabled, kSnapDisabled}, true, false, true},
                          {"both kinds", {0, kSnapDisabled}, true, true, true}};
    for (const Case& k : cases) {
        // The previous case's points are freed first, so each case sees only its own flags.
        NodeListFree(&box->snapPoints);
        for (int32_t f : k.flags) {
            ListNode* n = NewListNode();
            // The points may all share the first vertex, since only their flags decide the
            // entries.
            n->item = box->vertices;
            n->value = f;
            box->snapPoints = NodeListAppend(box->snapPoints, n);
        }
        const auto items = ModelItems(box);
        auto has = [&](const char* s) { return std::find(items.begin(), items.end(), s) != items.end(); };
        EXPECT_EQ(has("0Enable Snaps#"), k.enable) << k.what;
        EXPECT_EQ(has("0Disable Snaps#"), k.disable) << k.what;
        EXPECT_EQ(has("0Clear Snaps#"), k.clear) << k.what;
        EXPECT_FALSE(has("0Clear Mask#")) << k.what;
        EXPECT_NE(items.back(), "---") << k.what;
    }
}

TEST_F(ModelMenuTest, ClearMaskKeepsColoursAndOneUndoBringsTheBytesBack) {
    std::vector<uint32_t> before;
    uint32_t n = 0;
    for (MeshVertex* v = box->vertices; v; v = v->next, ++n) {
        // Gives successive vertices different top bytes over the same lower 24 bits: vertex 0 gets
        // 0x00345678, vertex 1 gets 0x11345678.
        v->colour = (n * 0x11u) << 24 | 0x00345678u;
        before.push_back(v->colour);
    }
    OMMUnMask unmask;
    EXPECT_EQ(unmask.MenuText(box).Std(), "0Clear Mask#");
    unmask.Execute(box);
    n = 0;
    // Clearing sets the top byte to FF and keeps the rest, so 0x11345678 becomes 0xFF345678.
    for (MeshVertex* v = box->vertices; v; v = v->next, ++n)
        EXPECT_EQ(v->colour, before[n] | 0xFF000000u);
    // An empty text means there is nothing to clear, which is how the entry stays out of the menu.
    EXPECT_EQ(unmask.MenuText(box).Std(), "");
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    n = 0;
    for (MeshVertex* v = box->vertices; v; v = v->next, ++n)
        EXPECT_EQ(v->colour >> 24, before[n] >> 24);
}

TEST_F(ModelMenuTest, SnapCommandsAreOneStepOfTheWholeList) {
    // The snap points as (vertex number, flags), in vertex order.
    auto flags = [this] {
        // Vertices are noted by position, not by pointer, and the pairs are sorted, so a list
        // rebuilt by undo compares equal even if its nodes are new or in another order.
        std::vector<std::pair<int, int32_t>> out;
        for (ListNode* s = box->snapPoints; s; s = s->next) {
            int i = 0;
            for (MeshVertex* v = box->vertices; v && v != s->item; v = v->next)
                ++i;
            out.emplace_back(i, s->value);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    MeshVertex* v = box->vertices;
    // Vertices 0, 1 and 2 get 1, disabled and 0. The 1 matters: enabling turns it into 0, so undo
    // has to restore the stored value and cannot just flip the disabled flag.
    for (int32_t f : {1, kSnapDisabled, 0}) {
        ListNode* node = NewListNode();
        node->item = v;
        v = v->next;
        node->value = f;
        box->snapPoints = NodeListAppend(box->snapPoints, node);
    }
    const auto start = flags();
    OMMEnableSnaps enable;
    OMMDisableSnaps disable;
    OMMClearSnaps clear;
    struct Case {
        const char* what;
        OMM* command;
        std::vector<std::pair<int, int32_t>> after;
    };
    const int32_t D = kSnapDisabled;
    const Case cases[] = {{"enable", &enable, {{0, 0}, {1, 0}, {2, 0}}},
                          {"disable", &disable, {{0, D}, {1, D}, {2, D}}},
                          {"clear", &clear, {}}};
    for (const Case& k : cases) {
        // Taking the ring anew restarts the count, so Steps covers this command alone.
        ring = UndoGetRing();
        k.command->Execute(box);
        EXPECT_EQ(flags(), k.after) << k.what;
        EXPECT_EQ(Steps(), 1) << k.what;
        ASSERT_EQ(Undo(), kOSINoErr) << k.what;
        // The undo is also the setup for the next case: every command has to start from the same
        // three mixed flags.
        EXPECT_EQ(flags(), start) << k.what;
    }
}

} // namespace
