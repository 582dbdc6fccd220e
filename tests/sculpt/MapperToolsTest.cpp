// The texture-projection tools: the drag and scale of u, v from the keyframe, the projections
// on meshes, BioSpheres and wax objects with their undo steps, and the recorded steps replayed
// (the recorded matrix, not the view's) or skipped when their size is not the tool's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tools/TaskRecording.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/mesh/MeshKF.h"
#include "geometry/mesh/TextureMapping.h"
#include "geometry/volume/Wax.h"
#include "materials/elements/TileElements.h"
#include "materials/shader/Shader.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tools/mapper/MapperMap.h"
#include "tools/mapper/MapperTools.h"

namespace viewtest {
namespace {

// A plain copy of one coordinate pair, so that states taken before and after a gesture can be
// compared once the vertices or key records have been overwritten.
struct UV {
    float u, v;
};

class MapperToolsTest : public ModelViewTest {
protected:
    // The tools are registered before the base fixture starts and are looked up by their
    // four-character ids. A missing tool or one of another class comes back null from the cast,
    // and the assert stops there because the tests use the pointers unchecked. The undo ring is
    // reset so that each test starts from the same undo state.
    void SetUp() override {
        RegisterMapperTools();
        ModelViewTest::SetUp();
        drag = dynamic_cast<MapperMapDrag*>(Tool::FindTool("mpDR"_4cc));
        scale = dynamic_cast<MapperMapScale*>(Tool::FindTool("mpSC"_4cc));
        planar = dynamic_cast<MapperMap*>(Tool::FindTool("mpPL"_4cc));
        cylinder = dynamic_cast<MapperMap*>(Tool::FindTool("mpCY"_4cc));
        spheric = dynamic_cast<MapperMap*>(Tool::FindTool("mpSP"_4cc));
        ASSERT_TRUE(drag && scale && planar && cylinder && spheric);
        ASSERT_EQ(UndoReset(), 0);
    }
    // Some tests point the recording at an OSIFile on their own stack, and a failed ASSERT returns
    // before they detach it. Clearing it here keeps later gestures from writing to a destroyed
    // stream.
    void TearDown() override {
        SetRecordingStream(nullptr);
        ModelViewTest::TearDown();
    }
    // A flat grid whose keyframe u, v run over 0..1 (and differ from the vertices' own).
    Mesh* Grid() {
        // A 4 by 4 grid of 10-unit cells has 25 vertices. Its x and y run from -100 to -60, so (x
        // + 100) / 40 gives 0, 0.25, 0.5, 0.75 and 1.
        Mesh* g = geomtest::MakeFlatGrid(4, 10);
        EXPECT_NE(g, nullptr);
        for (MeshVertex* v = g->vertices; v; v = v->next) {
            v->u = (v->position.x + 100) / 40.0f;
            v->v = (v->position.y + 100) / 40.0f;
        }
        // The key is stored while the vertices still hold 0..1, and only then are they overwritten
        // with 7. A tool that started from the vertices instead of the key would end near 7 and
        // fail the comparisons.
        EXPECT_EQ(g->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        for (MeshVertex* v = g->vertices; v; v = v->next)
            v->u = v->v = 7.0f; // not the key's
        return g;
    }
    // Pairs come out in vertex list order, so index i names the same vertex in two grids built
    // alike. The tests rely on this when they compare a replayed grid with a live one.
    static std::vector<UV> Coordinates(Object* o) {
        std::vector<UV> out;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            out.push_back({v->u, v->v});
        return out;
    }
    // Reads the records of the key at time 0. Without such a key the result is empty, so callers
    // check its size before they index it. The cast is unchecked, so the object must be a mesh.
    static std::vector<UV> KeyCoordinates(Object* o) {
        std::vector<UV> out;
        auto* k = static_cast<MeshKF*>(o->FindKeyFrameAt(0.0f));
        for (const MeshKeyVertex* r = k ? k->records : nullptr; r; r = r->next)
            out.push_back({r->u, r->v});
        return out;
    }
    // Press at (x0, y0), one drag to (x1, y1), release there.
    static void Gesture(Tool& tool, Object* o, float x0, float y0, float x1, float y1,
                        const OSIMatrix* m = nullptr) {
        // The start point stays as set at the press while the current point moves, so a tool can
        // take its movement from the difference of the two. Without a matrix the view is the
        // identity, and plane units are then the object's own. The calls' results are dropped;
        // tests judge the gesture by what it leaves behind.
        ToolContext c;
        c.object = o;
        if (m)
            c.viewMatrix = *m;
        else
            c.viewMatrix.SetIdentity();
        c.startPlanePoint = c.currentPlanePoint = {x0, y0, 0};
        (void)tool.MouseDown(&c);
        c.currentPlanePoint = {x1, y1, 0};
        (void)tool.MouseDrag(&c);
        (void)tool.MouseUp(&c);
    }

    MapperMapDrag* drag = nullptr;
    MapperMapScale* scale = nullptr;
    MapperMap *planar = nullptr, *cylinder = nullptr, *spheric = nullptr;
};

// Each case makes a whole gesture on a fresh grid, because the release rewrites the key that the
// next gesture would start from.
TEST_F(MapperToolsTest, DragAndScaleComputeFromTheKeyFrame) {
    struct Case {
        const char* what;
        bool scaling;
        float dx, dy; // the mouse's movement
        float value;  // the offset u (drag) or the factor (scale)
    };
    // A drag adds -0.005 per unit: 100 left gives u + 0.5 and 40 down gives v + 0.2. A scale gives
    // 1 - dx / 100 held to 0.025..5: 400 left gives 5, 900 left would give 10 and stays at 5, 97.5
    // right gives 0.025, and 300 right would give -2 and stays at 0.025.
    const Case cases[] = {
        {"a drag back to its start: offset 0", false, 0, 0, 0.0f},
        {"a drag 100 left and 40 down", false, -100, -40, 0.5f},
        {"a scale back to its start: factor 1", true, 0, 0, 1.0f},
        {"400 units left: 5", true, -400, 0, 5.0f},
        {"further left stays at 5", true, -900, 30, 5.0f},
        {"97.5 units right: 0.025", true, 97.5f, 0, 0.025f},
        {"further right stays at 0.025", true, 300, 0, 0.025f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Mesh* g = Grid();
        const std::vector<UV> key = KeyCoordinates(g);
        ASSERT_EQ(key.size(), 25u);
        // The press is at (10, 20) and not at the origin, so a tool that used the mouse's position
        // instead of its movement would give other values.
        Gesture(k.scaling ? static_cast<Tool&>(*scale) : *drag, g, 10, 20, 10 + k.dx, 20 + k.dy);
        const std::vector<UV> now = Coordinates(g);
        ASSERT_EQ(now.size(), key.size());
        if (k.scaling)
            EXPECT_FLOAT_EQ(scale->scaleFactor, k.value);
        else {
            EXPECT_FLOAT_EQ(drag->offsetU, k.value);
            EXPECT_FLOAT_EQ(drag->offsetV, -k.dy * 0.005f);
        }
        // Scaling turns about 0.5, the middle of the texture: with factor 5 a key value of 1
        // becomes 3 and 0 becomes -2, while 0.5 stays. A drag shifts all values alike.
        for (size_t i = 0; i < key.size(); ++i) {
            const float wantU = k.scaling ? (key[i].u - 0.5f) * k.value + 0.5f : key[i].u + k.value;
            const float wantV =
                k.scaling ? (key[i].v - 0.5f) * k.value + 0.5f : key[i].v - k.dy * 0.005f;
            EXPECT_NEAR(now[i].u, wantU, 1e-5f);
            EXPECT_NEAR(now[i].v, wantV, 1e-5f);
        }
        // The commit made them the key's.
        const std::vector<UV> after = KeyCoordinates(g);
        // Compared for equality and not within a tolerance: the key has to receive the very floats
        // the vertices hold, or the next gesture would start from a slightly different state.
        for (size_t i = 0; i < key.size(); ++i) {
            EXPECT_EQ(after[i].u, now[i].u);
            EXPECT_EQ(after[i].v, now[i].v);
        }
        delete g;
    }
}

// The projections take a mesh, a BioSphere or a wax object, provided it has a keyframe; the drag
// and the scale take the mesh alone.
TEST_F(MapperToolsTest, AcceptanceByKindAndKeyFrame) {
    Mesh* mesh = Grid();
    BioSphere* blob = BioSphere::Create();
    Wax* wax = Wax::Create(6, 6, 6);
    ASSERT_TRUE(blob && wax);
    Mesh* bare = geomtest::MakeFlatGrid(2, 10); // no keyframe
    // The bare grid is of an accepted kind and is refused only for its missing key. A null object
    // is refused as well and must not be dereferenced.
    for (MapperMap* t : {planar, cylinder, spheric}) {
        EXPECT_EQ(t->AcceptsObject(mesh), 1);
        EXPECT_EQ(t->AcceptsObject(blob), 0) << "no keyframe yet";
        EXPECT_EQ(t->AcceptsObject(nullptr), 0);
        EXPECT_EQ(t->AcceptsObject(bare), 0);
    }
    ASSERT_EQ(blob->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    ASSERT_EQ(wax->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    for (MapperMap* t : {planar, cylinder, spheric}) {
        EXPECT_EQ(t->AcceptsObject(blob), 1);
        EXPECT_EQ(t->AcceptsObject(wax), 1);
    }
    // The blob and the wax have their keys by now, so the refusal here comes from their kind and
    // not from a missing keyframe.
    for (Tool* t : {static_cast<Tool*>(drag), static_cast<Tool*>(scale)}) {
        EXPECT_EQ(t->AcceptsObject(mesh), 1);
        EXPECT_EQ(t->AcceptsObject(blob), 0);
        EXPECT_EQ(t->AcceptsObject(wax), 0);
        EXPECT_EQ(t->NeedsKeyFrame(), 1);
    }
    delete mesh;
    delete bare;
    delete blob;
    delete wax;
}

// For these two kinds the projection is a mode kept in bits of the object's flag word, so the undo
// step has to carry the flags and no list of coordinates.
TEST_F(MapperToolsTest, ProjectingABlobOrWaxRecordsItsFlagWordOnly) {
    BioSphere* blob = BioSphere::Create();
    Wax* wax = Wax::Create(6, 6, 6);
    ASSERT_TRUE(blob && wax);
    wax->size = {100, 100, 100};
    for (Object* o : {static_cast<Object*>(blob), static_cast<Object*>(wax)}) {
        SCOPED_TRACE(o->GetType() == "BSPH"_4cc ? "BioSphere" : "wax");
        ASSERT_EQ(o->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
        tools->SetEditedObject(o); // undo acts on the edited object only
        // Clearing the mapping bits first makes sure that the spherical projection changes them.
        // Were the object already spherical, the checks after Undo and Redo could not tell the two
        // states apart.
        o->flags &= ~kObjectMappingMask; // planar
        const uint32_t before = o->flags;
        const int32_t levels = UndoGetRing().newest;
        Gesture(*spheric, o, 0, 0, 30, 0);
        // The mapping mode sits in the flag word from bit 22 up, so the masked value is shifted
        // down before it is compared with the mode constants.
        EXPECT_EQ((o->flags & kObjectMappingMask) >> 22, kMappingSpherical);
        // The tool keeps the flag word from the press and from the release. The pair gives the
        // undo step both of its directions, the first for Undo and the second for Redo.
        EXPECT_EQ(spheric->flagsAtDown, before);
        EXPECT_EQ(spheric->flagsAtUp, o->flags);
        EXPECT_NE(UndoGetRing().newest, levels) << "one undo step";
        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(o->flags & kObjectMappingMask, before & kObjectMappingMask);
        ASSERT_EQ(Redo(), 0);
        EXPECT_EQ((o->flags & kObjectMappingMask) >> 22, kMappingSpherical);
    }
    // The workspace still has the wax as its edited object, so the sphere is put back before the
    // two objects are deleted; otherwise it would be left holding a dangling pointer.
    tools->SetEditedObject(sphere);
    delete blob;
    delete wax;
}

TEST_F(MapperToolsTest, AClickProjectsOnceAndRecordsTheMatrixItReplays) {
    Mesh* g = Grid();
    // A turn with an uneven scale sets this matrix well apart from the identity that the replay's
    // context carries later, so using the wrong one of the two shows in the coordinates.
    OSIMatrix turned;
    turned.SetIdentity();
    turned.Rotate(0.7f, 0.0f, 0.0f, 1.0f);
    turned.Scale(1.5f, 1.0f, 1.0f);
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    const int32_t levels = UndoGetRing().newest;
    Gesture(*cylinder, g, 5, 5, 5, 5, &turned); // no movement
    SetRecordingStream(nullptr);
    EXPECT_NE(UndoGetRing().newest, levels);
    const std::vector<UV> live = Coordinates(g);
    EXPECT_EQ((g->flags & kObjectMappingMask) >> 22, kMappingCylindrical);
    // The same projection computed here from the matrix.
    Mesh* check = Grid();
    // Calls the mapping function directly on an identical grid, without the tool. Both sides run
    // the same arithmetic on the same input, which is why the coordinates are compared for
    // equality.
    MapCylindrical(check, &turned);
    const std::vector<UV> want = Coordinates(check);
    ASSERT_EQ(live.size(), want.size());
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(live[i].u, want[i].u);
        EXPECT_EQ(live[i].v, want[i].v);
    }
    // One step is 4 bytes of id, 4 of size and 64 for the matrix's 16 floats. Press, drag and
    // release all ran, so a total of 72 also shows that the click was recorded once and not per
    // event.
    ASSERT_EQ(stream.Position(), 72);

    // Replayed on a fresh grid from a context that carries another view.
    Mesh* again = Grid();
    ASSERT_EQ(stream.Seek(0, 0), 0);
    // The id and the size are read here, by the caller. ReplayStep gets the stream just behind
    // them, with the size as an argument, and has to leave it 64 bytes further on, at 72.
    int32_t id = 0, size = 0;
    ASSERT_EQ(stream.ReadLong(&id), 0);
    ASSERT_EQ(stream.ReadLong(&size), 0);
    EXPECT_EQ(OSIType(id), "mpCY"_4cc);
    EXPECT_EQ(size, 64);
    ToolContext c;
    c.object = again;
    c.viewMatrix.SetIdentity();
    EXPECT_EQ(cylinder->ReplayStep(&stream, size, &c), 0);
    EXPECT_EQ(stream.Position(), 72);
    const std::vector<UV> replayed = Coordinates(again);
    for (size_t i = 0; i < replayed.size(); ++i) {
        EXPECT_EQ(replayed[i].u, want[i].u);
        EXPECT_EQ(replayed[i].v, want[i].v);
    }
    delete g;
    delete check;
    delete again;
}

// The two gestures follow each other on one grid: the drag's release writes the key that the scale
// then starts from. The replay has to run in the same order, or the scale would work on the
// undragged key.
TEST_F(MapperToolsTest, DragAndScaleStepsReplayTheirValues) {
    Mesh* g = Grid();
    OSIFile stream;
    ASSERT_EQ(stream.OpenScratch(), 0);
    SetRecordingStream(&stream);
    // By the rules of the first test these record the offsets 0.3 and -0.1, then the factor 2.5.
    Gesture(*drag, g, 0, 0, -60, 20);
    Gesture(*scale, g, 0, 0, -150, 0);
    SetRecordingStream(nullptr);
    const std::vector<UV> live = Coordinates(g);
    // Each step has an 8-byte header; the drag adds two floats and the scale one, 28 bytes in all.
    ASSERT_EQ(stream.Position(), 8 + 8 + 8 + 4);

    Mesh* again = Grid();
    ASSERT_EQ(stream.Seek(0, 0), 0);
    for (Tool* t : {static_cast<Tool*>(drag), static_cast<Tool*>(scale)}) {
        int32_t id = 0, size = 0;
        ASSERT_EQ(stream.ReadLong(&id), 0);
        ASSERT_EQ(stream.ReadLong(&size), 0);
        EXPECT_EQ(OSIType(id), t->id);
        ToolContext c; // no points at all: the values come from the step
        c.object = again;
        EXPECT_EQ(t->ReplayStep(&stream, size, &c), 0);
    }
    // The flag must be down again after the replay, or a later live drag could take the step's
    // offsets for its own instead of computing them from the mouse.
    EXPECT_FALSE(drag->fromStep);
    const std::vector<UV> replayed = Coordinates(again);
    for (size_t i = 0; i < replayed.size(); ++i) {
        EXPECT_EQ(replayed[i].u, live[i].u);
        EXPECT_EQ(replayed[i].v, live[i].v);
    }
    delete g;
    delete again;
}

// Two kinds of damage are covered: finite values in a step of the wrong size, and steps of the
// right size whose values cannot be used.
TEST_F(MapperToolsTest, StepsOfAnotherSizeOrUnusableValuesAreSkipped) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        Tool* tool;
        int32_t size;
        std::vector<float> payload;
    };
    std::vector<float> singular(16, 0.0f);
    std::vector<float> infinite(16, 0.0f);
    // The diagonal is set to 1, so the matrix is an identity apart from the infinity at index 3,
    // which is then the only reason to refuse it.
    infinite[0] = infinite[5] = infinite[10] = infinite[15] = 1.0f;
    infinite[3] = INFINITY;
    const Case cases[] = {
        {"a projection step of 60 bytes", planar, 60, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"a drag step of 12 bytes", drag, 12, {0.1f, 0.2f, 0.3f}},
        {"a scale step of 8 bytes", scale, 8, {2.0f, 2.0f}},
        {"a matrix that cannot be inverted", spheric, 64, singular},
        {"a matrix with an infinity", spheric, 64, infinite},
        {"a NaN offset", drag, 8, {nan, 0.0f}},
        {"a NaN factor", scale, 4, {nan}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Mesh* g = Grid();
        const std::vector<UV> before = Coordinates(g);
        OSIFile stream;
        ASSERT_EQ(stream.OpenScratch(), 0);
        for (float f : k.payload)
            ASSERT_EQ(stream.WriteFloat(f), 0);
        // A word follows the payload so that the stream goes on after the step. A tool that read
        // its usual 64 bytes from the 60-byte step would succeed and stop at 64, which the
        // position check catches.
        ASSERT_EQ(stream.WriteLong(int32_t("END "_4cc)), 0);
        ASSERT_EQ(stream.Seek(0, 0), 0);
        const int32_t levels = UndoGetRing().newest;
        ToolContext c;
        c.object = g;
        c.viewMatrix.SetIdentity();
        EXPECT_NE(k.tool->ReplayStep(&stream, k.size, &c), 0);
        // Even a refused step must be consumed to its stated size; otherwise the reader would take
        // the rest of its payload for the header of the next step.
        EXPECT_EQ(stream.Position(), k.size) << "left at the step's end";
        EXPECT_EQ(UndoGetRing().newest, levels) << "nothing committed";
        const std::vector<UV> after = Coordinates(g);
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].u, before[i].u);
            EXPECT_EQ(after[i].v, before[i].v);
        }
        delete g;
    }
}

// The scale in the Mapper's view, on the sphere with a checkerboard colour projected flat from
// the front: its two by two tiles meet at (0.5, 0.5), which the scale keeps, so a drag to the
// right (a factor below 1, the texture larger) keeps every vertex on its tile and the picture
// as it was, while the coordinates do shrink; a drag to the left (a factor above 1) brings more
// tiles in and changes the picture.
TEST_F(MapperToolsTest, ScalingInTheViewAboutTheTextureCentre) {
    auto* material = dynamic_cast<Shader*>(sphere->GetShader());
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->SetChannel(0, SECheckboard::Create()));
    // The tools work from a keyframe, so the sphere needs one before it becomes the Mapper's
    // edited object.
    ASSERT_EQ(sphere->SetKeyFrameAt(0.0f, kKeyPartsAll), 0);
    WorkSpace* mapper = WorkSpace::Get(WorkSpaceKind::kMapper);
    WorkSpace::SetCurrent(mapper);
    mapper->SetEditedObject(sphere);
    Drain();
    // The Mapper's window is fetched after Drain has handled the pending work, and it replaces the
    // view that the fixture had set. The mouse calls and the picture below depend on this being
    // the right window.
    view = dynamic_cast<ModelWindow*>(record->window);
    ASSERT_NE(view, nullptr);
    view->SetZoomPreset(0);
    const OSIRect area = view->ViewArea();
    OSIPoint corner;
    corner.Set(area.left, area.top);
    // The area is in the window's own coordinates while the screen's pixels are addressed
    // globally, so its corner is converted once and used as the origin of each picture.
    view->LocalToGlobal(corner);
    const int w = area.right - area.left, h = area.bottom - area.top;
    // Drain lets the pending redraw finish before the pixels are read. They are stored row by row,
    // so pixel (x, y) is at y * w + x, and the top byte is masked off so that only the colour
    // counts.
    auto picture = [&] {
        Drain();
        std::vector<uint32_t> p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.push_back(HostScreen().At(corner.h + x, corner.v + y) & 0xFFFFFF);
        return p;
    };
    // Counts differing pixels. The second picture is indexed with the first one's size, so both
    // must come from the same area.
    auto changed = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    // A press across the middle row at `from`, a drag to `to` and the release there.
    auto gesture = [&](Tool* tool, int from, int to) {
        mapper->currentTool = tool;
        Mouse(kOSIMouseDown, from, h / 2);
        Mouse(kOSIMouseDragged, to, h / 2);
        Mouse(kOSIMouseUp, to, h / 2);
    };
    gesture(planar, w / 2, w / 2);
    const std::vector<uint32_t> projected = picture();
    // The projection spans the texture square: the tiles' corner lies at the sphere's middle.
    float lo = 1.0f, hi = 0.0f;
    for (const UV& c : Coordinates(sphere)) {
        // The bounds start crossed over, at 1 and 0, and widen with the vertices, so an untouched
        // sphere whose coordinates are all equal could not pass for one that spans 0..1.
        lo = std::min({lo, c.u, c.v});
        hi = std::max({hi, c.u, c.v});
    }
    EXPECT_NEAR(lo, 0.0f, 1e-5f);
    EXPECT_NEAR(hi, 1.0f, 1e-5f);
    // Two points at a quarter of the height, one a quarter and one three quarters of the way
    // across, lie on neighbouring tiles. Their difference proves that the checkerboard is really
    // drawn; without it the unchanged-picture checks below would mean nothing.
    EXPECT_NE(projected[size_t(h / 4 * w + w / 4)], projected[size_t(h / 4 * w + w * 3 / 4)]);
    const std::vector<UV> before = Coordinates(sphere);

