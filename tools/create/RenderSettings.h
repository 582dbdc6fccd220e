// The render settings window the renderer button opens, reached through a maker the image
// renderer registers at start-up (the renderer stands above the tools).
#pragma once

class Object;
class OSIWindow;

class LumicastOptionsMaker {
public:
    virtual ~LumicastOptionsMaker() = default;
    // Builds and shows the render settings window: it lists the scene's cameras and, when the
    // camera is among them, makes it the camera to render. Answers the window, or null when
    // none was made; the window stays open after the call.
    virtual OSIWindow* Create(Object* camera) = 0;
};

// Null unregisters; without a maker the renderer button says the renderer is not there.
void RegisterLumicastOptions(LumicastOptionsMaker* maker);
LumicastOptionsMaker* RegisteredLumicastOptions();
