// The OBJ exporter, loaded from the program folder's PlugIn/: its answers, the texts it writes
// for small scenes, the library's name and folder, the same bytes in a comma locale, assimp
// reading what it writes, and failures that leave both old files as they were.
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/fixtures/OutsideTools.h"
#include "tests/plugins/obj/ObjFiles.h"

namespace fs = std::filesystem;
using namespace objtest;

namespace {

// Both the OBJ file and its library open with these lines.
const char* const kHead = "#Norvane, Inc. Quelvaris 2.0\n#Wavefront OBJ Exporter\n\n\n";
// The material named by objects without a texture. In the library it stands before the numbered
// texture materials.
const std::string kNone = "newmtl none\nNs 100\nd 1.0\nillum 2\nKa 0.0 0.0 0.0\n"
                          "Kd 1.0 1.0 1.0\nKs 1.0 1.0 1.0\n\n\n";

TestObject Triangle(const std::string& name) {
    TestObject o;
    o.name = name;
    // The values try the number format: 4.00005 must round up to 4.0001 in four decimals, and a z
    // of 0 is written as -0.0000 once its sign is changed.
    o.positions = {{1, 2, 3}, {-0.5f, 0.25f, 0}, {4.00005f, -7, -1.5f}};
    o.normals = {{0, 0, 1}, {0, 1, 0}, {0.6f, 0, -0.8f}};
    o.uv = {{0, 0}, {1, 0.5f}, {0.125f, 1}};
    o.triangles = {{0, 1, 2}};
    return o;
}

// The names in a folder given in the program's text.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SystemPath(folder)))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to be compared with a fixed
    // list. Comparing the whole list also shows a temporary file left behind.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ObjPlugInTest, AnswersAndSelectorsItDoesNotServe) {
    struct Case {
        const char* plugIn;
        int32_t kind;
        int32_t ignored;
    } cases[] = {{"pelvor", kPIKind3DExport, kPISelectorImport3D},
                 {"wumbric", kPIKind3DImport, kPISelectorExport3D}};
    for (const Case& c : cases) {
        PIEntryProc entry = ProgramPlugIn(c.plugIn);
        ASSERT_NE(entry, nullptr) << c.plugIn;
        PITypeParams type{PlugInTestHost::Callback, 0};
        EXPECT_EQ(entry(kPISelectorType, 8, &type), 0);
        EXPECT_EQ(type.kind, c.kind) << c.plugIn;
        PINameParams name{PlugInTestHost::Callback, {}};
        EXPECT_EQ(entry(kPISelectorName, 260, &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), "Wavefront OBJ");
        EXPECT_EQ(entry(kPISelectorFileTypes, 260, &name), 0);
        EXPECT_EQ(std::string(name.text.text, name.text.length), ".OBJ");
        // The marker 77 must survive each call: the plug-in answers 0 for selectors it does not
        // serve, so the result alone would not tell them from served ones.
        PITypeParams untouched{PlugInTestHost::Callback, 77};
        for (const int32_t s : {c.ignored, kPISelectorExport2D, kPISelectorImport2D, 0}) {
            EXPECT_EQ(entry(s, 8, &untouched), 0) << c.plugIn;
            EXPECT_EQ(untouched.kind, 77) << c.plugIn;
        }
    }
}

