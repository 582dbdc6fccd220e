// Recorded brush strokes replayed as the task player replays them, with the four palettes of
// the real program: a noise-free stroke gives the same positions bit for bit and leaves every
// palette setting as it was; a file cut inside a step and a table of damaged steps each give a
// status, put the palettes back, end the replaying state, leave the mesh as before the stroke
// with no undo level, and leave the stream at the end of the damaged step.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/sculpt/SculptBrushes.h"
#include "tools/sculpt/SculptTools.h"

namespace viewtest {
namespace {

using Bytes = std::vector<uint8_t>;

// The palettes' settings a replay replaces.
struct Settings {
    float points[Brush::kPoints][2];
    int32_t segments, depthMode, symmetry;
    float spacing, size;
    uint32_t colour;
    int32_t selection;
    uint32_t enableBits, channelMask;
    float brightness, contrast;
    bool operator==(const Settings& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

class BrushReplayTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterBrushPalette();
        RegisterColorPalette();
        RegisterMorphTargetsPalette();
        RegisterReliefworksImagePalette();
        RegisterSculptTools();
        ModelViewTest::SetUp();
        brushes = BrushPalette::Get();
        colours = ColorPalette::Get();
        morph = MorphTargetsPalette::Get();
        relief = ReliefworksImagePalette::Get();
        ASSERT_TRUE(brushes && colours && morph && relief);
        ASSERT_EQ(TheBrushStroke(), static_cast<BrushStroke*>(brushes));
        spheric = dynamic_cast<ToolsBrushSpheric*>(Tool::FindTool("toSP"_4cc));
        ASSERT_NE(spheric, nullptr);
        ASSERT_EQ(UndoReset(), 0);
    }
    void TearDown() override {
        SetRecordingStream(nullptr);
        ModelViewTest::TearDown();
        for (PaletteSlot s : {PaletteSlot::kBrush, PaletteSlot::kColour, PaletteSlot::kMorphTargets,
                              PaletteSlot::kReliefworksImage})
            RegisterPaletteMaker(s, nullptr);
    }
    Mesh* Grid() {
        Mesh* g = geomtest::MakeFlatGrid(20, 10);
        EXPECT_NE(g, nullptr);
        if (g) EXPECT_EQ(g->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        return g;
    }
    static std::vector<OSIVector3> Positions(Object* o) {
        std::vector<OSIVector3> out;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            out.push_back(v->position);
        return out;
    }
    static bool Same(const std::vector<OSIVector3>& a, const std::vector<OSIVector3>& b) {
        return a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), a.size() * sizeof(OSIVector3)) == 0;
    }
    Settings Now() const {
        Settings s{};
        std::memcpy(s.points, brushes->brush->points, sizeof s.points);
        s.segments = brushes->brush->segments;
        s.depthMode = brushes->depthMode;
        s.symmetry = brushes->symmetry;
        s.spacing = brushes->spacing;
        s.size = brushes->size;
        s.colour = colours->GetColor();
        s.selection = morph->selection;
        s.enableBits = morph->enableBits;
        s.channelMask = relief->channelMask;
        s.brightness = relief->brightness;
        s.contrast = relief->contrast;
        return s;
    }
    // Records a stroke of the spheric brush on `mesh` with one set of settings: press at
    // (-40, 0), drags to -20, 0 and 20, release; answers the stream's bytes.
    Bytes Record(Object* mesh) {
        brushes->brush->SetPreset(1);
        brushes->brush->noise = 0.0f;
        brushes->symmetry = 1;
        brushes->spacing = 0.8f;
        brushes->size = 30.0f;
        colours->SetColor(0x00ABCDEF);
        morph->selection = 1;
        relief->channelMask = 0x00FF0000u;
        relief->brightness = 0.25f;
        OSIFile stream;
        EXPECT_EQ(stream.OpenScratch(), 0);
        SetRecordingStream(&stream);
        ToolContext c;
        c.object = mesh;
        c.viewMatrix.SetIdentity();
        c.hasTimes = 1;
        float t = 1.0f;
        auto at = [&](float x) -> ToolContext* {
            c.currentPlanePoint = {x, 0, 0};
            c.currentTime = t;
            return &c;
        };
        (void)spheric->MouseDown(at(-40));
        (void)spheric->MouseDrag(at(-40)); // refused: the press's own time
        for (float x : {-20.0f, 0.0f, 20.0f}) {
            t += 0.1f;
            (void)spheric->MouseDrag(at(x));
        }
        t += 0.1f;
        (void)spheric->MouseUp(at(20));
        SetRecordingStream(nullptr);
        const int32_t n = stream.Position();
        Bytes bytes(size_t(n), 0);
        EXPECT_EQ(stream.Seek(0, 0), 0);
        EXPECT_EQ(stream.Read(bytes.data(), n), 0);
        return bytes;
    }
    // Other settings of the user's own.
    void UserSettings() {
        brushes->brush->SetPreset(0);
        brushes->symmetry = 0;
        brushes->spacing = 1.0f;
        brushes->size = 12.0f;
        colours->SetColor(0x00123456);
        morph->selection = 0;
        morph->enableBits = 2;
        relief->channelMask = 0x0000FF00u;
        relief->brightness = 0.5f;
        relief->contrast = 0.1f;
    }
    static void Load(OSIFile& f, const Bytes& b) {
        ASSERT_EQ(f.OpenScratch(), 0);
        ASSERT_EQ(f.Write(b.data(), int32_t(b.size())), 0);
        ASSERT_EQ(f.Seek(0, 0), 0);
    }
    // Plays the stream's steps to its end or to the first that fails, as the task player does
    // (the size as the step gives it, unless `sizeAt` overrides the size of the step at that
    // offset); answers that step's status, and where the step began and the stream stands.
    struct Played {
        OSIErr status = 0;
        int32_t stepAt = -1, endsAt = -1, size = 0;
    };
    Played Play(OSIFile& f, ToolContext& c) {
        Played p;
        for (;;) {
            int32_t tag = 0, size = 0;
            const int32_t at = f.Position();
            if (f.ReadLong(&tag) || f.ReadLong(&size)) return p;
            OSIErr err = 0;
            if (OSIType(tag) == spheric->id)
                err = spheric->ReplayStep(&f, size, &c);
            else if (OSIType(tag) == "bCON"_4cc)
                err = spheric->ReplayContinue(&f, size, &c);
            else
                err = spheric->ReplayEnd(&f, size, &c);
            if (err) {
                p = {err, at, f.Position(), size};
                return p;
            }
        }
    }
    static void PutLong(Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    }
    static void PutFloat(Bytes& b, size_t at, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        PutLong(b, at, u);
    }

