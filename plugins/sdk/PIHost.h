// One wrapper per host request a plug-in makes through the callback in word 0 of its block,
// and the three small maths helpers of the support library.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

// Memory.
void* PIMalloc(PIHostCallback cb, int32_t size);
int32_t PIFree(PIHostCallback cb, void* pointer);

// Facts of an exported object (OINF).
int32_t PIObjectInfo_Name(PIHostCallback cb, void* object, PIString* name);
int32_t PIObjectInfo_NrOfVertices(PIHostCallback cb, void* object);
int32_t PIObjectInfo_NrOfFaces(PIHostCallback cb, void* object);
int32_t PIObjectInfo_NrOfChildren(PIHostCallback cb, void* object);
int32_t PIObjectInfo_NrOfTotalChildren(PIHostCallback cb, void* object);
void* PIObjectInfo_NextObject(PIHostCallback cb, void* object);
void* PIObjectInfo_ChildObject(PIHostCallback cb, void* object);
void* PIObjectInfo_NextLinearObject(PIHostCallback cb, void* object);
int32_t PIObjectInfo_ObjectLinearIndex(PIHostCallback cb, void* object);
int32_t PIObjectInfo_Extent(PIHostCallback cb, void* object, PIVector3f* min, PIVector3f* max);

// Element arrays of an exported object (GOBE): null when the host failed (the count is then
// not written); every array obtained goes back through PIFreeObjectElement, which takes null.
PIVector3f* PIGetObjectElement_Coords(PIHostCallback cb, void* object, int32_t* count);
PIVector3f* PIGetObjectElement_VNormals(PIHostCallback cb, void* object, int32_t* count);
uint8_t* PIGetObjectElement_VColor(PIHostCallback cb, void* object, int32_t* count);
PIVector2f* PIGetObjectElement_VUV(PIHostCallback cb, void* object, int32_t* count);
int32_t* PIGetObjectElement_FIndexes(PIHostCallback cb, void* object, int32_t* count);
PILight* PIGetObjectElement_Lights(PIHostCallback cb, void* object, int32_t* count);
int32_t PIFreeObjectElement(PIHostCallback cb, void* array);

// Import nodes (NEWO): null when the host had no memory.
PIObject* PINewMesh(PIHostCallback cb, PIObject* parent);
// The node's arrays, made through MALC. They take the one mesh limit (PIMeshLimit.h): vertices
// and outline points count as the mesh's vertices, polygon words as its triangles, four words
// each. A count past it, or an array past the 2 GiB that MALC's size carries, gives
// kPIErrTooLarge before the host is asked; a host without memory kPIErrMemory; a negative count
// 1. On each of these the node is unchanged. An array the node already had is given back to the
// host. Vertices are preset to (0, 0, 0), (0, 0), 0xFF00FFFF; outline points to kind 0, zeros
// and 0xFF00FFFF; polygon words are left for the caller to fill.
[[nodiscard]] int32_t PIAddMeshVertices(PIHostCallback cb, PIObject* node, int32_t n);
[[nodiscard]] int32_t PIAddMeshTriangles(PIHostCallback cb, PIObject* node, int32_t words);
[[nodiscard]] int32_t PIAddMeshPVertices(PIHostCallback cb, PIObject* node, int32_t n);

// A new host image of width x height (NIMG): its handle, first pixel and stride go to *image.
// The host's result: nonzero when it refused the size or had no memory.
[[nodiscard]] int32_t PINewImage(PIHostCallback cb, int32_t width, int32_t height,
                                 PINewImageParams* image);

// The host writes the object's texture beside basePath (SOTE). A nonzero host result is
// returned and nothing is written; on 0 outPath and the non-null flags receive the answer.
int32_t PISaveObjectTexture(PIHostCallback cb, void* object, const PIString* basePath,
                            PIString* outPath, int32_t* saved, int32_t* width, int32_t* height);

// Maths.
void PISetVector3f(PIVector3f* v, float x, float y, float z);
PIMatrix4f* PIInitMatrix4(PIMatrix4f* m);
// v = m * v with v a column vector; the fourth row is not used.
void PIMatrix4MulVector3(const PIMatrix4f* m, PIVector3f* v);
