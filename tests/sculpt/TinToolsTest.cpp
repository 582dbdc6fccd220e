// The Tin cage tools on the default cage (an octahedron of radius 100): acceptance and the cage
// drawn only with a key now, vertex picks (first of a tie, nothing at exactly 8 units), the
// drag that keeps the view depth and survives the keyframes' evaluation, a save and reopen, and
// an undo; the insertion at the face's centre, undone in one step, and the face it takes when
// the view is zoomed in.
#include <cmath>
#include <vector>

#include "geometry/tin/Tin.h"
#include "geometry/tin/TinKF.h"
#include "platform/draw/OSIContext.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tools/tin/TinTools.h"

namespace viewtest {
namespace {

// A context that only counts the vertices it is given.
class CountingContext : public OSIContext {
public:
    explicit CountingContext(OSIImage* target) : OSIContext(target) {}
    void Vertex(float, float, float) override { ++vertices; }
    int vertices = 0;
};

class TinToolsTest : public ModelViewTest {
protected:
    void SetUp() override {
        RegisterTinTools();
        ModelViewTest::SetUp();
        move = dynamic_cast<TinMoveTool*>(Tool::FindTool("tiMO"_4cc));
        insert = dynamic_cast<TinInsertVertex*>(Tool::FindTool("tiIV"_4cc));
        ASSERT_TRUE(move && insert);
        tin = Tin::Create();
        ASSERT_NE(tin, nullptr);
        ASSERT_EQ(tin->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        ASSERT_EQ(tin->SetKeyFrameAt(1.0f, kKeyPartsAll), 0);
        tools->SetEditedObject(tin); // undo acts on the edited object only
        ASSERT_EQ(UndoReset(), 0);
    }
    void TearDown() override {
        tools->SetEditedObject(sphere);
        delete tin;
        ModelViewTest::TearDown();
    }
    TinVertex* VertexAt(float x, float y, float z) {
        for (TinVertex* v = tin->cage->vertices; v; v = v->next)
            if (v->position.x == x && v->position.y == y && v->position.z == z) return v;
        return nullptr;
    }
    ToolContext Context(const OSIMatrix* m = nullptr) {
        ToolContext c;
        c.object = tin;
        if (m)
            c.viewMatrix = *m;
        else
            c.viewMatrix.SetIdentity();
        return c;
    }
    // Press at p, drags through the points, release.
    void Drag(Tool* tool, OSIVector3 p, std::vector<OSIVector3> drags, const OSIMatrix* m = nullptr) {
        ToolContext c = Context(m);
        c.startPlanePoint = c.previousPlanePoint = c.currentPlanePoint = p;
        (void)tool->MouseDown(&c);
        for (const OSIVector3& d : drags) {
            c.previousPlanePoint = c.currentPlanePoint;
            c.currentPlanePoint = d;
            (void)tool->MouseDrag(&c);
        }
        (void)tool->MouseUp(&c);
    }

    TinMoveTool* move = nullptr;
    TinInsertVertex* insert = nullptr;
    Tin* tin = nullptr;
};

TEST_F(TinToolsTest, WithoutAKeyNowTheTinIsRefusedAndNoCageDrawn) {
    std::unique_ptr<OSIImage> image(OSIImage::Create(16, 16));
    ASSERT_NE(image, nullptr);
    CountingContext context(image.get());
    ToolContext c = Context();
    EXPECT_EQ(move->AcceptsObject(tin), 1);
    move->DrawFeedback(&context, &c);
    EXPECT_EQ(context.vertices, 2 * tin->cage->CountEdges()) << "each edge a line";
    EXPECT_EQ(context.vertices, 24);
    Project::Instance()->SetTime(0.5f);
    context.vertices = 0;
    for (Tool* t : {static_cast<Tool*>(move), static_cast<Tool*>(insert)}) {
        EXPECT_EQ(t->AcceptsObject(tin), 0);
        EXPECT_EQ(t->NeedsKeyFrame(), 1);
        t->DrawFeedback(&context, &c);
    }
    EXPECT_EQ(context.vertices, 0);
    Project::Instance()->SetTime(0.0f);
    EXPECT_EQ(move->AcceptsObject(sphere), 0);
    EXPECT_EQ(move->AcceptsObject(nullptr), 0);
}

TEST_F(TinToolsTest, VertexPicksTakeTheFirstOfATieAndNothingAtEightUnits) {
    OSIMatrix m;
    m.SetIdentity();
    // (0, 0, 100) and (0, 0, -100) meet at the view's centre; the list's first of them wins.
    TinVertex* first = nullptr;
    for (TinVertex* v = tin->cage->vertices; v && !first; v = v->next)
        if (v->position.x == 0 && v->position.y == 0) first = v;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BasicTinTool::PickCageVertex(tin, m, {1, 1, 0}), first);
    TinVertex* right = VertexAt(100, 0, 0);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(BasicTinTool::PickCageVertex(tin, m, {100, 7.99f, 0}), right);
    EXPECT_EQ(BasicTinTool::PickCageVertex(tin, m, {100, 8, 0}), nullptr) << "exactly 8 away";
    EXPECT_EQ(BasicTinTool::PickCageVertex(tin, m, {92, 0, 0}), nullptr);
}

TEST_F(TinToolsTest, ADragKeepsTheViewDepthAndOutlivesTheKeyFramesAndTheFile) {
    OSIMatrix m;
    m.SetIdentity();
    m.Rotate(0.5f, 1.0f, 0.0f, 0.0f);
    m.Rotate(0.3f, 0.0f, 1.0f, 0.0f);
    TinVertex* v = VertexAt(100, 0, 0);
    ASSERT_NE(v, nullptr);
    const OSIVector3 start = MatrixTransformPoint(m, v->position);
    const OSIVector3 before = v->position;
    const int32_t levels = UndoGetRing().newest;
    Drag(move, {start.x + 2, start.y, 0}, {{start.x + 12, start.y + 5, 0}, {start.x + 32, start.y - 5, 0}},
         &m);
    ASSERT_EQ(move->dragVertex, v);
    const OSIVector3 after = MatrixTransformPoint(m, v->position);
    EXPECT_NEAR(after.x, start.x + 30, 1e-3f);
    EXPECT_NEAR(after.y, start.y - 5, 1e-3f);
    EXPECT_NEAR(after.z, start.z, 1e-3f) << "the view depth stays";
    const OSIVector3 moved = v->position;
    EXPECT_NE(UndoGetRing().newest, levels) << "one undo step";

    // The keyframe at the current time holds it: a change of time and back keeps it.
    ASSERT_EQ(tin->SetTime(1.0f, kKeyPartsAll), 0);
    EXPECT_EQ(v->position.x, before.x) << "the other key is as it was";
    ASSERT_EQ(tin->SetTime(0.0f, kKeyPartsAll), 0);
    EXPECT_NEAR(v->position.x, moved.x, 1e-4f);
    EXPECT_NEAR(v->position.y, moved.y, 1e-4f);
    EXPECT_NEAR(v->position.z, moved.z, 1e-4f);

    // Saved and read back.
    OSIFile f;
    ASSERT_EQ(f.OpenScratch(), 0);
    ASSERT_EQ(tin->Write(&f, nullptr, 0xFFFFFFFF), 0);
    ASSERT_EQ(f.Seek(0, 0), 0);
    uint32_t type = 0;
    int32_t body = 0;
    ASSERT_EQ(f.ReadLong(&type), 0);
    ASSERT_EQ(f.ReadLong(&body), 0);
    std::unique_ptr<Object> back(Object::Create(type));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Read(&f, body), 0);
    ASSERT_EQ(back->SetTime(0.0f, kKeyPartsAll), 0);
    auto* reopened = static_cast<Tin*>(back.get());
    bool found = false;
    for (TinVertex* w = reopened->cage->vertices; w; w = w->next)
        found = found || (std::fabs(w->position.x - moved.x) < 1e-4f &&
                          std::fabs(w->position.y - moved.y) < 1e-4f &&
                          std::fabs(w->position.z - moved.z) < 1e-4f);
    EXPECT_TRUE(found);

