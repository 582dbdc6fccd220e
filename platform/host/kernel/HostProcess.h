// The running process as the operating system knows it: the path of its program file.
#pragma once
#include <string>

// The absolute path of the running program's file; empty when the system cannot tell.
std::string HostRunningProgramPath();
