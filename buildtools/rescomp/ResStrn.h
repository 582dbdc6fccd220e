// STRN string lists: source text <-> resource bytes.
//   name "List name"
//   entry "language 0 text" "language 1 text"
#pragma once
#include "buildtools/rescomp/ResText.h"

namespace rescomp {
Bytes CompileStrn(const std::string& source);
std::string DecompileStrn(const Bytes& bytes);  // throws ResError on damaged input
}  // namespace rescomp
