// Imports at the edges of what an importer can bring: a plug-in that succeeds without a single
// object found nothing (and the next importer of the name is still asked), and positions near
// the float range's ends, which centring and placing must keep finite or refuse.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/desk/ErrorReport.h"
#include "io/import/Import3D.h"
#include "tests/io/Import3DFixture.h"

namespace {

using ImportLimitsTest = Import3DTest;

const std::string kTriangle =
    "node -1 Tri\nv 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nw 3 0 1 2\n";

TEST_F(ImportLimitsTest, ASuccessWithoutAnObjectIsRefusedAndTheNextImporterAsked) {
    EmptyDocument();
    // The empty importer is asked first and answers success with nothing.
    Load({"node_empty", "node_importer"});
    ASSERT_EQ(ImportWithPlugIns(File("tri.qvn", kTriangle)), 0);
    ASSERT_EQ(Roots().size(), 1u);
    EXPECT_EQ(Roots()[0]->name.Std(), "Tri");
    // A file neither makes a node of: nothing found, nothing added, no undo step.
    for (const char* text : {"", "# no node\nv 0 0 0 0 0 0\n"}) {
        SCOPED_TRACE(text);
        const UndoRing ring = UndoGetRing();
        EXPECT_EQ(ImportWithPlugIns(File("none.qvn", text)), kPIErrContentRefused);
        EXPECT_EQ(Roots().size(), 1u);
        EXPECT_TRUE(SameRing(UndoGetRing(), ring));
    }
}

// An importer's array past the one mesh limit is refused before memory is asked for, and said
// as more than a document can store, not as damage: nothing added, no undo step.
TEST_F(ImportLimitsTest, MoreThanADocumentHoldsIsRefusedAndSaidAsSuch) {
    EmptyDocument();
    Load({"node_importer"});
    const int64_t vertices = kMeshRecordMaxBytes / (kMeshRecordVertexBytes + kMeshRecordKeyVertexBytes) + 1;
    ASSERT_FALSE(MeshCountsFit(vertices, 0));
    const struct {
        const char* what;
        std::string line;
    } rows[] = {
        {"vertices", "add v " + std::to_string(vertices) + "\n"},
        {"outline points", "add o " + std::to_string(vertices) + "\n"},
        {"polygon words past what MALC carries", "add w 536870912\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const UndoRing ring = UndoGetRing();
        desk->SetMessage(OSIString());
        const OSIFileSpec file = File("big.qvn", kTriangle + r.line);
        const OSIErr err = ImportWithPlugIns(file);
        EXPECT_EQ(err, kPIErrTooLarge);
        ReportFileError(FileAction::kImport, err, file);
        EXPECT_EQ(desk->GetMessage().Std(),
                  "big.qvn could not be imported: it holds more than a document can store.");
        EXPECT_TRUE(Roots().empty());
        EXPECT_TRUE(SameRing(UndoGetRing(), ring));
    }
}

// Every position and placement of the objects from `o` along its siblings and of all their
// children is a finite number.
void ExpectFinite(Object* o) {
    for (; o; o = o->GetNextSibling()) {
        SCOPED_TRACE(o->name.Std());
        const OSIMatrix local = o->GetLocalMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(local[i])) << i;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y) &&
                        std::isfinite(v->position.z));
        ExpectFinite(o->GetFirstChild());
    }
}

// The object of that name among `o`, its siblings and all their children; null when none is.
Object* Named(Object* o, const std::string& name) {
    for (; o; o = o->GetNextSibling()) {
        if (o->name.Std() == name) return o;
        if (Object* inside = Named(o->GetFirstChild(), name)) return inside;
    }
    return nullptr;
}

// The vertex stands in the world within a millionth of the point's size of it.
void ExpectInWorldAt(Object* o, const MeshVertex* v, const OSIVector3& want) {
    const OSIVector3 at = MatrixTransformPoint(o->GetWorldMatrix(), v->position);
    EXPECT_NEAR(at.x, want.x, 1e-6 * std::fabs(want.x));
    EXPECT_NEAR(at.y, want.y, 1e-6 * std::fabs(want.y));
    EXPECT_NEAR(at.z, want.z, 1e-6 * std::fabs(want.z));
}

// Node trees near the float range's ends. A box whose bounds sum past the floats is centred
// all the same; a child whose placement against its parent goes beyond them refuses the
// import, and one well inside them does not.
TEST_F(ImportLimitsTest, CentresAndPlacementsNearTheFloatLimitsStayFiniteOrAreRefused) {
    EmptyDocument();
    Load({"node_importer"});
    // The corners of a triangle at p: p, p + (d, 0, 0), p + (0, d, 0); u numbers them.
    const auto corners = [](const OSIVector3& p, float d) {
        return std::vector<OSIVector3>{p, {p.x + d, p.y, p.z}, {p.x, p.y + d, p.z}};
    };
    const auto node = [&](const char* name, int parent, const OSIVector3& p, float d) {
        std::string text = "node " + std::to_string(parent) + " " + name + "\n";
        int u = 0;
        for (const OSIVector3& c : corners(p, d)) {
            char line[128];
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g %d 0 0\n", c.x, c.y, c.z, u++);
            text += line;
        }
        return text + "w 3 0 1 2\n";
    };
    constexpr float kFar = -3.4e38f, kStep = 1e37f;
    const OSIVector3 far{kFar, kFar, kFar}, quarter{-1e38f, -1e38f, -1e38f},
        near{-0.9e38f, -1e38f, -1e38f}, other{-kFar - kStep, -kFar - kStep, -kFar - kStep};
    const struct {
        const char* what;
        std::string text;
        OSIErr status;
        std::vector<std::pair<const char*, OSIVector3>> placed; // each object's first corner
    } rows[] = {
        {"a box whose bounds sum past the floats", node("Far", -1, far, kStep), kOSINoErr,
         {{"Far", far}}},
        {"a child near a parent a quarter of the range out",
         node("Quarter", -1, quarter, kStep) + node("Near", 0, near, kStep), kOSINoErr,
         {{"Quarter", quarter}, {"Near", near}}},
        {"a child at the other end of the floats",
         node("Far", -1, far, kStep) + node("Other", 0, other, kStep), kOSIErrOpen, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const size_t before = Roots().size();
        const UndoRing ring = UndoGetRing();
        ASSERT_EQ(ImportWithPlugIns(File("far.qvn", r.text)), r.status);
        if (r.status != kOSINoErr) {
            EXPECT_EQ(Roots().size(), before);
            EXPECT_TRUE(SameRing(UndoGetRing(), ring));
            continue;
        }
        ASSERT_EQ(Roots().size(), before + 1);
        Object* root = Roots().back();
        ExpectFinite(root);
        for (const auto& [name, first] : r.placed) {
            SCOPED_TRACE(name);
            Object* o = Named(root, name);
            ASSERT_NE(o, nullptr);
            for (const MeshVertex* v = o->vertices; v; v = v->next)
                ExpectInWorldAt(o, v, corners(first, kStep)[size_t(v->u)]);
        }
    }
}

} // namespace
