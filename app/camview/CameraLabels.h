// The texts that name a camera in a camera view's title and in its camera list:
// "<name>   ( <projection> )", the projection label taken from the scene-names list.
#pragma once
#include "platform/types/OSIString.h"

class Object;

class CameraLabels {
public:
    // Reads the orthographic and perspective labels (strings 5 and 6 of STRN 103).
    CameraLabels();
    // False when the list could not be read.
    bool Loaded() const { return loaded_; }
    // "<name>   ( <label> )": the orthographic label for a camera whose perspective flag is 0.
    OSIString Title(Object& camera) const;
    // The camera list's item: mark "1" for the shown camera, "0" otherwise, the title, "#".
    OSIString MenuItem(Object& camera, bool shown) const;

private:
    bool loaded_ = false;
    OSIString orthographic_;
    OSIString perspective_;
};
