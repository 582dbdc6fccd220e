// The World's life, its keys and evaluation at a time, and its per-frame render state.
#include "scene/world/World.h"

#include <cmath>
#include <new>

#include "platform/types/OSICreate.h"
#include "scene/camera/Camera.h"
#include "scene/object/KeyBlend.h"
#include "scene/world/WorldPicture.h"

namespace {
// One World object holds the environment settings, and this code creates it, animates it and
// readies it for a frame. SetTime blends four neighbouring keys into the live settings that the
// background code reads. PrepareRender sizes the backdrop from the camera, evaluates the keys and
// stores the inverse view rotation; EndRender evaluates the keys again and resets the rotation.
// Pictures are loaded through the services pointer kept here, which may be null.
WorldPictureServices* gPictureServices = nullptr;

// The type's factory hands out the existing World, so asking for a new object of this type does
// not make a second one.
Object* MakeWorld() {
    return World::Get();
}

float Clamp(float v, float lo, float hi) {
    if (!(v >= lo)) return lo; // also NaN
    return v > hi ? hi : v;
}

float RaiseTo(float v, float floor) {
    return v < floor ? floor : v;
}
} // namespace

void SetWorldPictureServices(WorldPictureServices* services) {
    gPictureServices = services;
}

WorldPictureServices* GetWorldPictureServices() {
    return gPictureServices;
}

World* World::Get() {
    if (!sInstance) {
        // The constructor sets the instance.
        if (!OSICreate<World>()) sInstance = nullptr;
    }
    return sInstance;
}

void World::RegisterType() {
    Object::RegisterType("WRLD"_4cc, MakeWorld);
}

World::World() {
    type_ = "WRLD"_4cc;
    flags = kWorldFlags;
    name = "World";
    viewRotation.SetIdentity();
    // Set before AddToScene, so a call to Get made from there finds this object instead of
    // building another.
    sInstance = this;
    AddToScene();
}

World::~World() {
    ReleasePicture();
    // Clears the pointer only if it is still this World; one constructed later has taken it over
    // and keeps it.
    if (sInstance == this) sInstance = nullptr;
}

void World::ReleasePicture() {
    if (picture_) picture_->Release();
    picture_ = nullptr;
}

OSIErr World::SetPicturePath(const OSIString& path) {
    picturePath = path;
    if (!gPictureServices) return kOSINoErr; // the path is kept for when pictures can load
    return gPictureServices->SetFromPath(&picture_, &picturePath);
}

OSIErr World::NewKeyFrame(ObjectKF** out) {
    WorldKF* k = new (std::nothrow) WorldKF;
    *out = k;
    if (!k) return kOSIErrMemory;
    // The key goes to the head of the list with default settings; StoreInKeyFrame is what copies
    // the current ones in.
    k->next = keyFrames_;
    keyFrames_ = k;
    return kOSINoErr;
}

