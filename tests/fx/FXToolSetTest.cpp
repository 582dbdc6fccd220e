// The FX of the tool set: all 35, in list order, with the bank current after
// start-up and the proxy in front of them.
#include <string>
#include <vector>

#include "tests/app/ToolTestSupport.h"
#include "tools/fx/FXFX.h"

namespace {

using FXToolSetTest = ToolSetTest;

// Registration has to precede CreateAllTools, which makes the tools; the test then walks the
// linked list from FX::listHead.
TEST_F(FXToolSetTest, TheThirtyFiveFXRunInListOrderWithTheBankCurrent) {
    RegisterFXTools();
    ASSERT_EQ(Tool::CreateAllTools(), 0);
    std::vector<std::string> names;
    for (FX* fx = FX::listHead; fx; fx = fx->next) {
        OSIString name;
        names.push_back(fx->CopyName(name).Std());
        // The lookup must return this very object, so two FX sharing an id would fail here for at
        // least one of them.
        EXPECT_EQ(Tool::FindTool(fx->id), fx);
    }
    // Comparing whole vectors pins count and order together: a missing, extra or swapped FX fails.
    EXPECT_EQ(
        names,
        (std::vector<std::string>{
            "Bank",           "Belly",        "Bend",           "Bottle",       "Bulge",
            "Button",         "Center",       "Cogs",           "Contrast",     "Displace",
            "Equalize",       "Flatten",      "Noise",          "Normal Disp.", "Paint Clouds",
            "Paint Gradient", "Paint Marble", "Paint Material", "Paint Noise",  "Paint Veins",
            "Push Pull",      "Radial Shear", "Rotate",         "Scale",        "Shear",
            "Smooth",         "Smooth Paint", "Spikes",         "Stretch",      "Taper",
            "Twirl",          "Twist",        "Undo",           "Waves",        "Zig Zag"}));
    // Asserted rather than expected, because the next line dereferences it.
    ASSERT_NE(FX::current, nullptr);
    EXPECT_EQ(FX::current->id, "fxBA"_4cc);
    EXPECT_NE(Tool::FindTool("fxFX"_4cc), nullptr);
}

} // namespace
