#include "buildtools/rescomp/ResWind.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace rescomp {

namespace {

constexpr int16_t kComputed = -32000; // horizontal position asking for a computed place

[[noreturn]] void Fail(int line, const std::string& what) {
    throw ResError("line " + std::to_string(line) + ": " + what);
}

void PutBytes(Bytes* b, uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i)
        b->push_back(uint8_t(v >> (8 * i)));
}

void PutCounted(Bytes* b, const std::string& s, int line) {
    if (s.size() > 255) Fail(line, "text over 255 bytes");
    b->push_back(uint8_t(s.size()));
    b->insert(b->end(), s.begin(), s.end());
}

// A plain number word within [low, high]; hexadecimal with 0x.
int64_t Number(const Word& w, int64_t low, int64_t high, int line) {
    // An empty word is refused here because strtoll would leave end on the terminator and return
    // 0, which the test below would take as a number.
    if (w.quoted || w.text.empty()) Fail(line, "expected a number");
    // strtoll sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    // Base 0 picks the base from the prefix: 0x10 is 16 and 010 is 8. *end catches leftovers such
    // as 12x.
    const long long v = std::strtoll(w.text.c_str(), &end, 0);
    if (errno || *end || v < low || v > high) Fail(line, "bad number " + w.text);
    return v;
}

// Cursor over the words of one line.
struct Words {
    const std::vector<Word>& w;
    size_t at;
    int line;
    const Word& Next() {
        if (at >= w.size()) Fail(line, "line ends too early");
        return w[at++];
    }
    void Keyword(const char* k) {
        const Word& x = Next();
        if (x.quoted || x.text != k) Fail(line, std::string("expected ") + k);
    }
    int16_t Short() { return int16_t(Number(Next(), -32768, 32767, line)); }
    int32_t Long() { return int32_t(Number(Next(), INT32_MIN, INT32_MAX, line)); }
    // The range spans signed and unsigned spellings, so -1 and 0xFFFFFFFF give the same 32 bits.
    uint32_t Flags() { return uint32_t(Number(Next(), INT32_MIN, UINT32_MAX, line)); }
    // Quoted texts up to the keyword `stop` (or the line's end when stop is null).
    std::vector<std::string> Texts(const char* stop) {
        std::vector<std::string> out;
        // Only an unquoted stop word ends the list: "params" in quotes is still a text. The stop
        // word itself is left for the caller's Keyword.
        while (at < w.size() && !(stop && !w[at].quoted && w[at].text == stop)) {
            if (!w[at].quoted) Fail(line, "texts must be quoted");
            out.push_back(w[at++].text);
        }
        if (out.size() > 255) Fail(line, "too many languages");
        return out;
    }
    void End() {
        if (at != w.size()) Fail(line, "unexpected words at the end");
    }
};

void PutMultiLang(Bytes* b, const std::vector<std::string>& texts, int line) {
    b->push_back(uint8_t(texts.size()));
    for (const auto& t : texts)
        PutCounted(b, t, line);
}

class Reader {
public:
    explicit Reader(const Bytes& b) : b_(b) {}
    uint32_t Get(int width) {
        if (b_.size() - at_ < size_t(width)) throw ResError("truncated WIND resource");
        uint32_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | b_[at_++];
        return v;
    }
    int16_t Short() { return int16_t(Get(2)); }
    int32_t Long() { return int32_t(Get(4)); }
    std::string Text(size_t n) {
        if (b_.size() - at_ < n) throw ResError("truncated WIND resource");
        std::string s(b_.begin() + long(at_), b_.begin() + long(at_ + n));
        at_ += n;
        return s;
    }
    std::string Texts() {
        std::string out;
        const int languages = int(Get(1));
        for (int k = 0; k < languages; ++k) {
            out += ' ';
            out += Quote(Text(Get(1)));
        }
        return out;
    }
    bool AtEnd() const { return at_ == b_.size(); }

private:
    const Bytes& b_;
    size_t at_ = 0;
};

// Two statements fix the order of the reads, which the operands of a single + expression would
// not.
std::string Pair(Reader& r) {
    const int v = r.Short();
    const int h = r.Short();
    return std::to_string(v) + " " + std::to_string(h);
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

} // namespace

