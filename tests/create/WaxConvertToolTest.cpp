// The wax conversion tool: which object a press converts (the earliest selected one, else the
// one under the pointer, only meshes and BioSpheres), the selection left as it was, and
// conversion windows whose source has gone (converted by another window, deleted or undone).
#include <gtest/gtest.h>

#include <set>

#include "geometry/mesh/Mesh.h"
#include "geometry/tin/Tin.h"
#include "geometry/volume/Wax.h"
#include "scene/document/Undo.h"
#include "scene/light/LightKinds.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tools/create/CTNewMeshTools.h"
#include "tools/create/CTNewWaxConvert.h"
#include "tools/create/CTNewWaxTools.h"
#include "tools/create/ComposerTools.h"
#include "ui/controls/OSIWindowTemplate.h"
#include "ui/convertwax/Convert2Wax.h"

namespace {

class WaxConvertToolTest : public camtest::CameraViewTest {
public:
    void SetUp() override {
        RegisterComposerTools();
        CameraViewTest::SetUp();
        tool = dynamic_cast<CTNewWaxConvert*>(Tool::FindTool("ctWV"_4cc));
        ASSERT_NE(tool, nullptr);
        CT::ClearSelection();
        // A mesh sphere of radius 50 at x = 400 and a wax sphere at x = -400, on their own.
        auto* sphere = dynamic_cast<CTNewMeshSphere*>(Tool::FindTool("ctMS"_4cc));
        sphere->buildOnPress = 1;
        mesh = Build(sphere, {400, 0, 0});
        sphere->buildOnPress = 0;
        auto* waxSphere = dynamic_cast<CTNewWaxSphere*>(Tool::FindTool("ctWS"_4cc));
        waxSphere->buildOnClick = 1;
        waxSphere->gridX = waxSphere->gridY = waxSphere->gridZ = 8;
        wax = Build(waxSphere, {-400, 0, 0});
        waxSphere->buildOnClick = 0;
        ASSERT_TRUE(mesh && wax);
        ASSERT_EQ(mesh->GetType(), "MESH"_4cc);
    }
    static Object* Build(Tool* t, const OSIVector3& at) {
        Object* last = Object::RootList();
        while (last && last->GetNextSibling())
            last = last->GetNextSibling();
        ToolContext c{};
        c.planePoint = at;
        (void)t->MouseDown(&c);
        (void)t->MouseUp(&c);
        Object* now = Object::RootList();
        while (now && now->GetNextSibling())
            now = now->GetNextSibling();
        return now != last ? now : nullptr;
    }
    // A press with the pick ray straight down onto (x, z).
    int32_t PressAt(float x, float z) {
        ToolContext c{};
        c.camera = camera;
        c.pickRay.origin = {x, 1000, z};
        c.pickRay.direction = {0, -1, 0};
        c.planePoint = {x, 0, z};
        return tool->MouseDown(&c);
    }
    static Convert2Wax* Front() { return dynamic_cast<Convert2Wax*>(OSIWindow::GetFront(false)); }
    static int Count(const char* name) {
        int n = 0;
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
            n += o->name.Std() == name;
        return n;
    }
    // A small grid so that the conversion is quick, then Convert.
    static void Confirm(Convert2Wax* w) {
        for (int32_t id : {Convert2Wax::kGridX, Convert2Wax::kGridY, Convert2Wax::kGridZ})
            OSISetControlInt(w, id, 8);
        OSISetControlInt(w, Convert2Wax::kSamples, 1);
        OSIEvent e;
        e.message = Convert2Wax::kConvert;
        e.control = w->GetControl(Convert2Wax::kConvert);
        e.window = w;
        w->ControlChanged(e);
    }