TEST(ObjExportTest, OneTriangleByteForByteOverLongerOldFiles) {
    TempDir dir;
    // The old files are longer than the new ones, so writing over them without cutting them off
    // would leave a tail of x or y and fail the comparison.
    dir.Write("car.obj", std::vector<uint8_t>(5000, 'x'));
    dir.Write("car.MTL", std::vector<uint8_t>(5000, 'y'));
    PlugInTestHost host;
    host.objects.push_back(Triangle("Body 1"));
    ASSERT_EQ(Export(&host, dir.File("car.obj")), 0);
    // The z of points and normals changes sign and two corners of the face are exchanged to match.
    // Face indices are negative and count back from the newest vertex: with three vertices,
    // corners 0, 2, 1 become 0 - 3, 2 - 3 and 1 - 3, that is -3, -1, -2. Position, texture and
    // normal share one index.
    EXPECT_EQ(
        Text(dir.Read("car.obj")),
        std::string(kHead) +
            "mtllib car.MTL\n\n\n"
            "g Body 1\n\nusemtl none\n\n"
            "v 1.0000 2.0000 -3.0000\nv -0.5000 0.2500 -0.0000\nv 4.0001 -7.0000 1.5000\n\n\n"
            "vn 0.0000 0.0000 -1.0000\nvn 0.0000 1.0000 -0.0000\nvn 0.6000 0.0000 0.8000\n\n\n"
            "vt 0.0000 0.0000\nvt 1.0000 0.5000\nvt 0.1250 1.0000\n\n\n"
            "f -3/-3/-3 -1/-1/-1 -2/-2/-2\n\n\n");
    EXPECT_EQ(Text(dir.Read("car.MTL")), kHead + kNone);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"car.MTL", "car.obj"}));
    EXPECT_EQ(host.Outstanding(), 0u) << "every array went back";
}

TEST(ObjExportTest, TheLibraryIsNamedAfterTheFileNameOnly) {
    struct Case {
        const char* folder;
        const char* file;
        const char* library;
    } cases[] = {{"plain", "car.obj", "car.MTL"},
                 {"a.b", "car.v1.obj", "car.v1.MTL"},
                 {"x.y.z", "noext", "noext.MTL"},
                 {"dots", "car.", "car.MTL"}};
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir.SystemFile(c.folder));
        PlugInTestHost host;
        host.objects.push_back(Triangle("t"));
        host.objects[0].textureSize = 8;
        const std::string path = dir.File(c.folder) + "/" + c.file;
        ASSERT_EQ(Export(&host, path), 0) << path;
        const std::string text = Text(dir.Read(std::string(c.folder) + "/" + c.file));
        // The line ends on both sides belong to the search, so a library name with a folder in
        // front or more text behind does not match.
        EXPECT_NE(text.find(std::string("\nmtllib ") + c.library + "\n"), std::string::npos)
            << path;
        EXPECT_NE(text.find("\nusemtl Texture_0\n"), std::string::npos) << path;
        EXPECT_TRUE(fs::is_regular_file(dir.SystemFile(c.folder) + "/" + c.library)) << path;
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{c.folder}) << "nothing outside";
    }
}

TEST(ObjExportTest, TexturedObjectsGetTheirOwnMaterials) {
    TempDir dir;
    PlugInTestHost host;
    for (const char* name : {"a", "b", "c"})
        host.objects.push_back(Triangle(name));
    // Objects 0, 2 and 3 have textures and object 1 has none. A material takes the object's place
    // in the list, not a count of textures, so the numbers are 0, 2 and 3 with no Texture_1.
    host.objects[0].textureSize = 16;
    host.objects[2].textureSize = 32;
    TestObject empty;
    // With no vertices, each of the four sections for v, vn, vt and f shrinks to the two line ends
    // that close it. Together with the two after usemtl that makes the ten expected below.
    empty.name = "empty";
    empty.textureSize = 4;
    host.objects.push_back(empty);
    ASSERT_EQ(Export(&host, dir.File("s.obj")), 0);
    auto block = [](int k) {
        const std::string m = "Texture_" + std::to_string(k);
        return "newmtl " + m +
               "\nNs 100\nd 1.0\nillum 2\nKa 0.0 0.0 0.0\nKd 1.0 1.0 1.0\nKs 1.0 1.0 1.0\n"
               "map_Kd " +
               m + ".png\n\n\n";
    };
    EXPECT_EQ(Text(dir.Read("s.MTL")), kHead + kNone + block(0) + block(2) + block(3));
    const std::string text = Text(dir.Read("s.obj"));
    for (const char* use : {"g a\n\nusemtl Texture_0\n\nv ", "g b\n\nusemtl none\n\nv ",
                            "g c\n\nusemtl Texture_2\n\nv "})
        EXPECT_NE(text.find(use), std::string::npos) << use;
    // An object without vertices keeps its four sections, empty; every object has its vt lines.
    EXPECT_EQ(text.substr(text.find("g empty")), "g empty\n\nusemtl Texture_3\n\n\n\n\n\n\n\n\n\n");
    // Three objects with three vertices each give nine lines. The untextured "b" is among them,
    // and the empty object adds none.
    size_t vt = 0;
    for (size_t at = text.find("\nvt "); at != std::string::npos; at = text.find("\nvt ", at + 1))
        ++vt;
    EXPECT_EQ(vt, 9u);
}

