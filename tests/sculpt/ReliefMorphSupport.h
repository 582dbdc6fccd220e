// Test support of the height-map, morph and fill tools: the real start-up with the brush,
// colour, height-image and morph-targets palettes and the sculpting family's tools; meshes with
// a keyframe now; height pictures; morph targets; recorded steps built word by word; and a task
// file read back as the task player and the step list read it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <functional>
#include <vector>

#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskRecording.h"
#include "geometry/mesh/LatheProfile.h"
#include "geometry/morph/MorphTarget.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/morph/MorphMorphOptions.h"
#include "tools/relief/ReliefworksMapOptions.h"
#include "tools/sculpt/PaintBucketOptions.h"
#include "tools/sculpt/SculptTools.h"
#include "ui/controls/OSIControl.h"
#include "tests/fixtures/UndoRecords.h"

namespace viewtest {

using Points = std::vector<OSIVector3>;
using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
inline void PutF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put(b, v);
}
inline uint32_t WordAt(const Bytes& b, size_t at) {
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 |
           uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}
inline float FloatAt(const Bytes& b, size_t at) {
    const uint32_t v = WordAt(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
inline void PutMatrix(Bytes& b, const OSIMatrix& m) {
    for (float e : m.m)
        PutF(b, e);
}

inline OSIMatrix IdentityMatrix() {
    OSIMatrix m;
    m.SetIdentity();
    return m;
}

// Steps as the tools record them: the paint bucket's (a size other than 4 pads the payload
// with zeros), the height-map projection's and the morph tool's.
inline Bytes BucketStep(uint32_t colour, int32_t size = 4) {
    Bytes b;
    Put(b, "paFI"_4cc);
    Put(b, uint32_t(size));
    Put(b, colour);
    for (int32_t k = 4; k < size; k += 4)
        Put(b, 0);
    return b;
}
inline Bytes ReliefStep(OSIType id, const OSIMatrix& m, float x, uint32_t mask = 0x00FFFFFFu,
                        float brightness = 0.5f, float contrast = 0.0f) {
    Bytes b;
    Put(b, id);
    Put(b, 80);
    PutMatrix(b, m);
    PutF(b, x);
    Put(b, mask);
    PutF(b, brightness);
    PutF(b, contrast);
    return b;
}
inline Bytes MorphStep(const OSIMatrix& m, uint32_t bits, float mix, float amount) {
    Bytes b;
    Put(b, "moMO"_4cc);
    Put(b, 76);
    PutMatrix(b, m);
    Put(b, bits);
    PutF(b, mix);
    PutF(b, amount);
    return b;
}

inline Points Positions(const Object* o) {
    Points out;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        out.push_back(v->position);
    return out;
}
inline bool SameBytes(const Points& a, const Points& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}
inline MeshVertex* VertexAt(Object* o, float x, float y) {
    for (MeshVertex* v = o->vertices; v; v = v->next)
        if (v->position.x == x && v->position.y == y) return v;
    return nullptr;
}

// A closed ball about the origin of the radius, from a lathe profile.
inline Mesh* Ball(float radius, int32_t rings = 32, int32_t steps = 16) {
    LatheProfile* p = LatheProfile::Create(steps + 1);
    if (!p) return nullptr;
    for (int k = 0; k <= steps; ++k) {
        const double a = 3.14159265358979 * k / steps;
        p->points[k] = {float(radius * std::sin(a)), float(radius * std::cos(a)), 0.0f};
    }
    Mesh* m = p->BuildMesh(rings);
    delete p;
    if (!m) return nullptr;
    m->Update();
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->colour = 0xFF808080u;
    return m;
}

struct FakeTasks : TaskPaletteServices {
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

class ReliefMorphTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterBrushPalette();
        RegisterColorPalette();
        RegisterReliefworksImagePalette();
        RegisterMorphTargetsPalette();
        RegisterSculptTools();
        ModelViewTest::SetUp();
        brushes = BrushPalette::Get();
        colours = ColorPalette::Get();
        relief = ReliefworksImagePalette::Get();
        morph = MorphTargetsPalette::Get();
        ASSERT_TRUE(brushes && colours && relief && morph);
        brushes->brush->SetPreset(1); // cone: 1 at the centre, 0 at the rim
        brushes->brush->noise = 0.0f;
        brushes->size = 30.0f;
        brushes->spacing = 1.0f;
        brushes->strength = 1.0f;
        ASSERT_EQ(UndoReset(), 0);
        ASSERT_EQ(record_.OpenScratch(), 0);
        SetTaskPaletteServices(&tasks);
        ASSERT_EQ(task.SetPath(dir.File("steps.tsk")), 0);
    }
    void TearDown() override {
        for (OSIWindow* w = OSIWindow::GetFront(false); w;) {
            OSIWindow* next = w->GetNextBehind(false);
            if (dynamic_cast<PaintBucketOptions*>(w) || dynamic_cast<ReliefworksMapOptions*>(w) ||
                dynamic_cast<MorphMorphOptions*>(w))
                delete w;
            w = next;
        }
        SetTaskPaletteServices(nullptr);
        SetRecordingStream(nullptr);
        (void)record_.Close();
        ModelViewTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kBrush, nullptr);
        RegisterPaletteMaker(PaletteSlot::kColour, nullptr);
        RegisterPaletteMaker(PaletteSlot::kReliefworksImage, nullptr);
        RegisterPaletteMaker(PaletteSlot::kMorphTargets, nullptr);
    }

    // A keyframe now on the mesh (made when null fails the test).
    template <class M> M* Keyed(M* mesh) {
        EXPECT_NE(mesh, nullptr);
        if (mesh) EXPECT_EQ(mesh->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        return mesh;
    }
    Mesh* Grid() { return Keyed(geomtest::MakeFlatGrid(20, 10)); }

    // The palette's picture: 256 x 256, each pixel the grey of the function of its column and
    // row; with every colour channel used, the height image is that grey.
    void HeightPicture(const std::function<uint32_t(int, int)>& grey) {
        OSIImage* picture = OSIImage::Create(256, 256);
        ASSERT_NE(picture, nullptr);
        for (int row = 0; row < 256; ++row)
            for (int column = 0; column < 256; ++column) {
                const uint32_t g = grey(column, row) & 0xFF;
                picture->Row(row)[column] = g << 16 | g << 8 | g;
            }
        relief->channelMask = 0x00FFFFFFu;
        relief->brightness = 0.5f;
        relief->contrast = 0.0f;
        relief->SetPicture(picture);
    }
    void WhitePicture() {
        HeightPicture([](int, int) { return 255u; });
    }

    // Slot 0 (A) or 1 (B) takes a target made from the source, which is then deleted.
    MorphTarget* Target(int slot, Object* source, int32_t grid = 80) {
        MorphTarget* t = MorphTarget::Create(source, grid);
        EXPECT_NE(t, nullptr);
        delete source;
        (slot == 0 ? morph->targetA : morph->targetB) = t;
        return t;
    }

    // Starts recording into the scratch stream; Recorded() is what was written.
    void Record() { SetRecordingStream(&record_); }
    Bytes Recorded() {
        Bytes b(size_t(record_.Length()));
        EXPECT_EQ(record_.Seek(0, 0), 0);
        if (!b.empty()) EXPECT_EQ(record_.Read(b.data(), int32_t(b.size())), 0);
        return b;
    }
    // A stream holding the bytes, at the payload of the step at 0 (past its id and size), as the
    // task player hands it over.
    void Stream(OSIFile& f, const Bytes& b) {
        ASSERT_EQ(f.OpenScratch(), 0);
        ASSERT_EQ(f.Write(b.data(), int32_t(b.size())), 0);
        ASSERT_EQ(f.Seek(0, 8), 0);
    }
    // The tool of the step's id replays it with a fresh context on the object; the status.
    OSIErr Replay(const Bytes& step, Object* object, int32_t* endPosition = nullptr) {
        OSIFile f;
        Stream(f, step);
        Tool* tool = Tool::FindTool(WordAt(step, 0));
        EXPECT_NE(tool, nullptr);
        if (!tool) return -1;
        ToolContext c;
        c.object = object;
        c.tablet.pressure = 1.0f;
        const OSIErr err = tool->ReplayStep(&f, int32_t(WordAt(step, 4)), &c);
        if (endPosition) *endPosition = f.Position();
        return err;
    }
    OSIErr Describe(const Bytes& step, OSIString& text, int32_t* endPosition = nullptr) {
        OSIFile f;
        Stream(f, step);
        Tool* tool = Tool::FindTool(WordAt(step, 0));
        EXPECT_NE(tool, nullptr);
        if (!tool) return -1;
        const OSIErr err = tool->DescribeStep(&f, int32_t(WordAt(step, 4)), text);
        if (endPosition) *endPosition = f.Position();
        return err;
    }
    static int32_t UndoSteps() { return UndoStepCount(); }
    // The events of every record of the newest undo level, in order.
    static std::vector<UndoRecordHead> LastStepRecords() { return LastUndoStepRecords(); }

    // ---- Step editors on a task file ----
    // Another tool's 8-byte step, then the step under test at offset 8, then 4 stray bytes.
    void WriteFile(const Bytes& step) {
        original = {'m', 'o', 'v', 'e', 0, 0, 0, 0};
        original.insert(original.end(), step.begin(), step.end());
        for (uint8_t x : {1, 2, 3, 4})
            original.push_back(x);
        dir.Write("steps.tsk", original);
    }
    Bytes Disk() const { return dir.Read("steps.tsk"); }
    template <class W> static W* EditorOf() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (auto* e = dynamic_cast<W*>(w)) return e;
        return nullptr;
    }
    static float Value(OSIWindow* w, int32_t id) {
        float v = -999;
        if (OSIControl* c = w->GetControl(id))
            c->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    static int32_t IntValue(OSIWindow* w, int32_t id) {
        int32_t v = -999;
        if (OSIControl* c = w->GetControl(id))
            c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    static void Type(OSIWindow* w, int32_t id, float value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr);
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        OSINotifyControlChanged(w, c);
    }
    static void Choose(OSIWindow* w, int32_t id, int32_t value) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr);
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        OSINotifyControlChanged(w, c);
    }
    static void Press(OSIWindow* w, int32_t id) {
        OSIControl* c = w->GetControl(id);
        ASSERT_NE(c, nullptr);
        OSINotifyControlChanged(w, c);
    }
    void Shot(const std::string& name) {
        Paint();
        std::filesystem::create_directories(BuildDir() + "/screenshots");
        EXPECT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/" + name));
    }

    FakeTasks tasks;
    OSIFile task;
    Bytes original;

    BrushPalette* brushes = nullptr;
    ColorPalette* colours = nullptr;
    ReliefworksImagePalette* relief = nullptr;
    MorphTargetsPalette* morph = nullptr;
    OSIFile record_;
};

} // namespace viewtest
