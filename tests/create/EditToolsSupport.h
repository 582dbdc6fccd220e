// Test support of the Composer's editing tools and menus: the camera view's default scene with
// the Composer's tools and menus registered, closed box meshes keyed at time 0, the undo steps
// taken since set-up, the scene's document bytes, and the tools by id.
#pragma once
#include <cstdint>
#include <vector>

#include "app/desk/AppDeskWindow.h"
#include "geometry/mesh/Mesh.h"
#include "platform/host/Host.h"
#include "platform/io/OSIFile.h"
#include "scene/world/World.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tools/create/CT.h"
#include "tools/create/CommandMenus.h"
#include "tools/create/ComposerTools.h"

namespace edittest {

// Every root object's record, in scene order (what the document holds of the scene).
inline std::vector<uint8_t> SceneBytes() {
    OSIFile f;
    EXPECT_EQ(f.OpenScratch(), kOSINoErr);
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        EXPECT_EQ(o->Write(&f, nullptr, 0xFFFFFFFF), kOSINoErr);
    std::vector<uint8_t> bytes(size_t(f.Length()));
    EXPECT_EQ(f.Seek(0, 0), kOSINoErr);
    if (!bytes.empty()) {
        EXPECT_EQ(f.Read(bytes.data(), int32_t(bytes.size())), kOSINoErr);
    }
    (void)f.Close();
    return bytes;
}

class EditToolsTest : public camtest::CameraViewTest {
protected:
    void SetUp() override {
        RegisterComposerTools(); // before the tool set is made
        RegisterComposerMenus();
        CameraViewTest::SetUp();
        (void)CT::ClearSelection();
        world = World::Instance();
        ASSERT_NE(world, nullptr);
        ring = UndoGetRing();
        gAppDesk->SetMessage(OSIString());
    }
    // A closed box over [lo, hi], updated, keyed at time 0.
    static Mesh* Box(const OSIVector3& lo, const OSIVector3& hi, const char* name = "Box") {
        Mesh* m = convtest::MakeBox(lo, hi);
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        m->name = name;
        m->Update();
        EXPECT_EQ(m->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        return m;
    }
    // A light of the default scene.
    static Object* AnyLight() {
        Object* l = FirstOfType("LIGP"_4cc);
        return l ? l : FirstOfType("LIGR"_4cc);
    }
    template <class T> static T* Find(OSIType id) { return dynamic_cast<T*>(Tool::FindTool(id)); }
    int32_t Steps() const { return camtest::StepsSince(ring); }
    static std::string Message() { return gAppDesk->GetMessage().Std(); }
    static void Select(std::initializer_list<Object*> objects) {
        for (Object* o : objects)
            o->Select(nullptr);
    }
    // Selected objects in selection order.
    static std::vector<Object*> Selection() {
        std::vector<Object*> out;
        for (Object* o = Object::SelectionList(); o; o = o->GetNextSelected())
            out.push_back(o);
        return out;
    }
    static std::vector<Object*> Children(Object* o) { return createtest::Children(o); }
    static Object* LastRoot() {
        Object* last = nullptr;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            last = o;
        return last;
    }
    // A press (and its release) of the tool straight down -z through (x, y).
    static int32_t Click(Tool* tool, Camera* cam, float x, float y, int32_t* release = nullptr) {
        ToolContext c{};
        c.camera = cam;
        c.pickRay = createtest::DownZ(x, y);
        const int32_t r = tool->MouseDown(&c);
        const int32_t up = tool->MouseUp(&c);
        if (release) *release = up;
        return r;
    }

    World* world = nullptr;
    UndoRing ring{};
};

} // namespace edittest
