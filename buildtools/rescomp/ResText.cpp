/*
 * Splits source lines into words, turns byte strings back into quoted text, and reads and writes
 * whole files for the compilers. Callers take numbered lines from SourceLines and pass each one
 * with its number to SplitLine, which uses the number in its error messages. SplitLine and Quote
 * are a pair: quoted text is UTF-8 in the source and Windows-1252 bytes in memory, and Quote
 * escapes what could not be read back otherwise.
 */
#include "buildtools/rescomp/ResText.h"

#include <fstream>
#include <sstream>

#include "platform/host/kernel/HostCodePage.h"

namespace rescomp {

namespace {
[[noreturn]] void Fail(int line, const std::string& what) {
    throw ResError("line " + std::to_string(line) + ": " + what);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::vector<Word> SplitLine(const std::string& line, int n) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        Word w;
        // A plain word runs to the next blank, so a quote inside it is an ordinary character; a
        // quoted word ends at its closing quote even with no blank after it.
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w.text += line[i++];
            words.push_back(w);
            continue;
        }
        w.quoted = true;
        ++i;
        std::string utf8;  // a run of plain characters, converted when an escape or the end comes
        auto flush = [&] {
            auto bytes = OSIUtf8ToCp1252(utf8);
            if (!bytes) Fail(n, "text has a character outside Windows-1252");
            w.text += *bytes;
            utf8.clear();
        };
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            // Pending characters must go out before the escape adds to w.text, or the order would
            // change. It also keeps \xHH bytes away from the UTF-8 conversion: \xE9 is stored as
            // the byte 0xE9.
            flush();
            if (i >= line.size()) Fail(n, "unfinished escape");
            const char e = line[i++];
            if (e == '"' || e == '\\') w.text += e;
            else if (e == 'n') w.text += '\n';
            else if (e == 't') w.text += '\t';
            else if (e == 'x') {
                // The length test comes first so that both digits exist; \x41 gives 4 * 16 + 1 =
                // 65.
                if (i + 2 > line.size() || HexDigit(line[i]) < 0 || HexDigit(line[i + 1]) < 0)
                    Fail(n, "bad \\x escape");
                w.text += char(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
                i += 2;
            } else {
                Fail(n, std::string("unknown escape \\") + e);
            }
        }
        if (!closed) Fail(n, "missing closing quote");
        flush();
        words.push_back(w);
    }
    return words;
}

std::string Quote(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "\"";
    // Unsigned, so that c >> 4 stays between 0 and 15 as an index for bytes from 0x80 up.
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || OSICp1252ToUtf8(c).empty()) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += OSICp1252ToUtf8(c);
        }
    }
    return out + "\"";
}

std::vector<std::pair<int, std::string>> SourceLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        // Skipped lines still count, so n matches the line in the file. The line keeps its
        // indentation and any carriage return.
        lines.emplace_back(n, line);
    }
    return lines;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ResError("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw ResError("cannot write " + path);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw ResError("cannot write " + path);
    }
    // The block above closes the stream first, which hands its buffered bytes to the file. Errors
    // thrown before this point leave the file at path as it was.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw ResError("cannot write " + path);
}

}  // namespace rescomp
