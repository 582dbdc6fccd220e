// Lexing and printing of the resource source texts: quoted strings in UTF-8 that stand for
// Windows-1252 bytes, with \" \\ \n \t and \xHH escapes.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

struct ResError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// One source line split into words; a quoted word is returned already decoded to bytes.
struct Word {
    std::string text;  // Windows-1252 bytes for quoted words, the plain word otherwise
    bool quoted = false;
};
std::vector<Word> SplitLine(const std::string& line, int lineNumber);

// Quoted form of Windows-1252 bytes, the inverse of what SplitLine decodes.
std::string Quote(const std::string& bytes);

// Lines of a source file without comments ('#' first on the line) and blank lines.
std::vector<std::pair<int, std::string>> SourceLines(const std::string& text);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const Bytes& bytes);

}  // namespace rescomp