OSIErr World::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    // The cast relies on the key being one that NewKeyFrame made.
    if (mask & kKeyPartState) static_cast<WorldKF*>(key)->settings = settings;
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr World::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    // Without keys the settings stay as they were set by hand, and the base class is not called
    // either.
    if (!w.current) return kOSINoErr;
    if (mask & kKeyPartState) {
        const WorldSettings& a = static_cast<WorldKF*>(w.before)->settings;
        const WorldSettings& b = static_cast<WorldKF*>(w.current)->settings;
        const WorldSettings& c = static_cast<WorldKF*>(w.next)->settings;
        const WorldSettings& d = static_cast<WorldKF*>(w.after)->settings;
        WorldSettings& s = settings;
        KeyBlendColour(s.solidColour, a.solidColour, b.solidColour, c.solidColour, d.solidColour,
                       w);
        KeyBlendColour(s.skyColour, a.skyColour, b.skyColour, c.skyColour, d.skyColour, w);
        KeyBlendColour(s.groundColour, a.groundColour, b.groundColour, c.groundColour,
                       d.groundColour, w);
        KeyBlendColour(s.cloudColour, a.cloudColour, b.cloudColour, c.cloudColour, d.cloudColour,
                       w);
        KeyBlendColour(s.cloudShadeColour, a.cloudShadeColour, b.cloudShadeColour,
                       c.cloudShadeColour, d.cloudShadeColour, w);
        KeyBlendColour(s.hazeColour, a.hazeColour, b.hazeColour, c.hazeColour, d.hazeColour, w);
        s.cloudScale = KeyBlendFloat(a.cloudScale, b.cloudScale, c.cloudScale, d.cloudScale, w);
        s.cloudCover = KeyBlendFloat(a.cloudCover, b.cloudCover, c.cloudCover, d.cloudCover, w);
        s.cloudOffsetX =
            KeyBlendFloat(a.cloudOffsetX, b.cloudOffsetX, c.cloudOffsetX, d.cloudOffsetX, w);
        s.cloudOffsetZ =
            KeyBlendFloat(a.cloudOffsetZ, b.cloudOffsetZ, c.cloudOffsetZ, d.cloudOffsetZ, w);
        // Haze is limited after blending because BackgroundColour uses the amount as a mix weight
        // and adds 1 to falloff times height as a divisor. A falloff of 0 or more keeps that
        // divisor at 1 or more.
        s.hazeAmount = Clamp(
            KeyBlendFloat(a.hazeAmount, b.hazeAmount, c.hazeAmount, d.hazeAmount, w), 0.0f, 1.0f);
        s.hazeFalloff =
            Clamp(KeyBlendFloat(a.hazeFalloff, b.hazeFalloff, c.hazeFalloff, d.hazeFalloff, w),
                  0.0f, 100.0f);
    }
    return Object::SetTime(t, mask);
}

OSIErr World::PrepareRender(float t, const OSIMatrix& view, Camera* camera) {
    backdropWidth = backdropHeight = 1.0f;
    if (camera) {
        // The extent of the view at the backdrop's depth, from half the field of view in degrees.
        // Depth -3000 and 90 degrees give 6000; an orthographic camera needs no depth.
        const float w =
            camera->perspective
                ? float(-2.0 * backdropDepth * std::tan(camera->fieldOfView * kOSIPi / 360.0))
                : 2.0f / camera->orthoScale;
        // The half percent of margin keeps the frame's edge rays inside the picture: 3000 / 6030
        // puts them at about 0.0025 and 0.9975.
        const float f = w * 1.005f;
        const float vw = camera->viewportWidth, vh = camera->viewportHeight;
        if (vw > 0.0f && vh > 0.0f) {
            // The extent belongs to the shorter side. A 640 by 480 frame with f = 6030 gets a
            // backdrop 8040 wide and 6030 high.
            if (vw < vh) {
                backdropWidth = f;
                backdropHeight = f * vh / vw;
            } else {
                backdropWidth = f * vw / vh;
                backdropHeight = f;
            }
        } else {
            backdropWidth = backdropHeight = f; // no frame size yet: a square backdrop
        }
        // Both sizes are divisors in BackgroundColour. A backdrop depth above zero would also make
        // the perspective extent negative, and this raises it to 0.001.
        backdropWidth = RaiseTo(backdropWidth, 0.001f);
        backdropHeight = RaiseTo(backdropHeight, 0.001f);
    }
    if (OSIErr err = SetTime(t, kKeyPartsAll)) return err;
    // Only the rotation is inverted, with translation and scale removed, so it turns view-space
    // ray directions into world ones and the sky stays put as the camera turns.
    OSIMatrix r = view;
    r.ExtractRotation();
    r.NormalizeRows();
    r.Invert();
    r.NormalizeRows();
    viewRotation = r;
    return kOSINoErr;
}

void World::EndRender(float t) {
    (void)SetTime(t, kKeyPartsAll); // back to the time shown; a failure keeps the render's state
    viewRotation.SetIdentity();
}
