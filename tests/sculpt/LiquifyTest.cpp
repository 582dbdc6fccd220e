// The liquify brush on a flat grid: a click records its three steps and changes no u, v but
// commits; the u, v of free vertices follow the mouse, masked ones stay; a shift stroke lays
// its dabs at the release; a dab beside the mesh still acts; a replay gives the live result.
#include <cstring>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/mapper/MapperBrushLiquify.h"
#include "tools/mapper/MapperTools.h"

namespace viewtest {
namespace {

// Equality is exact, with no tolerance, so the tests notice a change in the last bit of an
// ordinary value.
struct UV {
    float u, v;
    bool operator==(const UV& o) const { return u == o.u && v == o.v; }
};

// Feeds hand-built mouse events straight to the tool, with the palette's settings pinned in SetUp
// so that the expected u, v do not depend on earlier preferences.
class LiquifyTest : public ModelViewTest {
protected:
    void SetUp() override {
        // Registered before the base set-up; TearDown takes the palette maker back after the base
        // tear-down, so it stays in place throughout both.
        RegisterBrushPalette();
        RegisterMapperTools();
        ModelViewTest::SetUp();
        brushes = BrushPalette::Get();
        ASSERT_NE(brushes, nullptr);
        brushes->brush->SetPreset(1); // cone: 1 at the centre, 0 at the rim
        brushes->brush->noise = 0.0f;
        brushes->size = 40.0f;
        brushes->spacing = 1.0f;
        brushes->strength = 1.0f;
        brushes->symmetry = 0;
        // The cast gives null both for an id that is not registered and for a tool of another
        // class; the assertion below stops the test in either case.
        liquify = dynamic_cast<MapperBrushLiquify*>(Tool::FindTool("mpLQ"_4cc));
        ASSERT_NE(liquify, nullptr);
        ASSERT_EQ(UndoReset(), 0);
    }
    void TearDown() override {
        // A test's stream is a local of its body and already destroyed here, so the recorder must
        // not keep a pointer to it.
        SetRecordingStream(nullptr);
        ModelViewTest::TearDown();
        RegisterPaletteMaker(PaletteSlot::kBrush, nullptr);
    }
    Mesh* Grid() {
        Mesh* g = geomtest::MakeFlatGrid(20, 10);
        EXPECT_NE(g, nullptr);
        for (MeshVertex* v = g->vertices; v; v = v->next) {
            // Maps x and y from -100..100 to 0..1: the vertex at 0 gets 0.5, and 10 units on the
            // grid are 0.05 in u or v.
            v->u = (v->position.x + 100) / 200.0f;
            v->v = (v->position.y + 100) / 200.0f;
        }
        // Set after the loop, so that the key at time 0 takes the u, v just filled in. The caller
        // deletes the mesh.
        EXPECT_EQ(g->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        return g;
    }
    static std::vector<UV> Coordinates(Object* o) {
        std::vector<UV> out;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            out.push_back({v->u, v->v});
        return out;
    }
    static MeshVertex* At(Object* o, float x, float y) {
        // Exact comparison works because the grid's coordinates are whole multiples of 10; a point
        // between vertices gives null.
        for (MeshVertex* v = o->vertices; v; v = v->next)
            if (v->position.x == x && v->position.y == y) return v;
        return nullptr;
    }
    // Press at xs[0], one drag event per further x (0.1 s apart) along y, release at the last.
    // `during` sees the u, v before the release.
    void Stroke(Object* mesh, std::vector<float> xs, float y = 0.0f, bool shift = false,
                std::vector<UV>* during = nullptr) {
        ToolContext c;
        c.object = mesh;
        // With an identity view, plane points are the mesh's own x and y.
        c.viewMatrix.SetIdentity();
        c.hasTimes = 1;
        c.shiftDown = shift ? 1 : 0;
        float t = 1.0f;
        auto at = [&](float x) {
            // The old point must be saved before it is overwritten, as the pair gives an event's
            // movement. For xs {-10, 0, 10} the drags go -10 to -10, -10 to 0 and 0 to 10, and the
            // release stays at 10.
            c.previousPlanePoint = c.currentPlanePoint;
            c.currentPlanePoint = {x, y, 0};
            c.currentTime = t;
            return &c;
        };
        c.startPlanePoint = {xs[0], y, 0};
        (void)liquify->MouseDown(at(xs[0]));
        (void)liquify->MouseDrag(at(xs[0])); // the drag sent with the press
        for (size_t i = 1; i < xs.size(); ++i) {
            t += 0.1f;
            (void)liquify->MouseDrag(at(xs[i]));
        }
        // Copied after the last drag but before MouseUp, which is where a shift stroke changes the
        // mesh.
        if (during) *during = Coordinates(mesh);
        t += 0.1f;
        (void)liquify->MouseUp(at(xs.back()));
    }
    // The tags of the steps recorded in the stream.
    static std::vector<OSIType> Tags(OSIFile& f) {
        std::vector<OSIType> out;
        // The stream must still stand at the end of what was recorded: this position bounds the
        // walk.
        const int32_t end = f.Position();
        EXPECT_EQ(f.Seek(0, 0), 0);
        while (f.Position() < end) {
            int32_t tag = 0, size = 0;
            // A record is a tag, a byte count and that many bytes, which the relative seek skips.
            // A record cut short ends the walk before its tag is added.
            if (f.ReadLong(&tag) || f.ReadLong(&size) || f.Seek(1, size)) break;
            out.push_back(OSIType(tag));
        }
        return out;
    }

    BrushPalette* brushes = nullptr;
    MapperBrushLiquify* liquify = nullptr;
};

TEST_F(LiquifyTest, AClickRecordsThreeStepsChangesNothingAndCommits) {
    Mesh* g = Grid();
    const std::vector<UV> before = Coordinates(g);
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    const int32_t levels = UndoGetRing().newest;
    // With a single point the loop over further points does not run: a press, one drag without
    // movement and a release remain.
    Stroke(g, {10});
    SetRecordingStream(nullptr);
    EXPECT_EQ(liquify->dragCount, 1);
    EXPECT_TRUE(Coordinates(g) == before);
    EXPECT_NE(UndoGetRing().newest, levels) << "an undo step all the same";
    const std::vector<OSIType> tags = Tags(stream);
    // In order: the press under the tool's own id, the drag, the release.
    EXPECT_EQ(tags, (std::vector<OSIType>{"mpLQ"_4cc, "bCON"_4cc, "bEND"_4cc}));
    delete g;
}

TEST_F(LiquifyTest, TheTextureFollowsTheMouseWhereTheMaskLetsIt) {
    struct Case {
        const char* what;
        uint32_t maskByte;
    };
    const Case cases[] = {{"free", 0xFF}, {"half masked", 0x80}, {"fully masked", 0x00}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Mesh* g = Grid();
        // The mask is the top byte of the colour; the low three bytes are a plain grey.
        for (MeshVertex* v = g->vertices; v; v = v->next)
            v->colour = (k.maskByte << 24) | 0x808080u;
        MeshVertex* centre = At(g, 0, 0);
        // About 134 units from the nearest stroke point (10, 0), against a brush size of 40.
        MeshVertex* far = At(g, 100, 100);
        ASSERT_TRUE(centre && far);
        // Values are copied because the stroke changes the vertices in place.
        const UV c0{centre->u, centre->v}, f0{far->u, far->v};
        Stroke(g, {-10, 0, 10});
        // Dragging right moves u down (the texture moves with the mouse); v stays.
        if (k.maskByte == 0) {
            EXPECT_EQ(centre->u, c0.u);
        } else {
            EXPECT_LT(centre->u, c0.u);
            // The mouse travels 20 units, which is 0.1 in u, so from 0.5 the centre must stay
            // above 0.4; the 1e-6 allows for float rounding.
            EXPECT_GT(centre->u, c0.u - 20.0f / 200.0f - 1e-6f) << "at most the mouse's way";
        }
        EXPECT_EQ(centre->v, c0.v);
        EXPECT_EQ(far->u, f0.u) << "out of the brush's reach";
        EXPECT_EQ(far->v, f0.v);
        // Positions never move, and the key holds the new u, v.
        EXPECT_EQ(centre->position.x, 0.0f);
        delete g;
    }
}

TEST_F(LiquifyTest, AShiftStrokeLaysItsDabsAtTheRelease) {
    Mesh* g = Grid();
    const std::vector<UV> before = Coordinates(g);
    std::vector<UV> during;
    Stroke(g, {-20, -10, 0, 10, 20}, 0.0f, true, &during);
    EXPECT_TRUE(during == before) << "nothing while dragging";
    EXPECT_FALSE(Coordinates(g) == before) << "all at the release";
    delete g;
}

TEST_F(LiquifyTest, ADabBesideTheMeshActsThroughTheNearestVertex) {
    Mesh* g = Grid();
    // The middle of the right edge, where u starts at 1. The stroke passes 5 to 15 units from it.
    MeshVertex* corner = At(g, 100, 0);
    ASSERT_NE(corner, nullptr);
    const float u0 = corner->u;
    // Along y = 0 just past the grid's right edge (x 100).
    Stroke(g, {105, 110, 115});
    EXPECT_LT(corner->u, u0);
    delete g;
}

TEST_F(LiquifyTest, AReplayedStrokeGivesTheLiveCoordinates) {
    Mesh* live = Grid();
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    // Along y = 5 the stroke runs between two rows of vertices, at 0 and 10.
    Stroke(live, {-30, -15, 0, 15, 30}, 5.0f);
    SetRecordingStream(nullptr);
    const int32_t end = stream.Position();
    Mesh* again = Grid();
    // The stroke must have changed something, or the comparison at the end would pass without a
    // working replay.
    ASSERT_FALSE(Coordinates(live) == Coordinates(again));
    ASSERT_EQ(stream.Seek(0, 0), 0);
    ToolContext c;
    // Apart from the object the context keeps its defaults, so the stroke's points have to come
    // from the stream.
    c.object = again;
    int32_t steps = 0;
    while (stream.Position() < end) {
        int32_t tag = 0, size = 0;
        ASSERT_EQ(stream.ReadLong(&tag), 0);
        ASSERT_EQ(stream.ReadLong(&size), 0);
        OSIErr err = 0;
        // The press is recorded under the tool's id; a tag that is neither this nor the drag's is
        // taken as the end.
        if (OSIType(tag) == liquify->id)
            err = liquify->ReplayStep(&stream, size, &c);
        else if (OSIType(tag) == "bCON"_4cc)
            err = liquify->ReplayContinue(&stream, size, &c);
        else
            err = liquify->ReplayEnd(&stream, size, &c);
        ASSERT_EQ(err, 0);
        ++steps;
    }
    // One press, five drags (the one sent with the press and four to the further points) and one
    // release.
    EXPECT_EQ(steps, 1 + 5 + 1);
    const std::vector<UV> a = Coordinates(live), b = Coordinates(again);
    ASSERT_EQ(a.size(), b.size());
    // Compared without tolerance: the replay has to reproduce the live result exactly.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].u, b[i].u) << i;
        EXPECT_EQ(a[i].v, b[i].v) << i;
    }
    delete live;
    delete again;
}

} // namespace
} // namespace viewtest
