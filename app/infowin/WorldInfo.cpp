// The World's properties window: controls to and from the World, the undo step of OK and the
// putting back of a window closed without OK.
#include "app/infowin/WorldInfo.h"

#include <new>

#include "app/desk/ErrorReport.h"
#include "app/infowin/EditSnapshot.h"
#include "app/infowin/InfoControls.h"
#include "app/infowin/InfoWindowSupport.h"
#include "app/workspace/WorkSpace.h"
#include "materials/image/Image.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/document/Undo.h"
#include "scene/world/World.h"

namespace {
// Edits the World live while keeping a way back. A listed control change goes through Changed,
// which stores the controls under the scene lock and marks the preview for a new start. The copy
// in opening_ is what Accept restores before journalling the edit, and what the destructor
// restores when the window ends edited but unsettled. Once settled_ is set, control events are
// ignored and nothing is put back.
constexpr ObjectInfo::UndoSpec kWorldRecords[] = {
    {kUndoChange, 0x2000}, {kUndoChange, 0x8000}, {kUndoChange, 0x4}, {kUndoChangeKey, 0x4}};
// Lowest of the five priority levels.
constexpr uint32_t kPreviewThreadFlags = 0;

// Items 10 and 232 are not listed: a change to either starts no preview, and its value reaches the
// World with the next listed change or on Accept, since StoreControls reads all the controls
// together.
bool PreviewsWhenChanged(int32_t id) {
    switch (id) {
    case 200:
    case 210:
    case 220:
    case 221:
    case 300:
    case 301:
    case 302:
    case 303:
    case 304:
    case 305:
    case 400:
    case 401:
    case 402:
        return true;
    default:
        return false;
    }
}
} // namespace

WorldInfo::WorldInfo(Object* world)
    : OSIWindow(kTemplate, kCloseBox), world_(static_cast<World*>(world)) {
    // Checked before the World is copied or a thread exists, so this failure leaves nothing to
    // undo.
    if (!world_->FindKeyFrameAt(InfoCurrentTime())) {
        ReportError(kInfoNoKeyFrame);
        throw OSIErr(kInfoNoKeyFrame);
    }
    // Taken before any control can write to the World, so the copy holds the state from before the
    // window.
    Keep(&opening_);
    preview_.reset(OSIImage::Create(kPreviewWidth, kPreviewHeight));
    if (!preview_) throw std::bad_alloc();
    // The thread fills the picture batch by batch, so it starts black in case it is drawn before
    // the first pass is through.
    for (int32_t y = 0; y < kPreviewHeight; ++y)
        for (int32_t x = 0; x < kPreviewWidth; ++x)
            preview_->Row(y)[x] = 0;
    LoadControls();
    // Started after the picture and the opening copy are ready, because the thread writes the one
    // and reads the World straight away; dirty_ begins at 1.
    thread_.reset(new OSIThread(&WorldInfo::PreviewThread, this, kPreviewThreadFlags));
    Show(true);
}

WorldInfo::~WorldInfo() {
    thread_.reset(); // ended before anything it reads goes
    // Without an edit there is nothing to restore, and a World no longer in the scene must not be
    // written to.
    if (!settled_ && edited_ && Object::IsInScene(world_)) {
        InfoSceneLock lock;
        PutBack(opening_);
        WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
    }
}

void WorldInfo::Keep(Kept* into) const {
    into->name = world_->name;
    into->mode = world_->mode;
    into->backdropDepth = world_->backdropDepth;
    into->settings = world_->settings;
    into->picturePath = world_->picturePath;
}

void WorldInfo::PutBack(const Kept& kept) {
    world_->name = kept.name;
    world_->mode = kept.mode;
    world_->backdropDepth = kept.backdropDepth;
    world_->settings = kept.settings;
    // The path goes through SetPicturePath only when it differs, so an unchanged picture is not
    // set again.
    if (world_->picturePath != kept.picturePath) (void)world_->SetPicturePath(kept.picturePath);
}