TEST(ObjExportTest, TheSameBytesInACommaLocale) {
    TempDir dir;
    PlugInTestHost host;
    host.objects.push_back(Triangle("t"));
    host.objects[0].textureSize = 8;
    ASSERT_EQ(Export(&host, dir.File("c.obj")), 0);
    // setlocale acts on the whole process, so number formatting through the C library writes a
    // decimal comma from here on.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the German locale is missing (package locales-all)";
    char printed[16];
    // Printed while the locale is set, as proof that it really changes the C library's output.
    // Without this the comparison could pass with nothing tested.
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    const std::string comma = printed;
    ASSERT_EQ(Export(&host, dir.File("d.obj")), 0);
    // Put back before the comparisons, because later tests in this process share the locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(comma, "0,5") << "the locale was in force";
    std::string c = Text(dir.Read("c.obj")), d = Text(dir.Read("d.obj"));
    // The name of the library is the one place where the two OBJ files may differ, so it is made
    // equal before they are compared.
    d.replace(d.find("mtllib d"), 8, "mtllib c");
    EXPECT_EQ(d, c);
    EXPECT_EQ(dir.Read("d.MTL"), dir.Read("c.MTL"));
}

TEST(ObjExportTest, AssimpReadsEveryFileWithItsFacesAndMeshes) {
    TempDir dir;
    struct Scene {
        const char* name;
        std::vector<int> triangles; // per object
        std::vector<int> textured;
    } scenes[] = {{"one", {1}, {}}, {"three", {1, 7, 40}, {1}}, {"tex", {2, 3}, {0, 1}}};
    for (const Scene& s : scenes) {
        PlugInTestHost host;
        int faces = 0;
        for (size_t k = 0; k < s.triangles.size(); ++k) {
            TestObject o;
            o.name = "Object " + std::to_string(k);
            const int n = s.triangles[k];
            // A strip of n + 2 points gives n triangles. y switches between 0 and 1, so no three
            // neighbouring points lie on a line and no triangle is without area.
            for (int i = 0; i < n + 2; ++i)
                o.positions.push_back({float(i), float(i % 2), float(k)});
            for (int i = 0; i < n; ++i)
                o.triangles.push_back({i, i + 1, i + 2});
            faces += n;
            host.objects.push_back(o);
        }
        // The entries are places in the object list, so {1} gives a texture to the second object
        // only. Mixing materials must not change the number of meshes, which stays one per object.
        for (const int t : s.textured)
            host.objects[size_t(t)].textureSize = 8;
        const std::string path = dir.File(std::string(s.name) + ".obj");
        ASSERT_EQ(Export(&host, path), 0);
        const AssimpInfo info = AssimpInfoOf(path);
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_EQ(info.faces, faces) << s.name << "\n" << info.output;
        EXPECT_EQ(info.meshes, int(s.triangles.size())) << s.name << "\n" << info.output;
    }
}

// A scene whose OBJ file stays small while its library grows past 64 KB: many textured
// objects without vertices.
void LibraryHeavyScene(PlugInTestHost* host) {
    for (int k = 0; k < 1000; ++k) {
        TestObject o;
        o.name = "o";
        o.textureSize = 4;
        host->objects.push_back(o);
    }
}

// The two old files differ in length and in byte, so a file replaced, cut short or exchanged with
// the other is noticed.
const std::vector<uint8_t> kOldObj(300, 'O');
const std::vector<uint8_t> kOldMtl(200, 'M');

