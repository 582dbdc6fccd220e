// Writing one file of the edited folder: the body goes to a temporary file that replaces the
// old file only once all of it is written, so a failed save leaves the old file as it was.
#pragma once
#include <functional>
#include <string>

#include "platform/io/OSIFile.h"

[[nodiscard]] OSIErr OSIResWriteFile(const std::string& path,
                                     const std::function<OSIErr(OSIFile&)>& body);
// Tests: the n-th following file write (1 = the next one) fails with 259; 0 turns it off.
void OSIResFailWriteForTesting(int n);
