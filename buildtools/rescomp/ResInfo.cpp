/*
 * Converts two small indexes between text and big-endian bytes. On the way in, SourceLines
 * supplies numbered lines, each is checked and decoded, and the count is written ahead of the
 * counted names. On the way out, a Reader steps through the bytes once, checks each length before
 * it reads, and refuses leftovers at the end. The picture index has a second way in, through
 * WritePictureIndex, for callers that already hold the entries; the text compiler ends in the same
 * function, so both give the same layout.
 */
#include "buildtools/rescomp/ResInfo.h"

namespace rescomp {

namespace {
void PutCounted(Bytes* b, const std::string& s) {
    if (s.size() > 255) throw ResError("name over 255 bytes");
    b->push_back(uint8_t(s.size()));
    b->insert(b->end(), s.begin(), s.end());
}

void PutLong(Bytes* b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b->push_back(uint8_t(uint32_t(v) >> (24 - 8 * i)));
}

// Keeps a reference to the bytes and the bare `what` pointer, so both must outlive it. at_ never
// passes the size, which keeps the subtraction in Need from wrapping.
class Reader {
public:
    Reader(const Bytes& b, const char* what) : b_(b), what_(what) {}
    uint8_t Byte() {
        Need(1);
        return b_[at_++];
    }
    int32_t Long() {
        Need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | b_[at_++];
        return int32_t(v);
    }
    std::string Counted() {
        const size_t n = Byte();
        Need(n);
        std::string s(b_.begin() + long(at_), b_.begin() + long(at_ + n));
        at_ += n;
        return s;
    }
    void End() const {
        if (at_ != b_.size()) throw ResError(std::string("bytes after the end of the ") + what_);
    }

private:
    void Need(size_t n) const {
        if (b_.size() - at_ < n) throw ResError(std::string("truncated ") + what_);
    }
    const Bytes& b_;
    const char* what_;
    size_t at_ = 0;
};

// A plain name line as Windows-1252 bytes: no quotes, backslashes or control characters.
std::string NameBytes(const std::string& line, int n) {
    for (unsigned char c : line)
        if (c == '"' || c == '\\' || c < 0x20)
            throw ResError("line " + std::to_string(n) + ": a language name is plain text");
    // Wrapping the line in quotes lets SplitLine do the conversion to Windows-1252. The check
    // above rules out quotes and escapes, so exactly one word comes back.
    const auto words = SplitLine("\"" + line + "\"", n);
    return words.at(0).text;
}

// The plain text of a name (the inverse of NameBytes).
std::string NameText(const std::string& bytes) {
    const std::string q = Quote(bytes);
    const std::string inner = q.substr(1, q.size() - 2);
    // A backslash can only come from an escape that Quote had to add, and an empty name would
    // become a blank line that SourceLines skips.
    if (inner.find('\\') != std::string::npos || bytes.empty())
        throw ResError("language name that is no plain text");
    return inner;
}
} // namespace

Bytes CompileLanguages(const std::string& source) {
    std::vector<std::string> names;
    for (const auto& [n, line] : SourceLines(source))
        names.push_back(NameBytes(line, n));
    if (names.size() > 255) throw ResError("more than 255 languages");
    // Braces make one element holding the count; parentheses would make that many zero bytes.
    Bytes b{uint8_t(names.size())};
    for (const auto& name : names)
        PutCounted(&b, name);
    return b;
}

std::string DecompileLanguages(const Bytes& bytes) {
    Reader r(bytes, "language list");
    const int count = r.Byte();
    std::string out;
    for (int i = 0; i < count; ++i)
        out += NameText(r.Counted()) + "\n";
    r.End();
    return out;
}

Bytes WritePictureIndex(const std::vector<PictureEntry>& pictures) {
    Bytes b;
    PutLong(&b, int32_t(pictures.size()));
    for (const auto& [id, name] : pictures) {
        PutLong(&b, id);
        PutCounted(&b, name);
    }
    return b;
}

Bytes CompilePictureIndex(const std::string& source) {
    std::vector<PictureEntry> pictures;
    for (const auto& [n, line] : SourceLines(source)) {
        const auto words = SplitLine(line, n);
        if (words.size() != 3 || words[0].quoted || words[0].text != "picture" || words[1].quoted ||
            !words[2].quoted)
            throw ResError("line " + std::to_string(n) + ": expected picture <id> \"name\"");
        try {
            pictures.emplace_back(std::stoi(words[1].text), words[2].text);
        } catch (const std::logic_error&) {
            throw ResError("line " + std::to_string(n) + ": bad picture id");
        }
    }
    return WritePictureIndex(pictures);
}

std::string DecompilePictureIndex(const Bytes& bytes) {
    Reader r(bytes, "picture index");
    const int32_t count = r.Long();
    if (count < 0) throw ResError("negative picture count");
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        // Read in its own statement because the operands of + have no fixed order, and the id must
        // be taken before the name.
        const int32_t id = r.Long();
        out += "picture " + std::to_string(id) + " " + Quote(r.Counted()) + "\n";
    }
    r.End();
    return out;
}

} // namespace rescomp
