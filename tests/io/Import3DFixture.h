// The 3D import on the real start-up chain with the test's node importer libraries loaded
// beside the program's plug-ins: node tables written as text files, an empty document to
// import into, the new meshes and their counts.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/Mesh.h"
#include "io/import/ImportOutlines.h"
#include "io/plugins/PlugInHost.h"
#include "scene/document/Undo.h"
#include "tests/fixtures/ListCount.h"
#include "tests/io/PlugInDocumentFixture.h"

std::string TestPlugIn(const std::string& name); // PlugInRegistryTest.cpp

class Import3DTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        if (HasFatalFailure()) return;
        SetAppFileServices(&real);
        GetImportPolygonSettings() = DefaultImportPolygonSettings();
    }
    void Load(std::initializer_list<const char*> plugIns) {
        std::vector<std::string> paths;
        for (const char* name : plugIns)
            paths.push_back(TestPlugIn(name));
        LoadPlugInLibraries(paths);
    }
    OSIFileSpec File(const std::string& name, const std::string& text) {
        std::ofstream(dir.SystemFile(name)) << text;
        OSIFileSpec f;
        EXPECT_EQ(f.SetPath(dir.File(name)), 0);
        return f;
    }
    // A new document without the meshes it starts with, in the Composer workspace (which takes
    // back new objects on undo).
    void EmptyDocument() {
        NewDocumentAt("scene.cmf");
        for (Object* o : Roots())
            delete o;
        ASSERT_TRUE(Roots().empty());
        WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kComposer));
        Drain();
    }
    static std::vector<Object*> Roots() {
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (o->GetType() == "MESH"_4cc) out.push_back(o);
        return out;
    }
    static bool SameRing(const UndoRing& a, const UndoRing& b) {
        return a.current == b.current && a.newest == b.newest && a.count == b.count;
    }

    ProgramFileServices real;
};
