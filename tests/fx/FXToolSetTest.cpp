// The FX of the tool set: the 28 built so far, in list order, with the bank current after
// start-up and the proxy in front of them.
#include <string>
#include <vector>

#include "tests/app/ToolTestSupport.h"
#include "tools/fx/FXFX.h"

namespace {

using FXToolSetTest = ToolSetTest;

TEST_F(FXToolSetTest, TheTwentyEightFXRunInListOrderWithTheBankCurrent) {
    RegisterFXTools();
    ASSERT_EQ(Tool::CreateAllTools(), 0);
    std::vector<std::string> names;
    for (FX* fx = FX::listHead; fx; fx = fx->next) {
        OSIString name;
        names.push_back(fx->CopyName(name).Std());
        EXPECT_EQ(Tool::FindTool(fx->id), fx);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Bank",          "Belly",          "Bend",         "Bottle",
                         "Bulge",         "Button",         "Center",       "Contrast",
                         "Equalize",      "Noise",          "Normal Disp.", "Paint Clouds",
                         "Paint Gradient", "Paint Marble",  "Paint Material", "Paint Noise",
                         "Paint Veins",   "Push Pull",      "Radial Shear", "Scale",
                         "Shear",         "Smooth",         "Smooth Paint", "Taper",
                         "Twirl",         "Twist",          "Undo",         "Zig Zag"}));
    ASSERT_NE(FX::current, nullptr);
    EXPECT_EQ(FX::current->id, "fxBA"_4cc);
    EXPECT_NE(Tool::FindTool("fxFX"_4cc), nullptr);
}

} // namespace
