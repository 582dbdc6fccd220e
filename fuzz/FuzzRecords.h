// Object records read from fuzz bytes as a document body is read, and the round trip every
// record that reads must pass: a size pass equal to the bytes written, and the bytes read again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "scene/object/Object.h"

// Reads the records of a body of `size` bytes into the scene. Only scene objects may stand at
// the top, as in a document (a material there would live in no list).
[[nodiscard]] OSIErr FuzzReadRecords(OSIFile* f, int32_t size);

// Reads the file at `path` as a body of records; on success hands every root object to
// `exercise`, writes them all to a scratch file named `name`.out, and reads that back. Any
// broken promise traps. The scene is empty afterwards.
void FuzzRecordRoundTrip(const std::string& path, const std::string& name,
                         const std::function<void(Object*)>& exercise);
