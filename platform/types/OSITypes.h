// Basic scalar types shared by the whole program: status codes and four-character codes.
#pragma once
#include <cstdint>

// 16-bit status of every operation that can fail; 0 is success.
using OSIErr = int16_t;

constexpr OSIErr kOSINoErr = 0;
constexpr OSIErr kOSIErrOpen = 1;         // failed open, not open, or data not recognised
constexpr OSIErr kOSIErrMemory = 257;     // out of memory (also: unknown object type code)
constexpr OSIErr kOSIErrIO = 259;         // a system call on a file failed
constexpr OSIErr kOSIErrEOF = -39;        // end of file
constexpr OSIErr kOSIErrNotAFile = -1302; // a save refused: its target is no regular file

// Four-character code, first character in the most significant byte.
using OSIType = uint32_t;

constexpr OSIType OSIFourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

constexpr OSIType operator""_4cc(const char* s, std::size_t n) {
    return n == 4 ? (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
                        (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]))
                  : throw "four-character code needs four characters";
}
