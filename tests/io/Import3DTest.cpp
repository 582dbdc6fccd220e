// 3D import through the node importer libraries: meshes from node tables (triangulated,
// unused vertices dropped, centred), hierarchies as one undo step, failed importers, bad word
// tables or non-finite points dropping the whole import, the real open route, and imported
// outlines with the polygon import dialog.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/commands/AppCommands.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/outline/Outline.h"
#include "geometry/outline/OutlineExtrusion.h"
#include "io/import/Import3D.h"
#include "io/plugins/BuiltInFileTypes.h"
#include "io/import/ImportOutlines.h"
#include "io/import/ImportPolygonDialog.h"
#include "io/plugins/PlugInHost.h"
#include "scene/document/Undo.h"
#include "tests/io/CommandsFixture.h"
#include "tests/io/Import3DFixture.h"
#include "tests/io/PlugInDialogs.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace {

TEST_F(Import3DTest, NodeTablesBecomeMeshes) {
    EmptyDocument();
    Load({"node_importer"});
    // A workspace with an edited object: the first new mesh becomes it.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kTools));
    Drain();
    struct Row {
        const char* nodes;
        int32_t vertices, faces;
    };
    const Row rows[] = {
        // A quad: two triangles.
        {"node -1 Quad\nv 0 0 0 0 0 ff000000\nv 1 0 0 0 0 ff000000\nv 1 1 0 0 0 ff000000\n"
         "v 0 1 0 0 0 ff000000\nw 4 0 1 2 3\n",
         4, 2},
        // Only a two-corner polygon: no face, so no vertex either: nothing found, none added.
        {"node -1 Line\nv 0 0 0 0 0 0\nv 1 0 0 0 0 0\nw 2 0 1\n", 0, 0},
        // A triangle and an L of six corners: 1 + 4 faces.
        {"node -1 Ell\nv 0 0 0 0 0 0\nv 2 0 0 0 0 0\nv 2 1 0 0 0 0\nv 1 1 0 0 0 0\n"
         "v 1 2 0 0 0 0\nv 0 2 0 0 0 0\nv 5 5 5 0 0 0\nw 3 0 1 2 6 0 1 2 3 4 5\n",
         6, 5},
    };
    for (const Row& r : rows) {
        const size_t before = Roots().size();
        if (r.faces == 0) {
            EXPECT_EQ(ImportWithPlugIns(File("a.qvn", r.nodes)), kPIErrContentRefused) << r.nodes;
            EXPECT_EQ(Roots().size(), before) << r.nodes;
            continue;
        }
        ASSERT_EQ(ImportWithPlugIns(File("a.qvn", r.nodes)), 0) << r.nodes;
        const std::vector<Object*> roots = Roots();
        ASSERT_EQ(roots.size(), before + 1);
        EXPECT_EQ(ListCount(roots.back()->vertices), r.vertices) << r.nodes;
        EXPECT_EQ(ListCount(roots.back()->faces), r.faces) << r.nodes;
        EXPECT_EQ(WorkSpace::GetCurrent()->GetEditedObject(), roots.back());
    }
}

