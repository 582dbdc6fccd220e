#include "buildtools/rescomp/ResStrn.h"

#include <algorithm>

namespace rescomp {

namespace {
void PutLong(Bytes* b, uint32_t v) {
    const size_t at = b->size();
    b->resize(at + 4);
    for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

void PutCounted(Bytes* b, const std::string& s, int line) {
    if (s.size() > 255) throw ResError("line " + std::to_string(line) + ": text over 255 bytes");
    const size_t at = b->size();
    b->resize(at + 1 + s.size());
    (*b)[at] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), b->begin() + long(at) + 1);
}

// Byte, Long and Text pass through Need first, and at_ stays within the size, so the subtraction
// there cannot wrap.
class Reader {
public:
    explicit Reader(const Bytes& b) : b_(b) {}
    uint8_t Byte() {
        Need(1);
        return b_[at_++];
    }
    uint32_t Long() {
        Need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | b_[at_++];
        return v;
    }
    std::string Text(size_t n) {
        Need(n);
        std::string s(b_.begin() + long(at_), b_.begin() + long(at_ + n));
        at_ += n;
        return s;
    }
    bool AtEnd() const { return at_ == b_.size(); }

private:
    void Need(size_t n) {
        if (b_.size() - at_ < n) throw ResError("truncated STRN resource");
    }
    const Bytes& b_;
    size_t at_ = 0;
};
}  // namespace

Bytes CompileStrn(const std::string& source) {
    std::string name;
    bool haveName = false;
    std::vector<std::vector<std::string>> entries;
    for (const auto& [n, line] : SourceLines(source)) {
        const auto words = SplitLine(line, n);
        if (words.empty()) continue;
        const std::string& key = words[0].text;
        if (words[0].quoted) throw ResError("line " + std::to_string(n) + ": expected a keyword");
        if (key == "name") {
            // The name may be left out, which gives an empty one, but not repeated.
            if (haveName || words.size() != 2 || !words[1].quoted)
                throw ResError("line " + std::to_string(n) + ": name takes one quoted text");
            name = words[1].text;
            haveName = true;
        } else if (key == "entry") {
            std::vector<std::string> texts;
            // Word 0 is the keyword, so texts start at 1; a line with entry alone is valid and
            // gives a count of 0.
            for (size_t i = 1; i < words.size(); ++i) {
                if (!words[i].quoted)
                    throw ResError("line " + std::to_string(n) + ": texts must be quoted");
                texts.push_back(words[i].text);
            }
            // The count of texts is stored in one byte.
            if (texts.size() > 255)
                throw ResError("line " + std::to_string(n) + ": too many languages");
            entries.push_back(texts);
        } else {
            throw ResError("line " + std::to_string(n) + ": unknown keyword " + key);
        }
    }
    Bytes out;
    PutCounted(&out, name, 1);
    PutLong(&out, uint32_t(entries.size()));
    for (const auto& texts : entries) {
        out.resize(out.size() + 1, uint8_t(texts.size()));
        for (const auto& t : texts) PutCounted(&out, t, 0);
    }
    return out;
}

std::string DecompileStrn(const Bytes& bytes) {
    Reader r(bytes);
    std::string out = "name ";
    // The inner Byte is evaluated before Text is entered, so the length is read first, then that
    // many bytes.
    out += Quote(r.Text(r.Byte()));
    out += '\n';
    const uint32_t count = r.Long();
    if (count > 0x7FFFFFFF) throw ResError("negative STRN count");
    // A count larger than the data allocates nothing ahead: the loop ends in an exception once the
    // bytes run out.
    for (uint32_t i = 0; i < count; ++i) {
        out += "entry";
        const int languages = r.Byte();
        for (int k = 0; k < languages; ++k) {
            out += ' ';
            out += Quote(r.Text(r.Byte()));
        }
        out += '\n';
    }
    if (!r.AtEnd()) throw ResError("trailing bytes after the STRN entries");
    return out;
}

}  // namespace rescomp