Bytes CompileWind(const std::string& source) {
    std::string name;
    std::vector<std::string> title;
    int16_t pos[2] = {40, 40}, size[2] = {100, 100}, minSize[2] = {0, 0}, maxSize[2] = {0, 0};
    uint32_t flags = 0;
    Bytes controls;
    bool seen[7] = {};
    const char* const headerKeys[] = {"name",    "title",   "position", "size",
                                      "minsize", "maxsize", "flags"};
    for (const auto& [n, line] : SourceLines(source)) {
        const auto words = SplitLine(line, n);
        if (words.empty()) continue;
        if (words[0].quoted) Fail(n, "expected a keyword");
        // Starts at 1, past the keyword; the End call after the switch then demands that the case
        // has used up the line.
        Words w{words, 1, n};
        const std::string& key = words[0].text;
        // k becomes the index of the header keyword, which is also its case number below; 7 means
        // none matched and leads to default. The order of headerKeys and the case numbers must
        // therefore change together.
        int k = 0;
        while (k < 7 && key != headerKeys[k])
            ++k;
        if (k < 7) {
            if (seen[k]) Fail(n, key + " given twice");
            // controls fills as soon as one control is read, so it also marks the end of the
            // header part.
            if (!controls.empty()) Fail(n, key + " after the first control");
            seen[k] = true;
        }
        switch (k) {
        case 0: {
            const auto t = w.Texts(nullptr);
            if (t.size() != 1) Fail(n, "name takes one quoted text");
            name = t[0];
            break;
        }
        case 1:
            title = w.Texts(nullptr);
            break;
        case 2:
            if (words.size() == 2 && !words[1].quoted &&
                (words[1].text == "centred" || words[1].text == "high")) {
                // Stored as 0 or 1 in the first value, with kComputed in the second to tell it
                // from a plain position.
                pos[0] = words[1].text == "centred" ? 0 : 1;
                pos[1] = kComputed;
                // Both words were read directly, so the cursor is moved past them for End to pass.
                w.at = 2;
            } else {
                pos[0] = w.Short();
                pos[1] = w.Short();
            }
            break;
        case 3:
            size[0] = w.Short();
            size[1] = w.Short();
            break;
        case 4:
            minSize[0] = w.Short();
            minSize[1] = w.Short();
            break;
        case 5:
            maxSize[0] = w.Short();
            maxSize[1] = w.Short();
            break;
        case 6:
            flags = w.Flags();
            break;
        default: {
            if (key != "control") Fail(n, "unknown keyword " + key);
            const Word& kind = w.Next();
            if (!kind.quoted || kind.text.size() != 4) Fail(n, "a kind is four quoted characters");
            if (kind.text == "END ") Fail(n, "END is written by the compiler");
            controls.insert(controls.end(), kind.text.begin(), kind.text.end());
            w.Keyword("id");
            PutBytes(&controls, uint32_t(w.Long()), 4);
            w.Keyword("flags");
            PutBytes(&controls, w.Flags(), 4);
            w.Keyword("rect");
            for (int i = 0; i < 4; ++i)
                PutBytes(&controls, uint16_t(w.Short()), 2);
            w.Keyword("title");
            PutMultiLang(&controls, w.Texts("params"), n);
            w.Keyword("params");
            for (int i = 0; i < 3; ++i)
                PutBytes(&controls, uint32_t(w.Long()), 4);
            break;
        }
        }
        w.End();
    }
    Bytes out;
    PutCounted(&out, name, 1);
    PutMultiLang(&out, title, 1);
    for (const int16_t* p : {pos, size, minSize, maxSize}) {
        PutBytes(&out, uint16_t(p[0]), 2);
        PutBytes(&out, uint16_t(p[1]), 2);
    }
    PutBytes(&out, flags, 4);
    out.insert(out.end(), controls.begin(), controls.end());
    out.insert(out.end(), {'E', 'N', 'D', ' '});
    return out;
}

std::string DecompileWind(const Bytes& bytes) {
    Reader r(bytes);
    std::string out = "name " + Quote(r.Text(r.Get(1))) + "\n";
    out += "title" + r.Texts() + "\n";
    const int v = r.Short(), h = r.Short();
    // Only 0 and 1 have a keyword; with another first value, such as 5 -32000, the numbers are
    // printed and compile back to the same bytes.
    if (h == kComputed && (v == 0 || v == 1))
        out += std::string("position ") + (v == 0 ? "centred" : "high") + "\n";
    else
        out += "position " + std::to_string(v) + " " + std::to_string(h) + "\n";
    out += "size " + Pair(r) + "\n";
    out += "minsize " + Pair(r) + "\n";
    out += "maxsize " + Pair(r) + "\n";
    out += "flags " + Hex(r.Get(4)) + "\n";
    // No count is stored, so the loop runs until the end mark; if it is missing, Text throws when
    // the bytes run out.
    for (;;) {
        const std::string kind = r.Text(4);
        if (kind == "END ") break;
        out += "control " + Quote(kind);
        out += " id " + std::to_string(r.Long());
        out += " flags " + Hex(r.Get(4));
        out += " rect";
        for (int i = 0; i < 4; ++i)
            out += " " + std::to_string(r.Short());
        out += " title" + r.Texts();
        out += " params";
        for (int i = 0; i < 3; ++i)
            out += " " + std::to_string(r.Long());
        out += "\n";
    }
    if (!r.AtEnd()) throw ResError("trailing bytes after the END record");
    return out;
}

} // namespace rescomp