    BrushPalette* brushes = nullptr;
    ColorPalette* colours = nullptr;
    MorphTargetsPalette* morph = nullptr;
    ReliefworksImagePalette* relief = nullptr;
    ToolsBrushSpheric* spheric = nullptr;
};

TEST_F(BrushReplayTest, ANoiseFreeStrokeReplaysBitForBitAndPutsEverySettingBack) {
    Mesh* live = Grid();
    Mesh* again = Grid();
    const std::vector<OSIVector3> start = Positions(again);
    const Bytes recorded = Record(live);
    ASSERT_EQ(recorded.size(), size_t(188 + 3 * 100 + 100));
    ASSERT_FALSE(Same(Positions(live), start));
    UserSettings();
    const Settings user = Now();
    OSIFile f;
    Load(f, recorded);
    ToolContext c;
    c.object = again;
    const Played p = Play(f, c);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(f.Position(), int32_t(recorded.size()));
    EXPECT_TRUE(Same(Positions(again), Positions(live)));
    EXPECT_TRUE(Now() == user);
    EXPECT_FALSE(brushes->replaying);
}

TEST_F(BrushReplayTest, AFileCutInsideTheSecondContinuationLeavesNoTrace) {
    Mesh* live = Grid();
    Mesh* mesh = Grid();
    const std::vector<OSIVector3> start = Positions(mesh);
    const Bytes recorded = Record(live);
    const Bytes cut(recorded.begin(), recorded.begin() + 188 + 100 + 50);
    UserSettings();
    const Settings user = Now();
    const int32_t level = UndoGetRing().current;
    OSIFile f;
    Load(f, cut);
    ToolContext c;
    c.object = mesh;
    const Played p = Play(f, c);
    EXPECT_EQ(p.status, -39);
    EXPECT_EQ(p.stepAt, 188 + 100);
    EXPECT_TRUE(Now() == user);
    EXPECT_FALSE(brushes->replaying);
    EXPECT_TRUE(Same(Positions(mesh), start)) << "the first continuation's dabs are put back";
    EXPECT_EQ(UndoGetRing().current, level);
}

TEST_F(BrushReplayTest, DamagedStepsAreRefusedAndPassedOver) {
    Mesh* live = Grid();
    const Bytes recorded = Record(live);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t step; // offset of the damaged step
        void (*damage)(Bytes&, float);
        int32_t size; // its size as the step gives it
    };
    const Case cases[] = {
        {"a header of size 176", 0, [](Bytes& b, float) { PutLong(b, 4, 176); }, 176},
        {"a continuation of size 96",
         188,
         [](Bytes& b, float) {
             PutLong(b, 188 + 4, 96);
             b.insert(b.begin() + 288, {0, 0, 0, 0});
         },
         96},
        {"a matrix element not a number", 188, [](Bytes& b, float n) { PutFloat(b, 188 + 8 + 20, n); },
         92},
        {"a point not a number", 188, [](Bytes& b, float n) { PutFloat(b, 188 + 8 + 84, n); }, 92},
        {"a brush size of 1e-30", 188, [](Bytes& b, float) { PutFloat(b, 188 + 8 + 76, 1e-30f); },
         92},
        {"a profile value not a number", 0, [](Bytes& b, float n) { PutFloat(b, 8 + 4 * 7, n); },
         180},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Mesh* mesh = Grid();
        const std::vector<OSIVector3> start = Positions(mesh);
        Bytes bytes = recorded;
        k.damage(bytes, nan);
        UserSettings();
        const Settings user = Now();
        const int32_t level = UndoGetRing().current;
        OSIFile f;
        Load(f, bytes);
        ToolContext c;
        c.object = mesh;
        const Played p = Play(f, c);
        EXPECT_NE(p.status, 0);
        EXPECT_EQ(p.stepAt, k.step);
        EXPECT_EQ(p.size, k.size);
        EXPECT_EQ(p.endsAt, k.step + 8 + k.size) << "the stream stands after the step";
        EXPECT_TRUE(Same(Positions(mesh), start));
        EXPECT_TRUE(Now() == user);
        EXPECT_FALSE(brushes->replaying);
        EXPECT_EQ(UndoGetRing().current, level);
        // The rest of the file is passed over without dabs.
        EXPECT_EQ(Play(f, c).status, 1);
        EXPECT_TRUE(Same(Positions(mesh), start));
    }
}

} // namespace
} // namespace viewtest
