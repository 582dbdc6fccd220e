// Shared helpers of the fuzz targets: a scratch folder for the process and resource sandboxing.
// The targets drop the statuses of what they drive on purpose, with (void): they look for
// crashes, hangs and leaks, not for answers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A new folder <parent>/<prefix>XXXXXX, removed with what it holds when the process ends
// through exit() (as libFuzzer ends a run) or a return from main; empty when it cannot be made.
std::string FuzzTemporaryFolder(const std::string& parent, const std::string& prefix);
// A folder of this process under $TMPDIR (/tmp when unset), made on first use and removed at
// the end; the program and user resource folders point into it. Its path is the program's text,
// as the program's file calls take it (HostSystemName gives the system's bytes).
const std::string& FuzzScratchFolder();
// Writes bytes to a file below the scratch folder and returns its path in the program's text.
std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size);

// Stops the target: a promise of the code under test was broken.
inline void FuzzTrap(bool failed) {
    if (failed) __builtin_trap();
}
