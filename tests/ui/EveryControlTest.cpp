// The window of template 9000, which holds one control of every kind the factory builds, drawn
// on the headless back end from the program's own resources and saved as a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "buildtools/rescomp/ResStrn.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

std::string Source(const std::string& path) {
    std::ifstream in(SourceDir() + "/resources/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EveryControlTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        for (int n : {9000, 9010, 9011})
            PutTemplate(box_, n, Source("WIND/" + std::to_string(n) + ".txt"));
        for (int n : {9000, 9001})
            box_.PutProgramResource(
                "STRN", n, rescomp::CompileStrn(Source("STRN/" + std::to_string(n) + ".txt")));
        PutPicture(box_, 104);
    }
};

TEST_F(EveryControlTest, OneWindowHoldsEveryKindAndDrawsThem) {
    // The template names every kind of the factory's table.
    const std::string text = Source("WIND/9000.txt");
    std::set<std::string> kinds;
    const std::regex control("control \"(....)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), control);
         it != std::sregex_iterator(); ++it)
        kinds.insert((*it)[1]);
    EXPECT_EQ(kinds, std::set<std::string>({"BUTT", "DBUT", "COLR", "GRUP", "CHKB", "PICT", "USER",
                                            "RADB", "TABB", "TEXT", "EDIT", "NEDI", "SLID", "SLDR",
                                            "LIST", "HSCR", "VSCR", "MENU", "PRAD", "ARPU"}));

    auto* w = new OSIWindow(9000, 0);
    Drain();
    const std::pair<int32_t, const char*> expected[] = {
        {1, "GRUP"},  {2, "CHKB"},  {3, "RADB"},  {4, "TEXT"},  {5, "MENU"},  {7, "EDIT"},
        {9, "NEDI"},  {11, "SLID"}, {12, "SLDR"}, {13, "MENU"}, {14, "COLR"}, {15, "LIST"},
        {16, "VSCR"}, {17, "HSCR"}, {18, "TABB"}, {19, "PICT"}, {20, "PRAD"}, {21, "USER"},
        {22, "BUTT"}, {23, "DBUT"}, {30, "CHKB"}, {32, "NEDI"}, {41, "SLDR"}};
    for (auto [id, kind] : expected) {
        OSIControl* c = w->GetControl(id);
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->GetKind(), OSIType(uint32_t(kind[0]) << 24 | uint32_t(kind[1]) << 16 |
                                        uint32_t(kind[2]) << 8 | uint32_t(kind[3])))
            << id;
    }
    // Centred on the screen, with its frame and its controls drawn in the window's grey.
    const OSIPoint origin = w->GetContentOrigin();
    EXPECT_EQ(origin.h, (1024 - 420) / 2);
    EXPECT_EQ(ScreenAt(origin.h + 205, origin.v + 295), 0xA0A0A0u);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/every-control.png"));
    delete w;
}

} // namespace