TEST_F(Import3DTest, UnusedVerticesGoAndTheRestReverse) {
    EmptyDocument();
    Load({"node_importer"});
    // u numbers the vertices; vertex 2 is unused.
    ASSERT_EQ(ImportWithPlugIns(File("a.qvn", "node -1 Five\n"
                                              "v 10 0 0 0 0 ffff0000\nv 20 0 0 1 0 ffff0000\n"
                                              "v 30 0 0 2 0 ffff0000\nv 20 4 0 3 0 80112233\n"
                                              "v 10 4 2 4 0 ffff0000\nw 4 0 1 3 4\n")),
              0);
    Object* m = Roots().back();
    EXPECT_EQ(m->name.Std(), "Five");
    std::vector<float> order;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        order.push_back(v->u);
    EXPECT_EQ(order, (std::vector<float>{4, 3, 1, 0}));
    // Centred: x 10..20 becomes -5..5, the matrix moves it by 15 (y by 2, z by 1).
    float lo = 1e9f, hi = -1e9f;
    for (MeshVertex* v = m->vertices; v; v = v->next) {
        lo = std::min(lo, v->position.x);
        hi = std::max(hi, v->position.x);
        if (v->u == 3) {
            EXPECT_EQ(v->colour, 0x80112233u);
        }
        EXPECT_EQ(v->w, 0.0f);
    }
    EXPECT_EQ(lo, -5.0f);
    EXPECT_EQ(hi, 5.0f);
    const OSIMatrix local = m->GetLocalMatrix();
    EXPECT_EQ(local[3], 15.0f);
    EXPECT_EQ(local[7], 2.0f);
    EXPECT_EQ(local[11], 1.0f);
    EXPECT_NE(m->KeyFrames(), nullptr);
}

TEST_F(Import3DTest, AHierarchyIsOneUndoStep) {
    EmptyDocument();
    Load({"node_importer"});
    const std::string tri = "v 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nw 3 0 1 2\n";
    const UndoRing before = UndoGetRing();
    ASSERT_EQ(ImportWithPlugIns(File("h.qvn", "node -1 One\n" + tri + "node -1 Two\n" + tri +
                                                  "node 1 Three\n" + tri)),
              0);
    std::vector<Object*> roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name.Std(), "One");
    EXPECT_EQ(roots[1]->name.Std(), "Two");
    ASSERT_NE(roots[1]->GetFirstChild(), nullptr);
    EXPECT_EQ(roots[1]->GetFirstChild()->name.Std(), "Three");
    EXPECT_FALSE(SameRing(UndoGetRing(), before));
    ASSERT_EQ(Undo(), 0);
    EXPECT_TRUE(Roots().empty());
    ASSERT_EQ(Redo(), 0);
    EXPECT_EQ(Roots().size(), 2u);
}

TEST_F(Import3DTest, AFailedImporterLeavesNothingForTheNext) {
    EmptyDocument();
    Load({"node_failer", "node_importer"});
    const std::string tri = "v 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nw 3 0 1 2\n";
    ASSERT_EQ(ImportWithPlugIns(File("f.qvn", "node -1 Made\n" + tri + "node 0 Child\n" + tri)), 0);
    // The failing importer's two nodes are gone (the sanitizer sees any leak); only the
    // second importer's tree was built.
    const std::vector<Object*> roots = Roots();
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_NE(roots[0]->GetFirstChild(), nullptr);
    EXPECT_EQ(roots[0]->GetFirstChild()->GetNextSibling(), nullptr);
    // Nothing takes the name: 1, nothing changed.
    EXPECT_EQ(ImportWithPlugIns(File("f.zzq", "node -1 X\n")), 1);
    // Every matching importer fails.
    UnloadPlugIns();
    ASSERT_EQ(InitPlugInRegistry(), 0);
    Load({"node_failer"});
    EXPECT_EQ(ImportWithPlugIns(File("g.qvn", "node -1 Made\n")), 1);
    EXPECT_EQ(Roots().size(), 1u);
}

