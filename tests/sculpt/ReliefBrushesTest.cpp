// The height-map brush and the morph brush: the relief pressed into the mesh along the view's
// depth by the brush weight and the mask, where the relief's square covers the view; the far
// side's delivery; the active target, enabled or not; a mesh without faces; the stroke's steps
// and its one undo level.
#include "platform/draw/OSIContextSoftDraw.h"
#include "tests/sculpt/ReliefMorphSupport.h"
#include "tools/morph/MorphBrushFusion.h"
#include "tools/relief/ReliefworksBrushFusion.h"
#include "tools/sculpt/BrushStepRecord.h"

namespace viewtest {
namespace {

// Strokes the height-map brush and the morph brush over flat grids, a mesh without faces and the
// sphere, and checks how far the vertices move in depth. SetUp gives each brush a source of full
// relief, a white picture for one and a target with a rewritten depth buffer for the other, so
// most tests can run both through the same loop and expect the same numbers. Stroke turns a list
// of points into press, drags and release on one shared context. Tests for other sources replace
// the picture or call Relief again before stroking.
class ReliefBrushesTest : public ReliefMorphTest {
protected:
    void SetUp() override {
        ReliefMorphTest::SetUp();
        height = dynamic_cast<ReliefworksBrushFusion*>(Tool::FindTool("rwFS"_4cc));
        morphBrush = dynamic_cast<MorphBrushFusion*>(Tool::FindTool("moFS"_4cc));
        ASSERT_TRUE(height && morphBrush);
        c.viewMatrix.SetIdentity();
        // With an identity matrix and a 400 x 400 view, plane coordinates run from -200 to 200 on
        // both axes; the edge test relies on that.
        c.viewSize = {400, 400};
        c.hasTimes = 1;
        c.tablet.pressure = 1.0f;
        WhitePicture();
        relief_ = Target(0, Ball(60.0f));
        ASSERT_NE(relief_, nullptr);
        Relief(*relief_, true);
        morph->enableBits = 1;
        morph->selection = 0;
    }
    // The target's depth buffer: all at the nearest depth (relief 1) but one far corner pixel,
    // or all background. The range is measured by the brush at its press.
    static void Relief(MorphTarget& t, bool nearest) {
        const OSIPoint size = t.context->GetSize();
        float* depth = const_cast<float*>(t.context->DepthBuffer());
        for (int32_t k = 0; k < int32_t(size.h) * size.v; ++k)
            depth[k] = nearest ? 0.25f : 1.0f;
        // One farther pixel gives the depths a span of 0.75 - 0.25 = 0.5; with a single value
        // there would be no range to scale by. Clearing the two fields below drops any earlier
        // measurement.
        if (nearest) depth[0] = 0.75f;
        t.depthRange = t.depthMax = 0.0f;
    }
    // Returns the shared context itself, so object, view and pressure carry over from event to
    // event; the object has to be set before the press.
    ToolContext& Event(float x, float y, float t) {
        c.currentPlanePoint = {x, y, 0};
        c.currentTime = t;
        return c;
    }
    // Press at the first point, one accepted drag to each further point, release at the last.
    void Stroke(Tool& tool, Object* mesh, std::vector<OSIVector3> points) {
        // Needs at least one point. A single point gives press and release with no drag, so a lone
        // dab is asked for by naming its point twice.
        c.object = mesh;
        float t = 1.0f;
        (void)tool.MouseDown(&Event(points[0].x, points[0].y, t));
        for (size_t i = 1; i < points.size(); ++i) {
            t += 0.1f;
            (void)tool.MouseDrag(&Event(points[i].x, points[i].y, t));
        }
        (void)tool.MouseUp(&Event(points.back().x, points.back().y, t + 0.1f));
    }
    std::vector<SculptBrushTool*> Brushes() const { return {height, morphBrush}; }
    static const char* Name(const Tool* t) { return t->id == "rwFS"_4cc ? "height" : "morph"; }