// The child of the library test: an export under a file-size limit that the parent set.
TEST(ObjFailedExportTest, DISABLED_ExportUnderAFileSizeLimit) {
    const char* target = std::getenv("QV_OBJ_TARGET");
    ASSERT_NE(target, nullptr);
    // By default, writing past the limit sends SIGXFSZ, which ends the process. With the signal
    // ignored the write fails with an error instead, and the exporter gets to handle it.
    std::signal(SIGXFSZ, SIG_IGN);
    PlugInTestHost host;
    LibraryHeavyScene(&host);
    EXPECT_EQ(Export(&host, target), 1);
}

TEST(ObjFailedExportTest, AFailureWritingTheLibraryKeepsBothOldFiles) {
    TempDir dir;
    {
        PlugInTestHost host;
        LibraryHeavyScene(&host);
        ASSERT_EQ(Export(&host, dir.File("probe.obj")), 0);
        // These bounds lie on either side of the 80000-byte limit used below: an OBJ file under
        // 70000 bytes fits, a library over 100000 does not. So the failure comes in the library,
        // with the OBJ text already within its limit.
        ASSERT_LT(dir.Read("probe.obj").size(), 70000u);
        ASSERT_GT(dir.Read("probe.MTL").size(), 100000u) << "the library is the larger file";
        // The trial files must go, since the folder is later expected to hold the two old files
        // and nothing else.
        fs::remove(dir.SystemFile("probe.obj"));
        fs::remove(dir.SystemFile("probe.MTL"));
    }
    dir.Write("car.obj", kOldObj);
    dir.Write("car.MTL", kOldMtl);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    int status = -1;
    // The limit is set through prlimit on the child, so this process can still write without it.
    // The child is this same program, told to run the disabled test alone.
    RunProgram({"env", "QV_OBJ_TARGET=" + dir.File("car.obj"), "prlimit", "--fsize=80000", self,
                "--gtest_also_run_disabled_tests", "--gtest_filter=ObjFailedExportTest.DISABLED_*"},
               &status, ErrorOutput::kDropped);
    // The child passes when its export returns 1, so an exit status of 0 here means that the
    // export failed as intended. The starting value of -1 keeps an unset status from passing.
    EXPECT_EQ(status, 0) << "the export did not fail under the limit";
    EXPECT_EQ(dir.Read("car.obj"), kOldObj);
    EXPECT_EQ(dir.Read("car.MTL"), kOldMtl);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"car.MTL", "car.obj"}));
}

TEST(ObjFailedExportTest, AHostFailureAnywhereKeepsBothOldFiles) {
    TempDir dir;
    dir.Write("car.obj", kOldObj);
    dir.Write("car.MTL", kOldMtl);
    PlugInTestHost host;
    host.objects.push_back(Triangle("a"));
    host.objects.push_back(Triangle("b"));
    host.objects[1].textureSize = 8;
    // Two objects with four arrays each make eight requests, and each round refuses a different
    // one. Rounds 5 to 8 fail in the second object, after the first object's arrays have been
    // handed over.
    for (int n = 1; n <= 8; ++n) {
        // The count starts again for each export, otherwise the requests of earlier rounds would
        // shift the one that fails.
        host.elementRequests = 0;
        host.failElementAt = n;
        EXPECT_EQ(Export(&host, dir.File("car.obj")), 1) << "array " << n;
        EXPECT_EQ(dir.Read("car.obj"), kOldObj) << "array " << n;
        EXPECT_EQ(dir.Read("car.MTL"), kOldMtl) << "array " << n;
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"car.MTL", "car.obj"}));
        // Arrays received before the failure must still be given back: in round 6, five were
        // handed out before the sixth was refused.
        EXPECT_EQ(host.Outstanding(), 0u) << "array " << n;
    }
    // This is the count of the last round, which went as far as the eighth request. If the
    // exporter comes to ask for more arrays, the loop's bound must grow with it.
    EXPECT_EQ(host.elementRequests, 8) << "four arrays per object";
}

} // namespace
