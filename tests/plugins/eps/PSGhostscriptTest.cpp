// Ghostscript as the oracle of the paths: the fixtures define the drawing's abbreviations in
// their prolog, Ghostscript runs them with fill and stroke printing the current path, and the
// points our interpreter hands to its client must be the same, paint for paint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/TempDir.h"
#include "tests/plugins/eps/PSRecorder.h"

namespace {

struct Item {
    char kind; // F, S (a paint) or m, l, c (a point)
    double x = 0, y = 0;
};

std::vector<Item> Parse(const std::string& text) {
    std::vector<Item> items;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        Item item{line[0]};
        if (item.kind != 'F' && item.kind != 'S')
            std::sscanf(line.c_str() + 1, "%lf %lf", &item.x, &item.y);
        items.push_back(item);
    }
    return items;
}

// What the importer's client receives, in Ghostscript's printed form.
std::vector<Item> Ours(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    const size_t start = file.find("%!PS");
    EXPECT_NE(start, std::string::npos) << path;
    if (start == std::string::npos) return {};
    const PSRecorder r = RunText(file.substr(start));
    std::vector<Item> items;
    for (const RecordedPath& p : r.paths) {
        items.push_back({p.filled ? 'F' : 'S'});
        for (const eps::PSPoint& pt : p.points)
            items.push_back({pt.type == eps::PSPoint::kMove   ? 'm'
                             : pt.type == eps::PSPoint::kLine ? 'l'
                                                              : 'c',
                             pt.x, pt.y});
    }
    return items;
}

TEST(PSGhostscriptTest, OurPathsAreGhostscripts) {
    ASSERT_TRUE(HaveProgram("gs")) << "Ghostscript (gs) is not installed";
    const std::string dir = SourceDir() + "/tests/fixtures/eps/";
    const std::vector<std::string> names = {
        "squares.eps",      "compound-hole.eps", "curves.eps",   "open-line.eps",
        "hidden-layer.eps", "dos-preview.eps",   "letter-d.eps", "letter-d-closed.eps"};
    // One Ghostscript run over all fixtures, each one's paths after a line "#".
    std::vector<std::string> command = {"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE",
                                        dir + "print-paths.ps"};
    for (const std::string& name : names)
        command = Join(command, {"-c", "(#\\n) print", "-f", dir + name});
    int status = -1;
    const std::string printed = RunProgram(command, &status, ErrorOutput::kWithOutput);
    ASSERT_EQ(status, 0) << printed;
    std::vector<std::string> sections;
    for (size_t at = printed.find("#\n"); at != std::string::npos;) {
        const size_t next = printed.find("#\n", at + 2);
        sections.push_back(
            printed.substr(at + 2, next == std::string::npos ? next : next - at - 2));
        at = next;
    }
    ASSERT_EQ(sections.size(), names.size()) << printed;
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        const std::vector<Item> theirs = Parse(sections[k]), ours = Ours(dir + name);
        ASSERT_GT(theirs.size(), 4u) << name << ": " << sections[k];
        ASSERT_EQ(ours.size(), theirs.size()) << name << ": " << sections[k];
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].kind, theirs[i].kind) << name << " item " << i;
            // Ghostscript keeps path points in device fixed point.
            EXPECT_NEAR(ours[i].x, theirs[i].x, 0.01) << name << " item " << i;
            EXPECT_NEAR(ours[i].y, theirs[i].y, 0.01) << name << " item " << i;
        }
    }
}

} // namespace
