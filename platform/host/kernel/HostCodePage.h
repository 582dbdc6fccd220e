// Conversion between program text (Windows-1252 bytes) and UTF-8 at the boundaries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code page leaves
// undefined.
uint32_t OSICp1252CodePoint(uint8_t byte);
// UTF-8 for one Windows-1252 byte; empty for the five bytes the code page leaves undefined.
std::string OSICp1252ToUtf8(uint8_t byte);
// Whole text; undefined bytes come back as nullopt.
std::optional<std::string> OSICp1252ToUtf8(const std::string& text);
// The Windows-1252 byte of a code point; -1 when the code page has none.
int OSICp1252Byte(uint32_t codePoint);
// Windows-1252 for UTF-8 text; nullopt when a character has no Windows-1252 byte or the
// UTF-8 is malformed.
std::optional<std::string> OSIUtf8ToCp1252(const std::string& utf8);
