// A desk with what windows draw with: the user-interface fonts and the shared pictures,
// compiled from the PNG sources into a resource sandbox.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>

#include "buildtools/rescomp/ResPict.h"
#include "platform/app/OSICursors.h"
#include "platform/image/OSIImage.h"
#include "platform/windows/OSISharedPictures.h"
#include "platform/windows/OSIUIFonts.h"
#include "tests/fixtures/TempDir.h"
#include "tests/platform/support/DeskFixture.h"

// Puts resources/PICT/<number>.png into the sandbox as its compiled picture.
inline void PutPicture(const ResourceSandbox& box, int number) {
    std::ifstream in(SourceDir() + "/resources/PICT/" + std::to_string(number) + ".png",
                     std::ios::binary);
    const rescomp::Bytes png((std::istreambuf_iterator<char>(in)), {});
    box.PutProgramResource("PICT", number, rescomp::CompilePict(png));
}

class InterfaceTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        LoadInterface();
    }
    void LoadInterface() {
        for (int n : {8001, 8200, 8201})
            PutPicture(box_, n);
        ASSERT_EQ(OSILoadUIFonts(), 0);
        ASSERT_EQ(OSILoadSharedPictures(), 0);
        ASSERT_EQ(OSILoadCursors(), 0);
        controls_.reset(OSILoadPicture(kOSIControlBitmapPict));
        ASSERT_TRUE(controls_);
        OSISetControlBitmap(controls_.get());
    }
    void TearDown() override {
        DeskTest::TearDown();
        OSISetControlBitmap(nullptr);
        OSIFreeSharedPictures();
        OSIFreeUIFonts();
    }

    // The composited screen's pixel.
    static uint32_t ScreenAt(int x, int y) { return HostScreen().At(x, y) & 0xFFFFFF; }

    ResourceSandbox box_;
    std::unique_ptr<OSIImage> controls_;
};
