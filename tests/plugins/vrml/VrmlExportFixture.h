// The VRML exporters' tests: an export of the test host's list through a plug-in of the
// program folder, and what tovrmlx3d (the converter of the view3dscene package) makes of the
// file: its exit status, its complaints and the nodes, points and indices of its output.
#pragma once
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

// What tovrmlx3d wrote for a file.
struct Converted {
    int status = -1;
    std::string errors; // its standard error
    std::string text;   // its output
    int Count(const std::string& pattern) const {
        const std::regex re(pattern);
        return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                                 std::sregex_iterator()));
    }
    // The numbers in every list `<field> [ ... ]`, or of a single value `<field> x y z`.
    int Numbers(const std::string& field) const {
        const std::regex list(field + R"(\s*(?:\[([^\]]*)\]|([-0-9.e \t]+)))");
        const std::regex number(R"(-?\d+(\.\d+)?(e-?\d+)?)");
        int n = 0;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), list);
             m != std::sregex_iterator(); ++m) {
            const std::string inside = (*m)[1].matched ? (*m)[1] : (*m)[2];
            n += int(std::distance(std::sregex_iterator(inside.begin(), inside.end(), number),
                                   std::sregex_iterator()));
        }
        return n;
    }
    int Points() const { return Numbers(R"(\bCoordinate3?\s*\{\s*point)") / 3; }
    int Indices() const { return Numbers(R"(\bcoordIndex)"); }
    int Lights() const { return Count(R"(\b(Directional|Point|Spot)Light\s*\{)"); }
};

inline Converted Tovrmlx3d(const std::string& path) {
    Converted c;
    ProgramRun run = RunProgramApart({"tovrmlx3d", SystemPath(path)});
    c.text = std::move(run.output);
    c.errors = std::move(run.errors);
    c.status = run.status;
    return c;
}

// Exports the host's list with `plugin` to out.wrl in a fresh folder.
class VrmlExportTest : public ::testing::Test {
protected:
    explicit VrmlExportTest(const char* plugin) : plugin_(plugin) {}
    int32_t Export() {
        file_ = PlugInFile(dir_.File("out.wrl"));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, host_.First()};
        return ProgramPlugIn(plugin_)(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    std::string Written() const {
        const std::vector<uint8_t> bytes = dir_.Read("out.wrl");
        return std::string(bytes.begin(), bytes.end());
    }
    // The file read back by tovrmlx3d, which must take it silently.
    Converted Check() const {
        EXPECT_TRUE(HaveProgram("tovrmlx3d")) << "tovrmlx3d (package view3dscene) is missing";
        Converted c = Tovrmlx3d(dir_.File("out.wrl"));
        EXPECT_EQ(c.status, 0) << c.errors;
        EXPECT_EQ(c.errors, "");
        return c;
    }
    // tovrmlx3d's output names the scene's lights, shapes (VRML 2: the objects with vertices
    // and triangles; VRML 1: a separator per object), points and face indices.
    void ExpectConverted(bool v2) const {
        int lights = 0, shapes = 0, points = 0, indices = 0;
        for (const TestObject& o : host_.objects) {
            lights += int(o.lights.size());
            if (v2 && (o.positions.empty() || o.triangles.empty())) continue;
            ++shapes;
            points += int(o.positions.size());
            indices += 4 * int(o.triangles.size());
        }
        const Converted c = Check();
        EXPECT_EQ(c.Lights(), lights);
        EXPECT_EQ(c.Count(v2 ? R"(\bShape\s*\{)" : R"(\bSeparator\s*\{)"), shapes);
        EXPECT_EQ(c.Points(), points);
        EXPECT_EQ(c.Indices(), indices);
    }
    TestObject& Add(const std::string& name, std::vector<PIVector3f> positions,
                    std::vector<std::array<int32_t, 3>> triangles = {}) {
        TestObject o;
        o.name = name;
        o.positions = std::move(positions);
        o.triangles = std::move(triangles);
        host_.objects.push_back(o);
        return host_.objects.back();
    }
    TestObject& AddLight(int32_t type, PIVector3f position, PIVector3f aim, float inner = 0,
                         float outer = 0) {
        TestObject& o = Add("Light", {});
        o.lights.push_back(PILight{type, {1.0f, 0.5f, 0.25f}, position, aim, inner, outer});
        return o;
    }
    const char* plugin_;
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};
