// The running process as the operating system knows it: the path of its program file, the
// cores it may run on.
#pragma once
#include <string>

// The absolute path of the running program's file (program text, HostFileNames.h); empty
// when the system cannot tell.
std::string HostRunningProgramPath();
// The cores the running process may run on (a process pinned to some runs on those only);
// at least 1.
int HostUsableCores();
