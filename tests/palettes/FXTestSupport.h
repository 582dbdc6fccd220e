// Test support of the FX list: stand-in FX tools under the 35 FX ids, named from the FX string
// list, answering the options word they are given and logging their options and mouse calls.
#pragma once
#include <string>
#include <vector>

#include "app/tools/ToolRegistry.h"
#include "palettes/fx/FX.h"
#include "platform/types/OSICreate.h"

namespace fxtest {

inline std::vector<std::string> gCalls;

inline std::string IdText(OSIType id) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(id >> (24 - 8 * i));
    return s;
}

class TestFX : public FX {
public:
    TestFX(OSIType toolId, int32_t nameIndex, uint32_t optionsWord) : word(optionsWord) {
        InitOrThrow(toolId, 0, 203, nameIndex);
    }
    int32_t HasOptions() override { return int32_t(word); }
    int32_t OpenOptions() override {
        gCalls.push_back("options " + IdText(id));
        return 0;
    }
    int32_t AcceptsObject(Object*) override { return 1; }
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext*) override {
        gCalls.push_back("down " + IdText(id));
        return 0x11;
    }
    int32_t MouseDrag(ToolContext*) override {
        gCalls.push_back("drag " + IdText(id));
        return 0x12;
    }
    int32_t MouseUp(ToolContext*) override {
        gCalls.push_back("up " + IdText(id));
        return 0x13;
    }
    void StatusText(ToolContext*, OSIString& text) override {
        text = OSIString(IdText(id).c_str());
    }
    uint32_t word;
};

class TestFXMaker : public ToolMaker {
public:
    TestFXMaker(OSIType toolId, int32_t nameIndex, uint32_t optionsWord)
        : id(toolId), index(nameIndex), word(optionsWord) {}
    Tool* Make() override { return OSICreate<TestFX>(id, index, word); }
    OSIType id;
    int32_t index;
    uint32_t word;
};

constexpr uint32_t kEdit = 0x01000000;
constexpr uint32_t Colour(uint32_t rgb) {
    return 0x02000000 | rgb;
}

// The 35 FX in list order (alphabetical), with their name's place in the string list and the
// options words of their kinds (the colour FX with a colour each).
struct FXRow {
    OSIType id;
    const char* name;
    uint32_t word;
};
inline const FXRow kRows[35] = {
    {"fxBA"_4cc, "Bank", 0},
    {"fxBE"_4cc, "Belly", 0},
    {"fxBN"_4cc, "Bend", 0},
    {"fxBO"_4cc, "Bottle", 0},
    {"fxBU"_4cc, "Bulge", 0},
    {"fxBT"_4cc, "Button", 0},
    {"fxCE"_4cc, "Center", 0},
    {"fxCG"_4cc, "Cogs", kEdit},
    {"fxCO"_4cc, "Contrast", 0},
    {"fxDI"_4cc, "Displace", kEdit},
    {"fxEQ"_4cc, "Equalize", 0},
    {"fxFL"_4cc, "Flatten", kEdit},
    {"fxNO"_4cc, "Noise", 0},
    {"fxND"_4cc, "Normal Disp.", 0},
    {"fxPC"_4cc, "Paint Clouds", Colour(0x3060E0)},
    {"fxPG"_4cc, "Paint Gradient", Colour(0xE0A020)},
    {"fxPR"_4cc, "Paint Marble", Colour(0xD8D0C0)},
    {"fxPM"_4cc, "Paint Material", 0},
    {"fxPN"_4cc, "Paint Noise", Colour(0x20A040)},
    {"fxPV"_4cc, "Paint Veins", Colour(0xA02020)},
    {"fxPP"_4cc, "Push Pull", 0},
    {"fxRS"_4cc, "Radial Shear", 0},
    {"fxRO"_4cc, "Rotate", kEdit},
    {"fxSC"_4cc, "Scale", 0},
    {"fxSH"_4cc, "Shear", 0},
    {"fxSM"_4cc, "Smooth", 0},
    {"fxSP"_4cc, "Smooth Paint", 0},
    {"fxSK"_4cc, "Spikes", kEdit},
    {"fxST"_4cc, "Stretch", 0},
    {"fxTP"_4cc, "Taper", 0},
    {"fxTW"_4cc, "Twirl", 0},
    {"fxTS"_4cc, "Twist", 0},
    {"fxUN"_4cc, "Undo", 0},
    {"fxWA"_4cc, "Waves", kEdit},
    {"fxZZ"_4cc, "Zig Zag", kEdit},
};

// One maker per row; registering them lets the tool set make the 35 in its own order.
// The FX's item in the FX string list: its place in the list after the proxy's name, but for
// the radial shear (row 21), whose name comes right after the normal displacement's.
inline int32_t NameItem(int32_t row) {
    if (row == 21) return 15;
    return row >= 14 && row <= 20 ? row + 2 : row + 1;
}

class FXMakers {
public:
    FXMakers() {
        for (int32_t i = 0; i < 35; ++i)
            makers_.emplace_back(kRows[i].id, NameItem(i), kRows[i].word);
    }
    [[nodiscard]] bool Register() {
        for (TestFXMaker& m : makers_)
            if (RegisterToolMaker(m.id, &m) != kOSINoErr) return false;
        return true;
    }

private:
    std::vector<TestFXMaker> makers_;
};

inline int32_t RowOfId(OSIType id) {
    for (int32_t i = 0; i < 35; ++i)
        if (kRows[i].id == id) return i;
    return -1;
}

} // namespace fxtest
