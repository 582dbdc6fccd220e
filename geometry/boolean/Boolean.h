// The Boolean engine: union, difference and intersection of two closed triangle meshes, computed
// in world space on double positions by five stages (intersection points, cutting, pieces,
// classification, assembly) into one new Mesh with a keyframe at the document's time, centred on
// its bounding box.
#pragma once
#include <cstdint>

class Mesh;
class Object;

constexpr int32_t kBooleanUnion = '+';
constexpr int32_t kBooleanSubtract = '-';     // the first minus the second
constexpr int32_t kBooleanIntersection = '^'; // also any other character

// A new Mesh at the end of the root list (the caller's), or null. On success both inputs are
// left baked into world space with their edge lists and face trees (the Boolean tools delete
// them). On any failure, out of memory included, the inputs come back exactly as they were, the
// status is reported once (ReportError) and nothing of the operation stays in the scene. Null
// inputs, or one object twice, give null.
Mesh* BooleanMeshes(Object* first, Object* second, int32_t operation);