    ReliefworksBrushFusion* height = nullptr;
    MorphBrushFusion* morphBrush = nullptr;
    MorphTarget* relief_ = nullptr;
    ToolContext c;
};

TEST_F(ReliefBrushesTest, ADabPressesTheReliefByTheMaskAwayFromTheViewer) {
    // Here the mask counts as a fraction of 255, so 128 gives -10 x 128 / 255, about -5.02.
    // Negative z leads away from the viewer.
    const struct {
        const char* what;
        uint32_t mask;
        float dz;
    } cases[] = {
        {"free", 255, -10.0f},
        {"half masked", 128, -10.0f * 128.0f / 255.0f},
        {"fully masked", 0, 0.0f},
    };
    for (SculptBrushTool* brush : Brushes())
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << Name(brush) << ": " << k.what);
            Mesh* grid = Grid();
            MeshVertex* centre = VertexAt(grid, 0, 0);
            ASSERT_NE(centre, nullptr);
            centre->colour = k.mask << 24 | 0x808080u;
            Stroke(*brush, grid, {{0, 0, 0}, {0, 0, 0}}); // one dab on the vertex
            EXPECT_NEAR(centre->position.z, k.dz, 1e-5);
            for (MeshVertex* v = grid->vertices; v; v = v->next)
                EXPECT_LE(v->position.z, 0.0f);
        }
}

TEST_F(ReliefBrushesTest, TheFarSidesDeliveryPressesTowardTheViewer) {
    for (SculptBrushTool* brush : Brushes()) {
        SCOPED_TRACE(Name(brush));
        Mesh* grid = Grid();
        MeshVertex* centre = VertexAt(grid, 0, 0);
        c.object = grid;
        (void)brush->MouseDown(&Event(0, 0, 1.0f));
        // ApplyDab is called without a drag, so the test itself sets the strength and fills the
        // view positions that the dab moves.
        brushes->effectiveStrength = 1.0f;
        BasicMeshBrushTool::ProjectVertices(grid, c.viewMatrix);
        const auto dab = [&](bool front) {
            if (brush == height)
                height->ApplyDab(grid, c.viewMatrix, {0, 0, 0}, {0, 0, 0}, front);
            else
                morphBrush->ApplyDab(grid, c.viewMatrix, {0, 0, 0}, {0, 0, 0}, front);
        };
        // The dabs add up on the same view positions: the far side's gives +10, and the front's
        // -10 brings the vertex back to 0.
        dab(false);
        EXPECT_NEAR(centre->viewPosition.z, 10.0f, 1e-5);
        dab(true);
        EXPECT_NEAR(centre->viewPosition.z, 0.0f, 1e-5);
        (void)brush->MouseUp(&c);
    }
}

TEST_F(ReliefBrushesTest, TheReliefEndsAtTheRightAndBottomEdgesOfTheView) {
    brushes->size = 100.0f;
    const struct {
        const char* what;
        float panX, panY; // the grid's centre vertex lies at the pan in the view
        float stillX, stillY, movedX, movedY;
    } cases[] = {
        {"right edge", 200, 0, 200, 0, 190, 0},
        {"bottom edge", 0, -200, 0, -200, 0, -190},
    };
    for (SculptBrushTool* brush : Brushes())
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << Name(brush) << ": " << k.what);
            Mesh* grid = Grid();
            // The cases share the context, so the matrix starts from identity each time; otherwise
            // the pans would add up.
            c.viewMatrix.SetIdentity();
            c.viewMatrix.Translate(k.panX, k.panY, 0.0f);
            Stroke(*brush, grid, {{k.panX, k.panY, 0}, {k.panX, k.panY, 0}});
            // Taking off the pan turns a view position into the grid's own: 190 - 200 = -10 is the
            // vertex 10 units inside the right edge.
            MeshVertex* still = VertexAt(grid, k.stillX - k.panX, k.stillY - k.panY);
            MeshVertex* moved = VertexAt(grid, k.movedX - k.panX, k.movedY - k.panY);
            ASSERT_TRUE(still && moved);
            EXPECT_EQ(still->position.z, 0.0f);
            // This vertex is 10 from the dab's centre under a brush of size 100, so it must go
            // down by more than half of the full 10.
            EXPECT_LT(moved->position.z, -5.0f);
            for (MeshVertex* v = grid->vertices; v; v = v->next)
                if (v->position.x + k.panX >= 200 || v->position.y + k.panY <= -200)
                    ASSERT_EQ(v->position.z, 0.0f);
        }
}

