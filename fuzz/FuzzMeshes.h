// Checks on the mesh trees a fuzzed reader or builder leaves in the scene.
#pragma once

class Object;

// Every face corner of the object and of all its descendants is one of its own mesh's vertices.
bool FuzzCornersAreOwn(Object* o);
