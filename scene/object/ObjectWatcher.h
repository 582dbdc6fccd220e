// Whoever above the scene keeps an object by its address (the modelling workspaces' edited
// object) registers one watcher at start-up; every object tells it when it is deleted, by
// whatever path (a delete command, an undo, a closing document).
#pragma once

class Object;

class ObjectWatcher {
public:
    virtual ~ObjectWatcher() = default;
    // The object is being deleted: let go of it. Called from its destructor, so the address is
    // all that may be used.
    virtual void ObjectDeleted(const Object* object) = 0;
};

// Null removes the watcher.
void SetObjectWatcher(ObjectWatcher* watcher);