    // One undo: the cage as it was.
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(v->position.x, before.x);
    EXPECT_EQ(v->position.y, before.y);
    EXPECT_EQ(v->position.z, before.z);
}

TEST_F(TinToolsTest, AnInsertionSplitsAtTheCentroidAndUndoesInOneStep) {
    // The face of corners (100,0,0), (0,100,0), (0,0,100): clicked near a corner and at the
    // centre, the vertex lands on the centroid.
    const float third = 100.0f / 3.0f;
    for (OSIVector3 click : {OSIVector3{third, third, 0}, OSIVector3{80, 10, 0}}) {
        SCOPED_TRACE(click.x);
        ASSERT_EQ(UndoReset(), 0);
        const int32_t n = tin->cage->CountVertices();
        const int32_t faces = tin->cage->CountFaces();
        Drag(insert, click, {});
        ASSERT_EQ(tin->cage->CountVertices(), n + 1);
        EXPECT_EQ(tin->cage->CountFaces(), faces + 2);
        const OSIVector3 p = tin->cage->vertices->position; // the new vertex, at the head
        EXPECT_NEAR(p.x, third, 1e-3f);
        EXPECT_NEAR(p.y, third, 1e-3f);
        EXPECT_NEAR(p.z, third, 1e-3f);
        for (ObjectKF* k = tin->KeyFrames(); k; k = k->next)
            EXPECT_EQ(static_cast<TinKF*>(k)->cage->CountVertices(), n + 1);
        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(tin->cage->CountVertices(), n);
        EXPECT_EQ(tin->cage->CountFaces(), faces);
        for (ObjectKF* k = tin->KeyFrames(); k; k = k->next)
            EXPECT_EQ(static_cast<TinKF*>(k)->cage->CountVertices(), n);
        ASSERT_EQ(Redo(), 0);
        EXPECT_EQ(tin->cage->CountVertices(), n + 1);
        ASSERT_EQ(Undo(), 0);
    }
}

TEST_F(TinToolsTest, ZoomedInTheInsertionSplitsTheFrontFace) {
    struct Case {
        const char* what;
        float scale, shift;
        float wantZ; // the sign of the new vertex's z
    };
    const Case cases[] = {
        {"the front face at view z 1500", 15.0f, 0.0f, 1.0f},
        {"the front face beyond the near plane: the back one", 15.0f, 1000.0f, -1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(UndoReset(), 0);
        OSIMatrix m;
        m.SetIdentity();
        m.Translate(0, 0, k.shift);
        m.Scale(k.scale, k.scale, k.scale);
        const int32_t n = tin->cage->CountVertices();
        Drag(insert, {150, 300, 0}, {}, &m); // over the face of +x, +y
        ASSERT_EQ(tin->cage->CountVertices(), n + 1);
        EXPECT_GT(tin->cage->vertices->position.z * k.wantZ, 30.0f);
        ASSERT_EQ(Undo(), 0);
    }
}

} // namespace
} // namespace viewtest