    // The drag goes 100 pixels to the right and ends on the lower bound of the factor.
    gesture(scale, w / 2 - 50, w / 2 + 50);
    EXPECT_FLOAT_EQ(scale->scaleFactor, 0.025f);
    const std::vector<UV> after = Coordinates(sphere);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // With 0.025 the range 0..1 shrinks to 0.4875..0.5125. Values below 0.5 stay below it and
        // those above stay above, so no vertex crosses a tile edge.
        EXPECT_NEAR(after[i].u, (before[i].u - 0.5f) * 0.025f + 0.5f, 1e-5f);
        EXPECT_NEAR(after[i].v, (before[i].v - 0.5f) * 0.025f + 0.5f, 1e-5f);
    }
    EXPECT_EQ(changed(projected, picture()), 0);

    // The scale's release made the shrunken coordinates the key's, and a new scale would start
    // from them. Projecting again restores the full 0..1 range, which the unchanged picture alone
    // could not show.
    gesture(planar, w / 2, w / 2); // projected afresh
    EXPECT_EQ(changed(projected, picture()), 0);
    gesture(scale, w / 2 + 50, w / 2 - 50);
    // Beyond factor 2 the coordinates reach past -0.5 and 1.5, so parts of further tiles come into
    // the picture and many pixels change.
    EXPECT_GT(scale->scaleFactor, 2.0f);
    EXPECT_GT(changed(projected, picture()), 1000);
    // The workspace that was current before the test is put back, as the fixture's teardown and
    // later tests may count on it.
    WorkSpace::SetCurrent(tools);
}

} // namespace
} // namespace viewtest
