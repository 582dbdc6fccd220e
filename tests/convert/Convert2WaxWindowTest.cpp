// The Convert2Wax window on the headless desk: initial values, the progress bar, the exchange of
// the source for "WaxConverted" as one undo step, cancel, and two conversions in a row.
#include <gtest/gtest.h>

#include <filesystem>

#include "geometry/mesh/Mesh.h"
#include "geometry/volume/Wax.h"
#include "materials/shader/Shader.h"
#include "scene/document/Undo.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/materials/OptionsTestSupport.h"
#include "ui/convertwax/Convert2Wax.h"

namespace convtest {
namespace {

using mattest::SourceText;

// Counts its own deletion, so a test sees the window go through the post ring.
class CountedWindow : public Convert2Wax {
public:
    CountedWindow(Object* source, int* deleted) : Convert2Wax(source), deleted_(deleted) {}
    // The counter belongs to the test and must outlive the window, so the tests drain the posted
    // deletion before they return.
    ~CountedWindow() override { ++*deleted_; }

private:
    int* deleted_;
};

Mesh* MakeCube() {
    return MakeBox({-1, -1, -1}, {1, 1, 1});
}

class Convert2WaxWindowTest : public mattest::OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // The template is put in place before a test creates a window, so the controls are those
        // of the real source text.
        PutTemplate(box_, Convert2Wax::kTemplate, SourceText("resources/WIND/6009.txt"));
        Wax::RegisterType();
    }
    void TearDown() override {
        // Runs what is still posted before the base class takes the desk down.
        Drain();
        OptionsTest::TearDown();
    }
    static int32_t Int(OSIWindow* w, int32_t id) {
        int32_t v = 0;
        // The id must name a control of the window, as the result of GetControl is used directly.
        w->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    // Hands the event straight to the window, which acts at once; a deletion it posts waits for
    // Drain.
    static void Press(OSIWindow* w, int32_t id) {
        OSIEvent e;
        e.message = id;
        e.window = w;
        w->ControlChanged(e);
    }
    static Wax* FindWax() {
        // Rebuilt on each call, so objects exchanged by a conversion, Undo or Redo since the last
        // one are seen.
        Object::BuildFlatList();
        for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
            if (o->GetType() == "WAX "_4cc) return static_cast<Wax*>(o);
        }
        return nullptr;
    }
};

TEST_F(Convert2WaxWindowTest, ConvertsWithTheBarAndClosesAsOneUndoStep) {
    Mesh* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    // The id is kept because the object is looked up again after the conversion and after Undo and
    // Redo.
    const int32_t cubeId = cube->GetId();
    int deleted = 0;
    auto* w = new CountedWindow(cube, &deleted);
    EXPECT_TRUE(w->IsVisible());
    for (int32_t id : {2, 3, 4})
        EXPECT_EQ(Int(w, id), 24);
    EXPECT_EQ(Int(w, 5), 3);
    Drain();
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/convert2wax.png"));

    // The initial values: 22 x 22 rows, the bar ending 128 pixels right of control 10's left.
    w->Convert();
    // 24 values on an axis leave 22 between the two outer ones, so there are 22 x 22 = 484 rows.
    // Done equals the total as soon as Convert returns.
    EXPECT_EQ(w->ProgressTotal(), 22 * 22);
    EXPECT_EQ(w->ProgressDone(), 22 * 22);
    const OSIRect bar = w->GetControl(Convert2Wax::kProgressArea)->Rect();
    const int mid = (bar.top + bar.bottom) / 2;
    // The full bar covers left to left + 127; the pixel at left + 128 must already be another
    // colour.
    EXPECT_EQ(ContentPixel(w, bar.left, mid), 0x323232u);
    EXPECT_EQ(ContentPixel(w, bar.left + 127, mid), 0x323232u);
    EXPECT_NE(ContentPixel(w, bar.left + 128, mid), 0x323232u);
    EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/convert2wax-progress.png"));

    EXPECT_EQ(Object::FindById(cubeId), nullptr);
    Wax* wax = FindWax();
    ASSERT_NE(wax, nullptr);
    EXPECT_TRUE(wax->name == OSIString("WaxConverted"));
    EXPECT_EQ(wax->grid->nx, 24);
    const int32_t waxId = wax->GetId();
    // The window has let go of the source, so the Cancel below only has to close it.
    EXPECT_EQ(w->Source(), nullptr);
    Press(w, Convert2Wax::kCancel);
    Drain();
    EXPECT_EQ(deleted, 1);

    // A single Undo must both bring the cube back and remove the Wax, which shows that the
    // exchange is one step; Redo reverses both.
    ASSERT_EQ(Undo(), 0);
    EXPECT_NE(Object::FindById(cubeId), nullptr);
    EXPECT_EQ(Object::FindById(waxId), nullptr);
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(Object::FindById(cubeId), nullptr);
    EXPECT_NE(Object::FindById(waxId), nullptr);
}

TEST_F(Convert2WaxWindowTest, CancelChangesNothingAndTwoConversionsLeaveNoWindow) {
    Mesh* a = MakeCube();
    ASSERT_NE(a, nullptr);
    int deleted = 0;
    Press(new CountedWindow(a, &deleted), Convert2Wax::kCancel);
    Drain();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(FindWax(), nullptr);
    // The first mesh must survive the cancel, as it is the first source of the conversions below.
    EXPECT_TRUE(Object::IsInScene(a));

    // Two conversions in a row, each closing its window; small grids keep it quick.
    Mesh* b = MakeCube();
    ASSERT_NE(b, nullptr);
    for (Object* source : {static_cast<Object*>(a), static_cast<Object*>(b)}) {
        auto* w = new CountedWindow(source, &deleted);
        EnterInt(w, 2, 6);
        EnterInt(w, 3, 6);
        EnterInt(w, 4, 6);
        EnterInt(w, 5, 0);
        Press(w, Convert2Wax::kConvert);
        // The window closes itself after the Convert button; draining here deletes it before the
        // next one opens.
        Drain();
    }
    // One window from the cancel and two from the conversions.
    EXPECT_EQ(deleted, 3);
    int waxes = 0, meshes = 0;
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        waxes += o->GetType() == "WAX "_4cc;
        meshes += o->GetType() == "MESH"_4cc;
    }
    EXPECT_EQ(waxes, 2);
    EXPECT_EQ(meshes, 0);
}

TEST_F(Convert2WaxWindowTest, NoSourceOpensNoWindow) {
    EXPECT_EQ(Convert2Wax::Create(nullptr), nullptr);
}

} // namespace
} // namespace convtest
