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
constexpr int32_t kPIHostNewImage = PIFourCC("NIMG");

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
              offsetof(PIExport2DParams, stride) == 32 &&
              offsetof(PIExport2DParams, width) == 36 &&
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

// The name a plug-in library exports its entry under.
#define PI_ENTRY_NAME "PlugInEntry"

// What a plug-in library puts before its entry: the one symbol it exports.
#define PI_EXPORT extern "C" __attribute__((visibility("default")))