// A node whose words would read outside its tables, or whose positions or outline points are
// not finite numbers, refuses the whole import: 1, as when no importer read the file.
TEST_F(Import3DTest, BadNodesDropTheWholeImport) {
    EmptyDocument();
    Load({"node_importer"});
    const std::string good =
        "node -1 Good\nv 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nw 3 0 1 2\n";
    const std::string three = "v 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\n";
    const char* bad[] = {
        "w 4 0 1 2\n",                      // a corner count past the remaining words
        "w 3 0 1 -1\n",                     // an index below 0
        "w 3 0 1 3\n",                      // an index not below the vertex count
        "w -1 0\n",                         // a negative corner count
        "w 3 0 1 2\nvc -1\n",               // a negative vertex count
        "w 3 0 1 2\nwc -4\n",               // a negative word count
        "w 3 0 1 2\noc -2\n",               // a negative outline count
        "v 0 nan 0 0 0 0\nw 3 0 1 3\n",     // a position that is not a number
        "v inf 0 0 0 0 0\nw 3 0 1 2\n",     // an infinite one, even unused
        "v 0 0 -1e40 0 0 0\nw 3 0 1 2\n",   // one past the floats
        "w 3 0 1 2\no 0 0 0\no 1 nan 5\n",  // an outline point that is not a number
        "w 3 0 1 2\no 0 0 0\no 1 1 -inf\n", // an infinite one
    };
    for (const char* words : bad) {
        // The bad node is the good root's child: the root already built goes again.
        const std::string text = good + "node 0 Bad\n" + three + words;
        const UndoRing ring = UndoGetRing();
        EXPECT_EQ(ImportWithPlugIns(File("bad.qvn", text)), 1) << words;
        EXPECT_TRUE(Roots().empty()) << words;
        EXPECT_TRUE(SameRing(UndoGetRing(), ring)) << words;
    }
    // The same tree with good words is built.
    EXPECT_EQ(ImportWithPlugIns(File("bad.qvn", good + "node 0 Fine\n" + three + "w 3 2 1 0\n")),
              0);
    EXPECT_EQ(Roots().size(), 1u);
}

// The landed open route reaches the real import: with a document open the meshes are added;
// without one the new-document dialog comes first.
TEST_F(Import3DTest, FilesHandedToTheProgramAreImported) {
    Load({"node_importer"});
    const std::string text =
        "node -1 Handed\nv 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nw 3 0 1 2\n";
    File("handed.qvn", text);
    OSIEvent e;
    e.what = kOSIOpenDocument;
    ASSERT_EQ(e.path.SetPath(dir.File("handed.qvn")), 0);
    shell.path = dir.File("made.cmf");
    OnOpenDocumentEvent(e);
    ASSERT_NE(Project::Instance(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"save dialog"}));
    const auto handed = [] {
        int32_t n = 0;
        for (Object* o : Roots())
            n += o->name.Std() == "Handed";
        return n;
    };
    EXPECT_EQ(handed(), 1);
    shell.path.clear();
    OnOpenDocumentEvent(e);
    EXPECT_EQ(handed(), 2);
}

TEST_F(Import3DTest, TheImportCommandAsksForTheFile) {
    EmptyDocument();
    Load({"node_importer"});
    File("chosen.qvn", "node -1 Chosen\nv 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nw 3 0 1 2\n");
    ScriptedFileDialogs dialogs;
    EXPECT_EQ(real.ImportFileWithDialog(), 0); // cancelled
    EXPECT_TRUE(Roots().empty());
    dialogs.path = dir.File("chosen.qvn");
    EXPECT_EQ(real.ImportFileWithDialog(), 0);
    EXPECT_EQ(dialogs.asked, 2);
    ASSERT_EQ(Roots().size(), 1u);
    EXPECT_EQ(Roots()[0]->name.Std(), "Chosen");
}

// ---- Outlines ----
std::vector<PIPVertex> Points(std::initializer_list<int32_t> types) {
    std::vector<PIPVertex> out;
    float x = 0;
    for (int32_t t : types) {
        PIPVertex p{};
        p.type = t;
        p.x = x;
        p.y = x * x;
        x += 1;
        out.push_back(p);
    }
    return out;
}

// "kind:x" of every point of every contour, contours split by '|'.
std::string Grouped(std::initializer_list<int32_t> types) {
    const std::vector<PIPVertex> points = Points(types);
    std::unique_ptr<Outline> outline(Outline::Create());
    EXPECT_EQ(outline->BeginContour(), 0);
    EXPECT_EQ(AddOutlinePoints(outline.get(), int32_t(points.size()), points.data()), 0);
    std::string s;
    for (OutlineContour* c = outline->FirstContour(); c; c = c->Next()) {
        s += "|";
        for (int32_t i = 0; i < c->Count(); ++i)
            s += " " + std::to_string(c->PointAt(i).kind) + ":" +
                 std::to_string(int(c->PointAt(i).x));
    }
    return s;
}

