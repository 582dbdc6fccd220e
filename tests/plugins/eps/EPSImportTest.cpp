// The EPS importer skorvi, loaded from the program folder's PlugIn/: where the PostScript
// starts, what the node's outline holds, and the files it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "plugins/eps/EPSImport.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class EPSImportTest : public ::testing::Test {
protected:
    int32_t Import(const std::string& text) { return Import(ToBytes(text)); }
    int32_t Import(const Bytes& bytes) {
        dir_.Write("in.eps", bytes);
        return ImportPath(dir_.File("in.eps"));
    }
    int32_t ImportPath(const std::string& path) {
        host_.MakeCurrent();
        host_.FreeNodes();
        file_ = PlugInFile(path);
        PIImport3DParams block{PlugInTestHost::Callback, &file_};
        return ProgramPlugIn("skorvi")(kPISelectorImport3D, int32_t(sizeof block), &block);
    }
    // The one node's outline as "type x y" items.
    std::vector<std::string> Outline() {
        std::vector<std::string> out;
        const std::vector<PIObject*> nodes = host_.Nodes();
        EXPECT_EQ(nodes.size(), 1u);
        if (nodes.size() != 1) return out;
        for (int32_t i = 0; i < nodes[0]->outlineCount; ++i) {
            const PIPVertex& v = nodes[0]->outline[i];
            char item[64];
            std::snprintf(item, sizeof item, "%d %g %g", v.type, double(v.x), double(v.y));
            out.push_back(item);
        }
        return out;
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

const std::string kSquare = "%!PS-Adobe-3.0 EPSF-3.0\n0 0 m 10 0 l 10 10 l 0 10 l h f\n";

TEST_F(EPSImportTest, ASquareComesOutCentred) {
    ASSERT_EQ(Import(kSquare), 0);
    EXPECT_EQ(Outline(), (std::vector<std::string>{"0 -5 -5", "1 5 -5", "1 5 5", "1 -5 5"}));
    const PIPVertex& v = host_.Nodes()[0]->outline[0];
    EXPECT_EQ(v.colour, 0xFF00FFFFu); // the preset the node's array came with
    host_.FreeNodes();
    EXPECT_EQ(host_.Outstanding(), 0u);
}

// A path of 300,000 points in rows of 1,000 (each step back to a row's start crosses the row
// before) and a second path after it: every point in order, centred on the mean of them all.
TEST_F(EPSImportTest, APathOfManyPointsComesOutWhole) {
    constexpr int kPoints = 300000;
    std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n0 g\n0 0 m\n";
    for (int k = 0; k < kPoints; ++k)
        text += std::to_string(k % 1000) + " " + std::to_string(k / 1000) + " L\n";
    text += "f\n5 5 m 7 5 L 7 8 L f\n";
    ASSERT_EQ(Import(text), 0);
    const std::vector<PIObject*> nodes = host_.Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0]->outlineCount, kPoints + 4);
    std::vector<PIPVertex> expected;
    expected.push_back({0, 0, 0, {}, 0});
    for (int k = 0; k < kPoints; ++k)
        expected.push_back({1, float(k % 1000), float(k / 1000), {}, 0});
    expected.insert(expected.end(), {{0, 5, 5, {}, 0}, {1, 7, 5, {}, 0}, {1, 7, 8, {}, 0}});
    double sx = 0, sy = 0;
    for (const PIPVertex& v : expected)
        sx += v.x, sy += v.y;
    const double mx = sx / double(expected.size()), my = sy / double(expected.size());
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const PIPVertex& v = nodes[0]->outline[i];
        if (v.type != expected[i].type || v.x != float(expected[i].x - mx) ||
            v.y != float(expected[i].y - my)) {
            if (++wrong <= 3)
                ADD_FAILURE() << "point " << i << ": " << v.type << " " << v.x << " " << v.y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(EPSImportTest, CompoundPathsStrokesAndCurvesFollowEachOther) {
    const std::string text = "%!PS\n*u 0 0 m 30 0 l 30 30 l f 10 10 m 20 10 l 20 20 l f *U\n"
                             "0 40 m 30 40 l S\n0 0 m 10 20 20 20 v F\n";
    ASSERT_EQ(Import(text), 0);
    const std::vector<std::string> outline = Outline();
    ASSERT_EQ(outline.size(), 12u);
    // Types in painting order: two subpaths, the stroked line, the curve.
    std::string types;
    for (const std::string& item : outline)
        types += item[0];
    EXPECT_EQ(types, "011011010222");
    // The mean of all twelve points is the origin.
    double sx = 0, sy = 0;
    for (const PIPVertex* v = host_.Nodes()[0]->outline; v != host_.Nodes()[0]->outline + 12; ++v) {
        sx += v->x;
        sy += v->y;
    }
    EXPECT_NEAR(sx, 0, 1e-3);
    EXPECT_NEAR(sy, 0, 1e-3);
}

TEST_F(EPSImportTest, DecorationsChangeNothing) {
    ASSERT_EQ(Import(kSquare), 0);
    const std::vector<std::string> plain = Outline();
    ASSERT_EQ(Import("%!PS\n%%BeginProlog\n/m {moveto} def\n%%EndProlog\n0.5 g 3 w [2 1] 0 d "
                     "u 1 0 0 1 (Spot) 0.5 0 Xx To (text) Tx TO\n0 0 m 10 0 l 10 10 l 0 10 l h "
                     "f U\n%%Trailer\n0 0 m 99 0 l 99 99 l f\n"),
              0);
    EXPECT_EQ(Outline(), plain);
}

TEST_F(EPSImportTest, AnErrorKeepsThePathsBeforeIt) {
    ASSERT_EQ(Import(kSquare + "foo 0 0 m 50 0 l 50 50 l f\n"), 0);
    EXPECT_EQ(Outline().size(), 4u);
}

TEST_F(EPSImportTest, WhereThePostScriptStarts) {
    struct Case {
        size_t offset; // of "%!PS"
        size_t after;  // bytes after the signature's four
        int32_t result;
    } cases[] = {
        {0, kSquare.size() - 4, 0},
        {2047, kSquare.size() - 4, 0},
        {2048, kSquare.size() - 4, 1},
        {10, 0, 1}, // only in the last four bytes
    };
    for (const Case& c : cases) {
        std::string text(c.offset, '\x01');
        text += kSquare.substr(0, 4 + c.after);
        EXPECT_EQ(Import(text), c.result) << c.offset;
        EXPECT_EQ(host_.Nodes().size(), c.result == 0 ? 1u : 0u) << c.offset;
    }
    const uint8_t none[] = "no signature here at all";
    EXPECT_EQ(eps::FindEPSStart(none, int32_t(sizeof none)), nullptr);
    const uint8_t five[] = "%!PS ";
    EXPECT_EQ(eps::FindEPSStart(five, 5), five);
    EXPECT_EQ(eps::FindEPSStart(five, 4), nullptr);
}

TEST_F(EPSImportTest, ADosEpsFileImportsUpToItsPreview) {
    // The binary header (its offsets are not read), the PostScript, a preview of bytes that
    // end the run with an error.
    Bytes file = {0xC5, 0xD0, 0xD3, 0xC6};
    file.resize(30, 0);
    const Bytes ps = ToBytes(kSquare);
    file.insert(file.end(), ps.begin(), ps.end());
    for (int i = 0; i < 200; ++i)
        file.push_back(uint8_t(i * 37 + 11));
    ASSERT_EQ(Import(file), 0);
    EXPECT_EQ(Outline(), (std::vector<std::string>{"0 -5 -5", "1 5 -5", "1 5 5", "1 -5 5"}));
}

// A drawing of no point is refused as one with nothing the importer reads; a file with nothing
// after its header, or that does not open, is refused as any failure is.
TEST_F(EPSImportTest, DrawingsWithoutPointsAreRefused) {
    const struct {
        std::string text;
        int32_t result;
    } cases[] = {
        {"%!PS\n0 1 1 1 1 0 0 0 0 0 Lb 0 0 m 10 0 l 10 10 l f LB\n", kPIErrContentRefused},
        {"%!PS\n0 0 m 10 0 l f 5 5 m S 0 0 m 1 1 l 2 2 l\n", kPIErrContentRefused},
        {"%!PS\n%%BeginSetup\n0 0 m 10 0 l 10 10 l f\n", kPIErrContentRefused},
        {"%!PS\n\n", kPIErrContentRefused},
        {"%!PS", 1},
    };
    for (const auto& [text, result] : cases) {
        EXPECT_EQ(Import(text), result) << text;
        EXPECT_TRUE(host_.Nodes().empty()) << text;
        EXPECT_EQ(host_.Outstanding(), 0u) << text;
    }
    EXPECT_EQ(ImportPath(dir_.File("missing.eps")), 1);
}

TEST_F(EPSImportTest, AHostWithoutMemoryFailsTheImport) {
    // The file buffer fails the import; the outline array says memory ran out.
    const struct {
        int at;
        int32_t status;
    } cases[] = {{1, 1}, {2, kPIErrMemory}};
    for (const auto& [at, status] : cases) {
        host_.MakeCurrent();
        host_.FreeNodes();
        host_.allocRequests = 0;
        host_.failAllocAt = at;
        dir_.Write("in.eps", ToBytes(kSquare));
        file_ = PlugInFile(dir_.File("in.eps"));
        PIImport3DParams block{PlugInTestHost::Callback, &file_};
        EXPECT_EQ(ProgramPlugIn("skorvi")(kPISelectorImport3D, int32_t(sizeof block), &block),
                  status)
            << at;
        host_.FreeNodes();
        EXPECT_EQ(host_.Outstanding(), 0u) << at;
    }
}

// The whole file was read into a buffer of its length, whatever the length.
TEST_F(EPSImportTest, AFileAboveTheLimitIsRefusedBeforeAnyBuffer) {
    const std::string path = dir_.File("huge.eps");
    dir_.Write("huge.eps", ToBytes(kSquare));
    // Sparse: no disk is used for the zeros.
    std::filesystem::resize_file(SystemPath(path), uintmax_t(eps::kEPSMaxFileBytes) + 1);
    ASSERT_TRUE(PeakHeap::Available());
    host_.allocRequests = 0;
    PeakHeap peak;
    EXPECT_EQ(ImportPath(path), 1);
    EXPECT_LT(peak.PeakBytes(), 1 << 20);
    EXPECT_EQ(host_.allocRequests, 0);
    EXPECT_TRUE(host_.Nodes().empty());
}

TEST(EPSCallbacksTest, PointsPastTheRoomAreCountedNotWritten) {
    eps::EPSCallbacks client;
    const eps::PSPoint points[] = {{eps::PSPoint::kMove, 1, 2},
                                   {eps::PSPoint::kLine, 3, 4},
                                   {eps::PSPoint::PSPointType(7), 9, 9},
                                   {eps::PSPoint::kCurve, 5, 6}};
    client.fill(4, points, 1);
    EXPECT_EQ(client.NrOfPoints(), 3); // the unknown type is passed over
    PIPVertex out[3] = {};
    out[2].x = 42;
    client.SetPoints(out, 2);
    client.stroke(4, points, 0);
    EXPECT_EQ(client.NrOfPoints(), 3);
    EXPECT_EQ(out[0].type, 0);
    EXPECT_EQ(out[1].x, 3);
    EXPECT_EQ(out[2].x, 42);
}

} // namespace
