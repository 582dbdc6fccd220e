// File names between the program's text (Windows-1252 bytes) and the system's (UTF-8 bytes).
// Every host call that takes a file name turns it into the system's bytes with
// HostSystemName, and every one that hands a name or path back turns it into program text
// with HostProgramName; the plug-ins' own door to the file calls uses the same conversion.
//
// A name the program's text cannot show (a character without a Windows-1252 byte, or bytes
// that are not UTF-8) keeps its exact bytes: each such character (or stray byte) becomes the
// stand-in '?' followed by its bytes written in the five bytes Windows-1252 leaves undefined.
// Those draw as nothing (the fonts have no glyph for them), so the name shows one '?' per
// character, while the bytes take it back to the same file. No path or extension separator
// is among them, and no case mapping changes them.
#pragma once
#include <string>
#include <string_view>

#include "plugins/sdk/PIFileNames.h"

constexpr char kHostNameStandIn = pinames::kStandIn;

// The system's bytes of a name in program text.
std::string HostSystemName(std::string_view text);
// Program text for the system's bytes of a name. HostSystemName(HostProgramName(b)) == b for
// any bytes b.
std::string HostProgramName(std::string_view bytes);