TEST(ImportOutlineTest, PointsGroupIntoSegments) {
    struct Row {
        std::initializer_list<int32_t> types;
        const char* segments;
    };
    const Row rows[] = {
        // A first move leaves the first contour empty; then three lines of two points each and
        // the line back to the start (closed paths arrive without it).
        {{0, 1, 1, 1}, "|| 1:0 1:1 1:1 1:2 1:2 1:3 1:3 1:0"},
        {{0, 2, 2, 2}, "|| 3:0 3:1 3:2 3:3 1:3 1:0"},
        {{0, 2, 1}, "|| 2:0 2:1 2:2 1:2 1:0"},
        {{0, 2, 2, 1}, "|| 3:0 3:1 3:2 3:3 1:3 1:0"},
        // A second move begins a new contour; a single straight segment is left open.
        {{0, 1, 0, 1}, "|| 1:0 1:1| 1:2 1:3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Grouped(r.types), r.segments);
}

// A move, lines, and an optional last line back to the start, for each contour.
std::vector<PIPVertex> Contours(const std::vector<std::vector<std::pair<float, float>>>& contours,
                                bool closeExplicitly) {
    std::vector<PIPVertex> out;
    for (const auto& c : contours) {
        for (size_t i = 0; i <= c.size(); ++i) {
            if (i == c.size() && !closeExplicitly) break;
            PIPVertex p{};
            p.type = i == 0 ? 0 : 1;
            p.x = c[i % c.size()].first;
            p.y = c[i % c.size()].second;
            out.push_back(p);
        }
    }
    return out;
}

// The flat cap's total and unsigned triangle areas.
std::pair<double, double> CapAreas(const std::vector<PIPVertex>& points) {
    std::unique_ptr<Outline> outline(Outline::Create());
    EXPECT_EQ(outline->BeginContour(), 0);
    EXPECT_EQ(AddOutlinePoints(outline.get(), int32_t(points.size()), points.data()), 0);
    OutlineExtrusion extrusion;
    extrusion.SetOrientationMode(2);
    extrusion.SetBevelKind(0);
    EXPECT_EQ(extrusion.Build(outline.get()), 0);
    double sum = 0.0, unsigned_ = 0.0;
    for (MeshFace* f = extrusion.FaceSlot(0); f; f = f->next) {
        const OSIVector3& a = f->corner[0].vertex->position;
        const OSIVector3& b = f->corner[1].vertex->position;
        const OSIVector3& c = f->corner[2].vertex->position;
        const double area =
            0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
        sum += area;
        unsigned_ += std::fabs(area);
    }
    return {sum, unsigned_};
}

// A square of 100 with a square hole of 40: the cap covers 100 * 100 - 40 * 40 exactly, with
// no triangle folded back, whether or not the paths end on their start.
TEST(ImportOutlineTest, ContoursWithoutAClosingLineAreCappedWhole) {
    const std::vector<std::vector<std::pair<float, float>>> squareWithHole = {
        {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
        {{30, 30}, {30, 70}, {70, 70}, {70, 30}},
    };
    for (const bool explicitClose : {false, true}) {
        SCOPED_TRACE(explicitClose ? "closed explicitly" : "closed implicitly");
        const auto [sum, unsigned_] = CapAreas(Contours(squareWithHole, explicitClose));
        EXPECT_NEAR(std::fabs(sum), 8400.0, 1e-6);
        EXPECT_NEAR(unsigned_, 8400.0, 1e-6);
    }
}

// Each face's corners, less the mesh's lowest corner (the importer centres on the mean of the
// points, which a repeated start point moves).
std::vector<OSIVector3> FaceCorners(Object* mesh) {
    OSIVector3 low{1e9f, 1e9f, 1e9f};
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        low.x = std::min(low.x, v->position.x);
        low.y = std::min(low.y, v->position.y);
        low.z = std::min(low.z, v->position.z);
    }
    std::vector<OSIVector3> out;
    for (MeshFace* f = mesh->faces; f; f = f->next)
        for (const MeshCorner& c : f->corner) {
            const OSIVector3& p = c.vertex->position;
            out.push_back({p.x - low.x, p.y - low.y, p.z - low.z});
        }
    return out;
}

// The letter D drawn with its contours closed by "h" alone is extruded into the same solid as
// the one whose contours return to their start before closing.
TEST_F(Import3DTest, EPSContoursClosedWithoutTheirStartGiveTheSameSolid) {
    EmptyDocument();
    OSIFileSpec library;
    ASSERT_EQ(library.SetPath(ProgramPlugInPath("skorvi.so")), 0);
    ASSERT_TRUE(PlugInRecord::InitFromLibrary(library));
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        if (r->fromLibrary) QueryPlugIn(r);
    for (const char* name : {"letter-d.eps", "letter-d-closed.eps"}) {
        std::ifstream in(SourceDir() + "/tests/fixtures/eps/" + name);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << name;
        ClickInTurn({{"Polygon Import", ImportPolygonDialog::kConfirm}});
        ASSERT_EQ(ImportWithPlugIns(File(name, text.str())), 0) << name;
        EXPECT_EQ(ClicksMade(), 1u);
    }
    const std::vector<Object*> roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    const std::vector<OSIVector3> implicit = FaceCorners(roots[0]), closed = FaceCorners(roots[1]);
    ASSERT_EQ(implicit.size(), closed.size());
    ASSERT_GT(implicit.size(), 0u);
    for (size_t i = 0; i < implicit.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(implicit[i].x, closed[i].x, 1e-3);
        EXPECT_NEAR(implicit[i].y, closed[i].y, 1e-3);
        EXPECT_NEAR(implicit[i].z, closed[i].z, 1e-3);
    }
}

TEST_F(Import3DTest, PresetsFollowTheTypedValues) {
    ImportPolygonDialog* d = ImportPolygonDialog::Create();
    ASSERT_NE(d, nullptr);
    auto set = [&](int32_t id, float v) {
        d->BeginDraw();
        d->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        d->EndDraw();
        OSIEvent e;
        e.message = id;
        d->ControlChanged(e);
    };
    auto preset = [&] {
        int32_t v = -1;
        d->GetControl(ImportPolygonDialog::kFlattenPreset)
            ->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    };
    EXPECT_EQ(preset(), 2);
    set(ImportPolygonDialog::kFlattenAngle, 5.0f);
    set(ImportPolygonDialog::kFlattenTolerance, 5.0f);
    EXPECT_EQ(preset(), 1);
    set(ImportPolygonDialog::kFlattenTolerance, 4.0f);
    EXPECT_EQ(preset(), 5);
    // Confirming stores them; a bevel of 0.05 is no bevel.
    set(ImportPolygonDialog::kBevelSize, 0.05f);
    OSIEvent ok;
    ok.message = ImportPolygonDialog::kConfirm;
    d->ControlChanged(ok);
    Drain();
    const ImportPolygonSettings& s = GetImportPolygonSettings();
    EXPECT_EQ(s.bevelSize, 0.0);
    EXPECT_EQ(s.flattenTolerance, 4.0);
    EXPECT_NEAR(s.flattenAngle, 5.0 * 3.14159 / 180.0, 1e-9);
    EXPECT_EQ(s.depth, 50.0);
}

const std::string kSquare = "o 0 0 0\no 1 100 0\no 1 100 100\no 1 0 100\no 1 0 0\n";

// The close box on the first import's dialog keeps the opening values: depth 50, red face,
// yellow bevel and blue sides. A second outline of the same import asks nothing.
TEST_F(Import3DTest, OutlinesAreExtrudedWithTheSettingsInForce) {
    EmptyDocument();
    Load({"node_importer"});
    // One click only: a second dialog would wait for ever (and the test time out).
    ClickInTurn({{"Polygon Import", -1}});
    ASSERT_EQ(
        ImportWithPlugIns(File("art.qvn", "node -1 Art\n" + kSquare + "node -1 More\n" + kSquare)),
        0);
    EXPECT_EQ(ClicksMade(), 1u);
    const std::vector<Object*> roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    for (Object* m : roots) {
        // The sides (blue) span the depth; the bevels (yellow) of 2 stand out on both faces.
        float zlo = 1e9f, zhi = -1e9f, sideLo = 1e9f, sideHi = -1e9f;
        bool red = false, yellow = false;
        for (MeshVertex* v = m->vertices; v; v = v->next) {
            zlo = std::min(zlo, v->position.z);
            zhi = std::max(zhi, v->position.z);
            red = red || (v->colour & 0xFFFFFF) == 0xFF0000;
            yellow = yellow || (v->colour & 0xFFFFFF) == 0xFFFF00;
            if ((v->colour & 0xFFFFFF) == 0x0000FF) {
                sideLo = std::min(sideLo, v->position.z);
                sideHi = std::max(sideHi, v->position.z);
            }
        }
        EXPECT_FLOAT_EQ(sideHi - sideLo, 50.0f);
        EXPECT_FLOAT_EQ(zhi - zlo, 54.0f);
        EXPECT_TRUE(red && yellow);
        EXPECT_GT(ListCount(m->faces), 0);
    }
    // A later import shows the dialog again. Without a bevel no vertex takes the bevel colour.
    ClickInTurn({{"Polygon Import", ImportPolygonDialog::kConfirm}});
    ASSERT_EQ(ImportWithPlugIns(File("art2.qvn", "node -1 Again\n" + kSquare)), 0);
    EXPECT_EQ(ClicksMade(), 1u);
    ASSERT_EQ(Roots().size(), 3u);
    GetImportPolygonSettings().bevelSize = 0.0;
    ClickInTurn({{"Polygon Import", -1}});
    ASSERT_EQ(ImportWithPlugIns(File("art3.qvn", "node -1 Flat\n" + kSquare)), 0);
    bool yellow = false;
    for (MeshVertex* v = Roots().back()->vertices; v; v = v->next)
        yellow = yellow || (v->colour & 0xFFFFFF) == 0xFFFF00;
    EXPECT_FALSE(yellow);
}

// Large imports through the program's EPS and OBJ importers give the meshes their inputs call
// for, counted and measured here from the inputs alone: an EPS path of k straight sides becomes
// 2k outline points (each side's start and middle), extruded into eight rings of them, two caps
// of 2k - 2 triangles and seven bands of two per point, its front cap covering the path's area;
// an OBJ polygon of n corners becomes n - 2 triangles covering its area; each OBJ group is a
// mesh of its own.
TEST_F(Import3DTest, LargeImportsGiveTheMeshesTheirInputsCallFor) {
    EmptyDocument();
    for (const char* name : {"skorvi.so", "wumbric.so"}) {
        OSIFileSpec library;
        ASSERT_EQ(library.SetPath(ProgramPlugInPath(name)), 0);
        ASSERT_TRUE(PlugInRecord::InitFromLibrary(library));
    }
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        if (r->fromLibrary) QueryPlugIn(r);
    using Path = std::vector<std::pair<double, double>>;
    const auto shoelace = [](const Path& p) {
        double s = 0.0;
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& [ax, ay] = p[i];
            const auto& [bx, by] = p[(i + 1) % p.size()];
            s += ax * by - bx * ay;
        }
        return 0.5 * std::fabs(s);
    };
    const auto circle = [](int n, double r) {
        Path p;
        for (int i = 0; i < n; ++i)
            p.push_back({r * std::cos(2.0 * M_PI * i / n), r * std::sin(2.0 * M_PI * i / n)});
        return p;
    };
    struct Row {
        std::string what, file;
        std::vector<Path> paths; // EPS: filled paths; OBJ: one polygon per group
        bool eps;
    };
    std::vector<Row> rows;
    {
        Row r{"200 EPS triangles", "triangles.eps", {}, true};
        for (int i = 0; i < 200; ++i) {
            const double x = 2.0 * (i % 20), y = 2.0 * (i / 20);
            r.paths.push_back({{x, y}, {x + 1, y}, {x + 1, y + 1}});
        }
        rows.push_back(r);
    }
    rows.push_back({"EPS path of 2,000 points", "path.eps", {circle(2000, 100.0)}, true});
    rows.push_back({"OBJ polygon of 3,000 corners", "circle.obj", {circle(3000, 1.0)}, false});
    {
        Row r{"300 OBJ groups", "groups.obj", {}, false};
        for (int g = 0; g < 300; ++g)
            r.paths.push_back({{g % 20, g / 20}, {g % 20 + 1, g / 20}, {g % 20, g / 20 + 1}});
        rows.push_back(r);
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::ostringstream text;
        text.precision(9);
        if (r.eps) text << "%!PS-Adobe-3.0 EPSF-3.0\n";
        int objVertices = 0;
        for (size_t g = 0; g < r.paths.size(); ++g) {
            const Path& p = r.paths[g];
            for (size_t i = 0; i < p.size(); ++i) {
                if (r.eps)
                    text << p[i].first << " " << p[i].second << (i ? " L\n" : " m\n");
                else
                    text << "v " << p[i].first << " " << p[i].second << " 0\n";
            }
            if (r.eps) {
                text << "f\n";
                continue;
            }
            text << "g part" << g << "\nf";
            for (size_t i = 0; i < p.size(); ++i)
                text << " " << objVertices + 1 + int(i);
            text << "\n";
            objVertices += int(p.size());
        }
        if (r.eps) ClickInTurn({{"Polygon Import", ImportPolygonDialog::kConfirm}});
        const size_t before = Roots().size();
        ASSERT_EQ(ImportWithPlugIns(File(r.file, text.str())), 0);
        ASSERT_EQ(Roots().size(), before + 1);
        std::vector<Object*> meshes = {Roots().back()};
        for (Object* c = meshes[0]->GetFirstChild(); c; c = c->GetNextSibling())
            meshes.push_back(c);
        int64_t vertices = 0, faces = 0;
        double area = 0.0, signedArea = 0.0; // of the front cap, or of every face (OBJ)
        for (Object* m : meshes) {
            vertices += ListCount(m->vertices);
            faces += ListCount(m->faces);
            float top = -1e30f;
            for (MeshVertex* v = m->vertices; v; v = v->next)
                top = std::max(top, v->position.z);
            for (MeshFace* f = m->faces; f; f = f->next) {
                const OSIVector3& a = f->corner[0].vertex->position;
                const OSIVector3& b = f->corner[1].vertex->position;
                const OSIVector3& c = f->corner[2].vertex->position;
                if (r.eps && (a.z != top || b.z != top || c.z != top)) continue;
                const double s =
                    0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
                area += std::fabs(s);
                signedArea += s;
            }
        }
        int64_t wantVertices = 0, wantFaces = 0;
        double wantArea = 0.0;
        for (const Path& p : r.paths) {
            const int64_t k = int64_t(p.size());
            wantVertices += r.eps ? 16 * k : k;
            wantFaces += r.eps ? 2 * (2 * k - 2) + 14 * 2 * k : k - 2;
            wantArea += shoelace(p);
        }
        EXPECT_EQ(meshes.size(), r.eps ? 1u : r.paths.size());
        EXPECT_EQ(vertices, wantVertices);
        EXPECT_EQ(faces, wantFaces);
        EXPECT_NEAR(area, wantArea, 1e-4 * wantArea);
        // No triangle folds back over another.
        EXPECT_NEAR(std::fabs(signedArea), area, 1e-6 * area);
    }
}

} // namespace
