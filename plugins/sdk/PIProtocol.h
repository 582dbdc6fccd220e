// The binary interface between the program and every file-format handler, built in or in a
// plug-in library: the entry signature, the selectors, the parameter blocks and the host
// callback. Both sides are built from this header; the static_asserts pin every layout for
// x86-64, where pointer slots are 8 bytes and every other field keeps its width.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
// The entry of a handler and the host callback share one signature: selector, block size,
// block; 0 is success.
typedef int32_t (*PIEntryProc)(int32_t selector, int32_t size, void* block);
typedef int32_t (*PIHostCallback)(int32_t selector, int32_t size, void* block);
}

// Four-character code: the first character in the most significant byte.
constexpr int32_t PIFourCC(const char (&code)[5]) {
    return int32_t(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                   uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

// Selectors the host sends to a handler.
constexpr int32_t kPISelectorType = PIFourCC("PTYP");
constexpr int32_t kPISelectorName = PIFourCC("PNAM");
constexpr int32_t kPISelectorFileTypes = PIFourCC("FTYP");
constexpr int32_t kPISelectorExport3D = PIFourCC("EX3D");
constexpr int32_t kPISelectorImport3D = PIFourCC("IM3D");
constexpr int32_t kPISelectorExport2D = PIFourCC("EX2D");
constexpr int32_t kPISelectorImport2D = PIFourCC("IM2D");

// Host callback selectors.
constexpr int32_t kPIHostBeep = PIFourCC("BEEP");
constexpr int32_t kPIHostAlloc = PIFourCC("MALC");
constexpr int32_t kPIHostFree = PIFourCC("FREE");
constexpr int32_t kPIHostObjectInfo = PIFourCC("OINF");
constexpr int32_t kPIHostGetElement = PIFourCC("GOBE");
constexpr int32_t kPIHostFreeElement = PIFourCC("FOBE");
constexpr int32_t kPIHostNewObject = PIFourCC("NEWO");
constexpr int32_t kPIHostSaveTexture = PIFourCC("SOTE");
constexpr int32_t kPIHostRenderTexture = PIFourCC("ROTE");
constexpr int32_t kPIHostNewImage = PIFourCC("NIMG");

// OINF sub-selectors: facts of one exported object.
constexpr int32_t kPIInfoName = PIFourCC("NAME");
constexpr int32_t kPIInfoMatrix = PIFourCC("XFRM");
constexpr int32_t kPIInfoVertexCount = PIFourCC("NVER");
constexpr int32_t kPIInfoFaceCount = PIFourCC("NFAC");
constexpr int32_t kPIInfoChildCount = PIFourCC("NCHI");
constexpr int32_t kPIInfoDescendantCount = PIFourCC("NTCH");
constexpr int32_t kPIInfoExtent = PIFourCC("EXTN");
constexpr int32_t kPIInfoBaseExtent = PIFourCC("BEXT");
constexpr int32_t kPIInfoNextSibling = PIFourCC("NOBJ");
constexpr int32_t kPIInfoFirstChild = PIFourCC("COBJ");
constexpr int32_t kPIInfoNextInList = PIFourCC("NLOB");
constexpr int32_t kPIInfoListIndex = PIFourCC("OBLI");

// GOBE sub-selectors: element arrays of one exported object.
constexpr int32_t kPIElementPositions = PIFourCC("VCRD");
constexpr int32_t kPIElementBasePositions = PIFourCC("VBCR");
constexpr int32_t kPIElementNormals = PIFourCC("VNRM");
constexpr int32_t kPIElementColours = PIFourCC("VCOL");
constexpr int32_t kPIElementMask = PIFourCC("VMSK");
constexpr int32_t kPIElementUV = PIFourCC("VTUV");
constexpr int32_t kPIElementTriangles = PIFourCC("TIND");
constexpr int32_t kPIElementFaceColours = PIFourCC("TCOL");
constexpr int32_t kPIElementLights = PIFourCC("LGHT");

// Light types of a PILight.
constexpr int32_t kPILightParallel = PIFourCC("LIGP");
constexpr int32_t kPILightRadial = PIFourCC("LIGR");
constexpr int32_t kPILightSpot = PIFourCC("LIGS");

// A handler's failure result besides 1, so that the host can say why: the file is of the
// handler's kind, but what it holds (a drawing with no outline the importer reads) or what it
// is to hold (more vertices or faces than the format counts) lies beyond what it carries.
constexpr int32_t kPIErrContentRefused = 258;
// An importer's failure results that say why besides: memory ran out (the program's 257), and
// the file holds more than one document can store (a mesh past the one mesh limit of
// PIMeshLimit.h), which may well be sound but cannot be taken. The latter has a code of its
// own: from an importer, 258 says that nothing was found.
constexpr int32_t kPIErrMemory = 257;
constexpr int32_t kPIErrTooLarge = 260;

// Handler kinds, the bits of the PTYP answer.
constexpr int32_t kPIKind3DExport = 0x1;
constexpr int32_t kPIKind3DImport = 0x2;
constexpr int32_t kPIKindImageExport = 0x4;
constexpr int32_t kPIKindImageImport = 0x8;

// Counted string: a length byte (0 to 255) and the characters, no terminator.
struct PIString {
    uint8_t length;
    char text[255];
};
static_assert(sizeof(PIString) == 256);

// The host's file record as a handler sees it: the full path first; the rest is the host's.
struct PIFile {
    PIString path;
};
static_assert(offsetof(PIFile, path) == 0);

// Start-up queries.
struct PITypeParams {
    PIHostCallback callback;
    int32_t kind; // answer
};
struct PINameParams {
    PIHostCallback callback;
    PIString text; // answer: the display name (PNAM) or the file-type list (FTYP)
};
static_assert(offsetof(PITypeParams, kind) == 8 && sizeof(PITypeParams) == 16);
static_assert(offsetof(PINameParams, text) == 8 && sizeof(PINameParams) == 264);

struct PIExport3DParams {
    PIHostCallback callback;
    PIFile* file;
    void* object; // the first object of the linear export list
};
static_assert(offsetof(PIExport3DParams, file) == 8 && offsetof(PIExport3DParams, object) == 16 &&
              sizeof(PIExport3DParams) == 24);

struct PIImport3DParams {
    PIHostCallback callback;
    PIFile* file;
};
static_assert(offsetof(PIImport3DParams, file) == 8 && sizeof(PIImport3DParams) == 16);

struct PIExport2DParams {
    PIHostCallback callback;
    PIFile* file;
    void* image;      // image handle
    uint32_t* pixels; // top row, 0xAARRGGBB
    int32_t stride;   // in pixels
    int32_t width;
    int32_t height;
};
static_assert(offsetof(PIExport2DParams, file) == 8 && offsetof(PIExport2DParams, image) == 16 &&
              offsetof(PIExport2DParams, pixels) == 24 &&
              offsetof(PIExport2DParams, stride) == 32 && offsetof(PIExport2DParams, width) == 36 &&
              offsetof(PIExport2DParams, height) == 40 && sizeof(PIExport2DParams) == 48);

struct PIImport2DParams {
    PIHostCallback callback;
    PIFile* file;
    void* image; // answer: made through NIMG; the host presets null
};
static_assert(offsetof(PIImport2DParams, file) == 8 && offsetof(PIImport2DParams, image) == 16 &&
              sizeof(PIImport2DParams) == 24);

// Host callback blocks.
struct PIBeepParams {
    int32_t count;
};
struct PIAllocParams {
    int32_t size;
    void* pointer; // answer
};
static_assert(offsetof(PIAllocParams, pointer) == 8 && sizeof(PIAllocParams) == 16);
struct PIFreeParams {
    void* pointer; // set to null by the host
};
static_assert(sizeof(PIFreeParams) == 8);
struct PINewImageParams {
    int32_t width;
    int32_t height;
    void* image;      // answer
    uint32_t* pixels; // answer: top row
    int32_t stride;   // answer, in pixels
};
static_assert(offsetof(PINewImageParams, image) == 8 && offsetof(PINewImageParams, pixels) == 16 &&
              offsetof(PINewImageParams, stride) == 24 && sizeof(PINewImageParams) == 32);

struct PIObjectInfoParams {
    void* object; // handle the host gave out
    int32_t selector;
    alignas(4) unsigned char answer[256];
};
static_assert(offsetof(PIObjectInfoParams, selector) == 8 &&
              offsetof(PIObjectInfoParams, answer) == 12 && sizeof(PIObjectInfoParams) == 272);

struct PIObjectElementParams {
    void* object;
    int32_t selector;
    int32_t count; // answer
    void* array;   // answer: from the host's allocator
};
static_assert(offsetof(PIObjectElementParams, selector) == 8 &&
              offsetof(PIObjectElementParams, count) == 12 &&
              offsetof(PIObjectElementParams, array) == 16 && sizeof(PIObjectElementParams) == 24);

struct PIVector3f {
    float x, y, z;
};
struct PIVector2f {
    float u, v;
};
static_assert(sizeof(PIVector3f) == 12 && sizeof(PIVector2f) == 8);
// Sixteen floats row by row; a point is a column vector, the translation in m[3], m[7], m[11].
struct PIMatrix4f {
    float m[16];
};
static_assert(sizeof(PIMatrix4f) == 64);

struct PILight {
    int32_t type; // kPILightParallel, kPILightRadial or kPILightSpot
    float colour[3];
    PIVector3f position;
    PIVector3f aim;
    float innerCone; // radians
    float outerCone; // radians
};
static_assert(offsetof(PILight, colour) == 4 && offsetof(PILight, position) == 16 &&
              offsetof(PILight, aim) == 28 && offsetof(PILight, innerCone) == 40 &&
              offsetof(PILight, outerCone) == 44 && sizeof(PILight) == 48);

// An import node's vertex: position, texture coordinates, colour 0xMMRRGGBB (MM the mask).
struct PIVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};
static_assert(sizeof(PIVertex) == 24);

// One point of a flat outline: type 0 begins a contour, 1 ends a segment, 2 is a curve point.
struct PIPVertex {
    int32_t type;
    float x, y;
    float unused[2];
    uint32_t colour;
};
static_assert(offsetof(PIPVertex, x) == 4 && sizeof(PIPVertex) == 24);

// An import node, made by the host through NEWO and filled by an importer; every array on it
// comes from MALC, and the host frees them with the node.
struct PIObject {
    void* own; // the importer's own block (MALC) or null
    PIString name;
    PIObject* next;
    PIObject* child;
    int32_t vertexCount;
    PIVertex* vertices;
    int32_t wordCount;
    int32_t* words; // per polygon: its corner count n, then n vertex indices from 0
    int32_t outlineCount;
    PIPVertex* outline;
};
static_assert(offsetof(PIObject, name) == 8 && offsetof(PIObject, next) == 264 &&
              offsetof(PIObject, child) == 272 && offsetof(PIObject, vertexCount) == 280 &&
              offsetof(PIObject, vertices) == 288 && offsetof(PIObject, wordCount) == 296 &&
              offsetof(PIObject, words) == 304 && offsetof(PIObject, outlineCount) == 312 &&
              offsetof(PIObject, outline) == 320 && sizeof(PIObject) == 328);

struct PINewObjectParams {
    PIObject* parent; // null: a new root of the import
    PIObject* object; // answer
};
static_assert(offsetof(PINewObjectParams, object) == 8 && sizeof(PINewObjectParams) == 16);

struct PISaveTextureParams {
    void* object;
    PIString* path; // in: a file beside which the texture goes; out: the texture's path
    int32_t saved;  // answer
    int32_t width;  // answer
    int32_t height; // answer
};
static_assert(offsetof(PISaveTextureParams, path) == 8 &&
              offsetof(PISaveTextureParams, saved) == 16 &&
              offsetof(PISaveTextureParams, width) == 20 &&
              offsetof(PISaveTextureParams, height) == 24 && sizeof(PISaveTextureParams) == 32);

struct PIRenderTextureParams {
    void* object;
    int32_t width;    // in and answer
    int32_t height;   // in and answer
    uint32_t* pixels; // answer: from the host's allocator, freed by the handler with FREE
};
static_assert(offsetof(PIRenderTextureParams, width) == 8 &&
              offsetof(PIRenderTextureParams, height) == 12 &&
              offsetof(PIRenderTextureParams, pixels) == 16 && sizeof(PIRenderTextureParams) == 24);

// The name a plug-in library exports its entry under.
#define PI_ENTRY_NAME "PlugInEntry"

// What a plug-in library puts before its entry: the one symbol it exports.
#define PI_EXPORT extern "C" __attribute__((visibility("default")))