TEST_F(ReliefBrushesTest, BlackPixelsAndTheTargetsBackgroundPressNothing) {
    // Each brush gets an empty source of its own: black pixels for the height brush, background
    // depth for the morph brush.
    HeightPicture([](int, int) { return 0u; });
    Relief(*relief_, false);
    for (SculptBrushTool* brush : Brushes()) {
        SCOPED_TRACE(Name(brush));
        Mesh* grid = Grid();
        const Points before = Positions(grid);
        Stroke(*brush, grid, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
        EXPECT_TRUE(SameBytes(Positions(grid), before));
    }
}

TEST_F(ReliefBrushesTest, TheMorphBrushPressesTheSelectedTargetEnabledOrNot) {
    MorphTarget* b = Target(1, Ball(60.0f));
    ASSERT_NE(b, nullptr);
    Relief(*relief_, false); // A: background only
    Relief(*b, true);
    // Bit 0 belongs to target A. With selection 1 the brush must still use B, whose bit is 0, and
    // reach -10; with selection 0 it reads A's background and presses nothing.
    morph->enableBits = 1; // B's bit clear
    for (int32_t selection : {0, 1}) {
        SCOPED_TRACE(selection);
        morph->selection = selection;
        Mesh* grid = Grid();
        EXPECT_EQ(morphBrush->AcceptsObject(grid), 1);
        Stroke(*morphBrush, grid, {{0, 0, 0}, {0, 0, 0}});
        EXPECT_NEAR(VertexAt(grid, 0, 0)->position.z, selection == 1 ? -10.0f : 0.0f, 1e-5);
    }
    // Without a target in the selected slot the brush is not taken.
    delete morph->targetB;
    morph->targetB = nullptr;
    EXPECT_EQ(morphBrush->AcceptsObject(Grid()), 0);
    morph->selection = 0;
    EXPECT_EQ(morphBrush->AcceptsObject(Grid()), 1);
    // The height brush wants a picture.
    relief->ClearPicture();
    EXPECT_EQ(height->AcceptsObject(Grid()), 0);
}

TEST_F(ReliefBrushesTest, AMeshWithoutFacesRecordsItsStrokeAndCommitsItUnchanged) {
    for (SculptBrushTool* brush : Brushes()) {
        SCOPED_TRACE(Name(brush));
        Mesh* dots = Keyed(geomtest::MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {}));
        const Points before = Positions(dots);
        // Both brushes record into the same stream, so it is emptied before each; otherwise the
        // size and offsets below would include the previous stroke.
        ASSERT_EQ(record_.Seek(0, 0), 0);
        ASSERT_EQ(record_.Truncate(), 0);
        Record();
        const int32_t steps = UndoSteps();
        Stroke(*brush, dots, {{0, 0, 0}, {5, 0, 0}});
        SetRecordingStream(nullptr);
        EXPECT_TRUE(SameBytes(Positions(dots), before));
        EXPECT_EQ(UndoSteps(), steps + 1);
        const Bytes r = Recorded();
        // One header, one bCON for the single drag and one bEND for the release, which takes as
        // many bytes as a bCON.
        ASSERT_EQ(r.size(), size_t(BrushStepHeader::kBytes + 2 * BrushStepContinue::kBytes));
        EXPECT_EQ(WordAt(r, 0), brush->id);
        EXPECT_EQ(WordAt(r, BrushStepHeader::kBytes), "bCON"_4cc);
        EXPECT_EQ(WordAt(r, BrushStepHeader::kBytes + BrushStepContinue::kBytes), "bEND"_4cc);
    }
}

TEST_F(ReliefBrushesTest, AStrokeIsOneUndoLevel) {
    for (SculptBrushTool* brush : Brushes()) {
        SCOPED_TRACE(Name(brush));
        Mesh* mesh = Keyed(sphere);
        const Points before = Positions(mesh);
        const int32_t steps = UndoSteps();
        // Three drags follow the press, yet the count may go up by just one. Both brushes use the
        // same sphere, and the undo below gives the second its starting shape back.
        Stroke(*brush, mesh, {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 10, 0}});
        EXPECT_EQ(UndoSteps(), steps + 1);
        EXPECT_FALSE(SameBytes(Positions(mesh), before));
        ASSERT_EQ(Undo(), 0);
        Drain();
        EXPECT_TRUE(SameBytes(Positions(mesh), before));
    }
}

} // namespace
} // namespace viewtest
