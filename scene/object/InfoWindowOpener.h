// The properties windows of scene objects live in the application above the scene: it
// registers one opener at start-up, and Object::OpenInfoWindow hands every object to it.
#pragma once

class Object;

class InfoWindowOpener {
public:
    virtual ~InfoWindowOpener() = default;
    // Opens the object's properties window; false when the object's class has none. A window
    // that cannot open (no keyframe at the current time, no template) counts as handled.
    virtual bool Open(Object* object) = 0;
    // The whole scene is about to be deleted (a document closes): every open properties
    // window lets go of its object at once and closes.
    virtual void SceneDeleting() {}
};

// Null removes the opener.
void SetInfoWindowOpener(InfoWindowOpener* opener);
InfoWindowOpener* GetInfoWindowOpener();
