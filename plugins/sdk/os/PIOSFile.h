// The plug-ins' one door to the operating system's file calls. Plug-ins cannot link the
// platform layer, so the support library reaches the system here and nowhere else. Handles
// are plain ints (-1 for none); offsets are 64-bit; every call reports failure as false or -1.
// Paths in and out are program text, as the program hands them over; each call turns them into
// the system's bytes (PIFileNames.h), as the program's own file calls do.
#pragma once
#include <cstdint>
#include <string>

namespace pios {

// Opens a regular file: read only, or read-write and created when missing. Its length goes
// to *length. -1 when it cannot be opened or is no regular file.
int Open(const std::string& path, bool write, int64_t* length);
// Reads or writes exactly count bytes at offset, whatever the file position.
bool ReadAt(int handle, int64_t offset, void* bytes, int32_t count);
bool WriteAt(int handle, int64_t offset, const void* bytes, int32_t count);
bool Truncate(int handle, int64_t length);
bool Close(int handle);

// The file a save of path writes: path itself, or the file its links lead to. Empty when a
// link cannot be followed or the file is not a regular one.
std::string SaveTarget(const std::string& path);
// A new, empty file of our own in the folder of target, opened read-write; its path goes to
// *temporary. -1 when none can be made.
int CreateTemporaryBeside(const std::string& target, std::string* temporary);
// Puts the finished temporary file in place of target: flushed to the disk, given the old
// file's permissions, renamed over it. False (and nothing renamed) on failure.
bool CommitTemporary(const std::string& temporary, const std::string& target);
void Remove(const std::string& path);

} // namespace pios
