// The plug-ins' buffered file layer: one 64 KB window of the file in memory, absolute and
// relative positioning (chunk writers go back to patch sizes), and the byte savers and loaders
// of big-endian ("Mac") and little-endian ("Win") files. Results: 0 success, 1 a system call
// failed (or a request no file can satisfy), 2 end of file.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

constexpr int32_t kPIFileBufferSize = 65536;
constexpr int32_t kPIFileEnd = 2;

// One open file. Offsets and lengths are signed 32-bit: files of 2 GB or more are refused.
struct PIFileRef {
    int32_t handle = -1; // system file
    int16_t open = 0;    // 1 while the handle is open
    int32_t length = 0;  // raised to the furthest byte written, also while it is buffered
    uint8_t* buffer = nullptr;
    int16_t changed = 0; // the buffer holds bytes not yet written
    int32_t capacity = kPIFileBufferSize;
    int32_t bufferStart = 0;
    int32_t position = 0;
    int32_t bufferEnd = 0; // just past the last valid byte of the buffer
};

// Mode 0 reads an existing file; any other mode reads and writes, creating the file when it
// is missing and keeping its contents; mode 3 also starts at the end. Null on any failure,
// also when the buffer cannot be had (an unbuffered record could not keep its position).
[[nodiscard]] PIFileRef* PIOpenFile(const PIFile* file, int32_t mode);
// The same on a path of any length, as the exporter frame's temporary file needs.
[[nodiscard]] PIFileRef* PIOpenFilePath(const char* path, int32_t mode);
// Writes out the buffer and closes; 1 when writing out or closing fails. The record is
// released in every case.
[[nodiscard]] int32_t PICloseFile(PIFileRef* ref);
// Creates the file when it is missing (an existing file keeps its contents). The Mac file
// type is accepted and not used on this platform.
[[nodiscard]] int32_t PICreateFile(const PIFile* file, uint32_t fileType);

// Mode 0 to offset, 1 by offset, 2 to file length minus offset; other modes leave the
// position. A position below 0 or past 2 GB is refused with 1, the position kept. The buffer
// is reloaded (written out first) when the position leaves it; the end of its bytes counts as
// inside while it has room, so coming back from a size patch costs no system call.
[[nodiscard]] int32_t PISetFilePos(PIFileRef* ref, int32_t mode, int32_t offset);
int32_t PIGetFilePos(const PIFileRef* ref);
int32_t PIGetFileLen(const PIFileRef* ref);
[[nodiscard]] int32_t PILoadFileBuffer(PIFileRef* ref);
[[nodiscard]] int32_t PIFlushFileBuffer(PIFileRef* ref);
// A count of 0 or less writes nothing. On a failure part-way the bytes before the failing one
// are written and the position rests on it.
[[nodiscard]] int32_t PISaveBytes(PIFileRef* ref, const void* source, int32_t count);
// A count of 0 reads nothing; a negative count is refused with 1, the position kept.
[[nodiscard]] int32_t PILoadBytes(PIFileRef* ref, void* destination, int32_t count);
// The file ends at the position.
[[nodiscard]] int32_t PISetFileEOF(PIFileRef* ref);

// Savers: Mac most significant byte first, Win least significant first.
[[nodiscard]] int32_t PISaveCharMac(PIFileRef* ref, int32_t value);
[[nodiscard]] int32_t PISaveShortMac(PIFileRef* ref, int32_t value);
[[nodiscard]] int32_t PISaveIntMac(PIFileRef* ref, int32_t value);
[[nodiscard]] int32_t PISaveFloatMac(PIFileRef* ref, float value);
[[nodiscard]] int32_t PISaveCharWin(PIFileRef* ref, int32_t value);
[[nodiscard]] int32_t PISaveShortWin(PIFileRef* ref, int32_t value);
[[nodiscard]] int32_t PISaveIntWin(PIFileRef* ref, int32_t value);
[[nodiscard]] int32_t PISaveFloatWin(PIFileRef* ref, float value);

// Loaders deliver host order. A Mac loader reverses what it delivers also when the read
// failed: look at the result first.
[[nodiscard]] int32_t PILoad1Mac(PIFileRef* ref, void* out);
[[nodiscard]] int32_t PILoad2Mac(PIFileRef* ref, void* out);
[[nodiscard]] int32_t PILoad4Mac(PIFileRef* ref, void* out);
[[nodiscard]] int32_t PILoad8Mac(PIFileRef* ref, void* out);
[[nodiscard]] int32_t PILoad1Win(PIFileRef* ref, void* out);
[[nodiscard]] int32_t PILoad2Win(PIFileRef* ref, void* out);
[[nodiscard]] int32_t PILoad4Win(PIFileRef* ref, void* out);

// Text savers: no terminator or line end is added.
[[nodiscard]] int32_t PISaveTextCString(PIFileRef* ref, const char* text);
[[nodiscard]] int32_t PISaveTextPIString(PIFileRef* ref, const PIString* text);
[[nodiscard]] int32_t PISaveTextFloat(PIFileRef* ref, float value, int32_t precision);
[[nodiscard]] int32_t PISaveTextInt(PIFileRef* ref, int32_t value);
