// Imports that bring no geometry add no empty object and say so, as every importer that finds
// nothing does; beside good objects an empty group is dropped and the good ones come in.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scene/document/Undo.h"
#include "tests/io/CMFBytes.h"
#include "tests/io/FailedFileFixture.h"

namespace {

// An object and its children as "Name" or "Name{Child,Child}".
std::string Tree(Object* o) {
    std::string out = o->name.Std();
    if (!o->GetFirstChild()) return out;
    out += "{";
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        out += (c == o->GetFirstChild() ? "" : ",") + Tree(c);
    return out + "}";
}

const std::string kCorners = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Every vertex of the object and of its children stands in the world at one of the corners:
// an object that takes an empty group's place keeps where it was.
void ExpectAtTheCorners(Object* o) {
    SCOPED_TRACE(o->name.Std());
    for (const MeshVertex* v = o->vertices; v; v = v->next) {
        const OSIVector3 at = MatrixTransformPoint(o->GetWorldMatrix(), v->position);
        const bool corner =
            std::fabs(at.z) < 1e-6f && ((std::fabs(at.x) < 1e-6f && std::fabs(at.y) < 1e-6f) ||
                                        (std::fabs(at.x - 1) < 1e-6f && std::fabs(at.y) < 1e-6f) ||
                                        (std::fabs(at.x) < 1e-6f && std::fabs(at.y - 1) < 1e-6f));
        EXPECT_TRUE(corner) << at.x << " " << at.y << " " << at.z;
    }
    for (Object* c = o->GetFirstChild(); c; c = c->GetNextSibling())
        ExpectAtTheCorners(c);
}

TEST_F(FailedFileTest, AnImportOfNoGeometryAddsNothingAndSaysSo) {
    NewDocumentAt("scene.cmf");
    const auto nothing = [](const std::string& name) {
        return "Nothing was imported: " + name +
               " holds no objects or outlines that the importer reads.";
    };
    const std::vector<uint8_t> header = cmftest::DocumentHeader();
    const struct {
        std::string name;
        std::string text;
        std::vector<std::string> added; // the new roots with their children
    } rows[] = {
        {"group-only.OBJ", "g Body\n", {}},
        {"one-corner.OBJ", kCorners + "g Body\nf 1\n", {}},
        {"two-corners.OBJ", kCorners + "g Body\nf 1 2\nf 2 3\n", {}},
        {"short-faces-in-groups.OBJ", kCorners + "f 1 2\ng A\nf 3\ng B\n", {}},
        {"header-only.CMF", std::string(header.begin(), header.end()), {}},
        // The first group is the root and every later one its child.
        {"good-then-empty.OBJ", kCorners + "g Good\nf 1 2 3\ng Empty\n", {"Good"}},
        {"empty-then-good.OBJ", kCorners + "g Empty\ng Good\nf 1 2 3\n", {"Good"}},
        {"empty-between.OBJ",
         kCorners + "g First\nf 1 2 3\ng Middle\nf 1 2\ng Last\nf 3 2 1\n",
         {"First{Last}"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        dir.Write(r.name, std::vector<uint8_t>(r.text.begin(), r.text.end()));
        // An earlier failure on the line: a success clears it, a refusal puts its own.
        ReportError(19248);
        const int beeps = HostBeepCount();
        const UndoRing ring = UndoGetRing();
        const std::vector<Object*> before = RootObjects();
        Import(dir.File(r.name));
        std::vector<std::string> added;
        for (Object* o : RootObjects())
            if (std::find(before.begin(), before.end(), o) == before.end()) {
                added.push_back(Tree(o));
                ExpectAtTheCorners(o);
            }
        EXPECT_EQ(added, r.added);
        const UndoRing after = UndoGetRing();
        const bool sameRing = after.current == ring.current && after.newest == ring.newest &&
                              after.count == ring.count;
        if (r.added.empty()) {
            EXPECT_EQ(Message(), nothing(r.name));
            EXPECT_EQ(HostBeepCount(), beeps + 1);
            EXPECT_TRUE(sameRing);
        } else {
            EXPECT_EQ(Message(), "");
            EXPECT_EQ(HostBeepCount(), beeps);
            EXPECT_FALSE(sameRing) << "one undo step for the objects added";
        }
    }
}

} // namespace
