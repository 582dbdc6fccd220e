// The material file (.MTL): the tag 'SHDR', the payload size N, then the material's N bytes of
// channel records as a document holds them. No other header, no version.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class OSIFileSpec;
class Shader;

constexpr OSIType kMaterialFileTag = "SHDR"_4cc;
constexpr int32_t kMaterialFileHeaderSize = 8;

// Reads the file's channel records into the material. The records are all read before any is
// taken, so on any failure the material is as it was: 1 for a file that cannot be opened or
// does not begin with the tag (or has a damaged record list), -39 for one that ends before its
// payload, 257 for an element that cannot be read, 259 for a read failure. A channel without
// a record keeps its element; records of other indexes are skipped.
[[nodiscard]] OSIErr ReadMaterialFile(const OSIFileSpec& spec, Shader* material);
// Writes the material to a temporary file beside the target, renamed over it when whole; a
// failed save leaves any old file as it was.
[[nodiscard]] OSIErr WriteMaterialFile(const OSIFileSpec& spec, Shader* material);
