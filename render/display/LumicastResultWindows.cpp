/*
 * Gives a finished render's image or movie a window of its own and hands the desk back when that
 * window closes. Both destructors call one helper in their own bodies, so the message is cleared
 * and the Composer restored while the base window still exists.
 */
#include "render/display/LumicastResultWindows.h"

#include "app/desk/AppDeskWindow.h"
#include "app/workspace/WorkSpace.h"
#include "platform/types/OSICreate.h"

namespace {
// The bar item of the Composer's tab: tab 11, plus 1.
constexpr int32_t kComposerItem = 12;

// What closing a result window does before its base goes.
void ReleaseDesk() {
    if (gAppDesk) gAppDesk->SetMessage(OSIString());
    RestoreComposerDesk();
}
} // namespace

void RestoreComposerDesk() {
    // The workspace switches even when there is no desk; only the bar mode and tab selection need
    // one.
    WorkSpace::SetCurrent(WorkSpace::Get(WorkSpaceKind::kComposer));
    if (!gAppDesk) return;
    gAppDesk->SetBarMode(1);
    gAppDesk->SetSelectedItem(kComposerItem);
}

LumicastDisplayImage* LumicastDisplayImage::Create(std::unique_ptr<OSIImage> image) {
    if (!image) return nullptr;
    return OSICreate<LumicastDisplayImage>(std::move(image));
}

LumicastDisplayImage::LumicastDisplayImage(std::unique_ptr<OSIImage> image)
    : DisplayImage(std::move(image), true) {}

LumicastDisplayImage::~LumicastDisplayImage() {
    ReleaseDesk();
}

LumicastDisplayMovie* LumicastDisplayMovie::Create(const OSIFileSpec& file) {
    return OSICreate<LumicastDisplayMovie>(file);
}

LumicastDisplayMovie::LumicastDisplayMovie(const OSIFileSpec& file)
    : OSIDisplayMovie(file.GetPath()) {}

LumicastDisplayMovie::~LumicastDisplayMovie() {
    ReleaseDesk();
}
