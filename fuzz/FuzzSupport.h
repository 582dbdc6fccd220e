// Shared helpers of the fuzz targets: a scratch folder for the process and resource sandboxing.
// The targets drop the statuses of what they drive on purpose, with (void): they look for
// crashes, hangs and leaks, not for answers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A folder of this process, made on first use; the program and user resource folders point
// into it.
const std::string& FuzzScratchFolder();
// Writes bytes to a file below the scratch folder and returns its path.
std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size);

// Stops the target: a promise of the code under test was broken.
inline void FuzzTrap(bool failed) {
    if (failed) __builtin_trap();
}