    CTNewWaxConvert* tool = nullptr;
    Object* mesh = nullptr;
    Object* wax = nullptr;
};

TEST_F(WaxConvertToolTest, WhatAPressOpens) {
    // Empty space: nothing.
    EXPECT_EQ(PressAt(0, 5000), kCTRedrawAll);
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(Object::SelectionList(), nullptr);
    // A Wax or a Tin under the pointer: selected for the press only, nothing opens.
    Tin* tin = Tin::Create(); // a cage of radius 100, moved to z = 400
    ASSERT_NE(tin, nullptr);
    tin->localMatrix.Translate(0, 0, 400);
    tin->Update(); // the surface a press picks
    const struct {
        const char* what;
        float x, z;
    } unconvertible[] = {{"wax", -400, 0}, {"tin", 0, 400}};
    for (const auto& k : unconvertible) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(PressAt(k.x, k.z), kCTRedrawAll);
        EXPECT_EQ(Front(), nullptr);
        EXPECT_EQ(Object::SelectionList(), nullptr);
    }
    // A light selected before a mesh: only the earliest selected object counts.
    Object* light = LightParallel::Create();
    ASSERT_NE(light, nullptr);
    Object::AddToSelection(light);
    Object::AddToSelection(mesh);
    EXPECT_EQ(PressAt(400, 0), kCTRedrawAll);
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(Object::SelectionList(), light);
    EXPECT_EQ(light->GetNextSelected(), mesh);
    CT::ClearSelection();
    delete light;
    // A mesh under the pointer: its window opens and the mesh is left unselected.
    EXPECT_EQ(PressAt(400, 0), kCTRedrawAll);
    Convert2Wax* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Source(), mesh);
    EXPECT_EQ(Object::SelectionList(), nullptr);
    // With the mesh selected, a press anywhere converts it.
    Object::AddToSelection(mesh);
    EXPECT_EQ(PressAt(0, 5000), kCTRedrawAll);
    Convert2Wax* w2 = Front();
    ASSERT_NE(w2, nullptr);
    EXPECT_NE(w2, w);
    EXPECT_EQ(w2->Source(), mesh);
    EXPECT_EQ(Object::SelectionList(), mesh);
    CT::ClearSelection();
}

TEST_F(WaxConvertToolTest, WindowsWhoseSourceHasGone) {
    // Two windows on one mesh: the first converts, the second finds nothing and closes.
    ASSERT_EQ(PressAt(400, 0), kCTRedrawAll);
    Convert2Wax* first = Front();
    ASSERT_EQ(PressAt(400, 0), kCTRedrawAll);
    Convert2Wax* second = Front();
    ASSERT_TRUE(first && second && first != second);
    Confirm(first);
    Drain();
    EXPECT_EQ(Count("WaxConverted"), 1);
    EXPECT_FALSE(Object::IsInScene(mesh));
    EXPECT_EQ(second->Source(), nullptr);
    Confirm(second);
    Drain();
    EXPECT_EQ(Count("WaxConverted"), 1);
    EXPECT_EQ(OSIWindow::IsInList(second), nullptr);

    // A window whose mesh was deleted closes on confirmation without converting.
    auto* sphere = dynamic_cast<CTNewMeshSphere*>(Tool::FindTool("ctMS"_4cc));
    sphere->buildOnPress = 1;
    Object* other = Build(sphere, {400, 0, 300});
    sphere->buildOnPress = 0;
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(PressAt(400, 300), kCTRedrawAll);
    Convert2Wax* w = Front();
    ASSERT_NE(w, nullptr);
    delete other;
    Confirm(w);
    Drain();
    EXPECT_EQ(Count("WaxConverted"), 1);
    EXPECT_EQ(OSIWindow::IsInList(w), nullptr);

    // A window whose mesh an undo took away does the same; the redone mesh is left as it is.
    sphere->buildOnPress = 1;
    other = Build(sphere, {400, 0, -300});
    sphere->buildOnPress = 0;
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(PressAt(400, -300), kCTRedrawAll);
    w = Front();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(w->Source(), nullptr);
    Confirm(w);
    Drain();
    EXPECT_EQ(Count("WaxConverted"), 1);
    EXPECT_EQ(OSIWindow::IsInList(w), nullptr);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(Count("MeshSphere"), 1);
    EXPECT_EQ(Count("WaxConverted"), 1);
}

} // namespace
