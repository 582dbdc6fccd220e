// WIND window templates: source text <-> resource bytes.
//   name "Template name"
//   title "language 0" "language 1"
//   position <v> <h>        (or: position centred / position high)
//   size <height> <width>
//   minsize <height> <width>
//   maxsize <height> <width>
//   flags 0x480
//   control "BUTT" id 1 flags 0x30 rect <top> <left> <bottom> <right> title "OK" params 0 0 0
// (the three params are p1, p2 and p3; a title without texts reads as an empty title)
// The control records end with "END ", which the compiler writes.
#pragma once
#include "buildtools/rescomp/ResText.h"

namespace rescomp {
Bytes CompileWind(const std::string& source);
std::string DecompileWind(const Bytes& bytes); // throws ResError on damaged input
} // namespace rescomp