void WorldInfo::LoadControls() {
    const WorldSettings& s = world_->settings;
    SetTitle(world_->name);
    BeginDraw();
    InfoSetText(this, 10, world_->name);
    InfoSetInt(this, 200, world_->mode);
    InfoSetColour(this, 210, s.solidColour);
    InfoSetColour(this, 220, s.skyColour);
    InfoSetColour(this, 221, s.groundColour);
    // Shown with the sign turned: a depth of -50 appears as 50, and StoreControls negates it
    // again.
    InfoSetFloat(this, 232, -world_->backdropDepth);
    InfoSetColour(this, 300, s.cloudColour);
    InfoSetColour(this, 301, s.cloudShadeColour);
    InfoSetFloat(this, 302, s.cloudScale * 100.0f);
    InfoSetFloat(this, 303, s.cloudOffsetX);
    InfoSetFloat(this, 304, s.cloudOffsetZ);
    InfoSetFloat(this, 305, s.cloudCover * 100.0f);
    InfoSetColour(this, 400, s.hazeColour);
    InfoSetFloat(this, 401, s.hazeAmount * 100.0f);
    InfoSetFloat(this, 402, s.hazeFalloff);
    EndDraw();
}

void WorldInfo::StoreControls() {
    WorldSettings& s = world_->settings;
    world_->name = InfoText(this, 10);
    world_->mode = InfoInt(this, 200);
    InfoColour(this, 210, s.solidColour);
    InfoColour(this, 220, s.skyColour);
    InfoColour(this, 221, s.groundColour);
    world_->backdropDepth = -InfoFloat(this, 232);
    InfoColour(this, 300, s.cloudColour);
    InfoColour(this, 301, s.cloudShadeColour);
    // Undoes the percentage of LoadControls: 150 in the control gives a scale of 1.5.
    s.cloudScale = InfoFloat(this, 302) * 0.01f;
    s.cloudOffsetX = InfoFloat(this, 303);
    s.cloudOffsetZ = InfoFloat(this, 304);
    s.cloudCover = InfoFloat(this, 305) * 0.01f;
    InfoColour(this, 400, s.hazeColour);
    s.hazeAmount = InfoFloat(this, 401) * 0.01f;
    s.hazeFalloff = InfoFloat(this, 402);
}

void WorldInfo::ControlChanged(OSIEvent& event) {
    if (settled_ || !Object::IsInScene(world_)) return;
    const int32_t id = event.message;
    if (id == 0) {
        Accept();
        return;
    }
    if (id == 230) {
        Image* picked = nullptr;
        OSIString name = world_->picturePath;
        Image::PickFile(&picked, &name);
        if (!picked) return; // cancelled or unusable
        {
            InfoSceneLock lock;
            (void)world_->SetPicturePath(name);
        }
        // The picked image only proves that a usable file was chosen. The World is given the path,
        // and the reference from PickFile is given up here.
        static_cast<WorldPicture*>(picked)->Release();
        Changed();
        return;
    }
    if (id == 231) {
        {
            InfoSceneLock lock;
            (void)world_->SetPicturePath(OSIString());
        }
        edited_ = true;
        Changed();
        return;
    }
    if (PreviewsWhenChanged(id)) Changed();
}

void WorldInfo::Changed() {
    {
        // The World changes on this thread only, while no render or preview reads it.
        InfoSceneLock lock;
        StoreControls();
        edited_ = true;
    }
    // Set before the wake-up, so that the woken thread finds it and starts again from sample 0. In
    // the other order the thread could go back to its nap without seeing the change.
    dirty_.store(1);
    OSIWakeSleepingThreads();
}

void WorldInfo::Accept() {
    const float t = InfoCurrentTime();
    ObjectKF* key = world_->FindKeyFrameAt(t);
    if (!key) {
        ReportError(kInfoNoKeyFrame);
        return;
    }
    InfoSceneLock lock; // the preview thread waits meanwhile
    // The undo records see the World as it was before the window.
    PutBack(opening_);
    // A nonzero result means the edit was not journalled. The controls' values then go back into
    // the World, which PutBack had just reset, and the window stays open.
    if (JournalInfoEdit(world_, key, t, kWorldRecords, [this] { StoreControls(); })) {
        StoreControls(); // the preview goes on showing the controls
        return;
    }
    // From here the destructor leaves the World as accepted, and late control events are dropped.
    settled_ = true;
    thread_.reset();
    (void)world_->SetTime(t, kKeyPartsAll);
    OSIPostCloseWindow(this);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void WorldInfo::LetGo() {
    // Ended even when already settled, since the thread reads the World that is about to go.
    thread_.reset();
    if (settled_) return;
    settled_ = true; // the World is going: nothing is put back or stored
    OSIPostCloseWindow(this);
}
