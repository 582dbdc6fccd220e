// The file-type side of a plug-in registry record: the extension tokens, filter patterns,
// default extension and the test of a file name against the extensions.
#include "platform/io/PlugInRecord.h"

#include <string_view>

namespace {
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

bool PlugInRecord::NextExtensionToken(int* start, int* length) const {
    *start += *length + 1;
    *length = 0;
    if (*start > extensions.Length()) return false;
    int at = *start;
    while (at <= extensions.Length() && extensions.At(at) != ' ')
        ++at;
    *length = at - *start;
    return true;
}

namespace {
// Calls `each` with every '.'-token of the record's list, in order, until it returns false.
template <class F> void ForEachExtension(const PlugInRecord& r, F&& each) {
    int start = 0, length = 0;
    while (r.NextExtensionToken(&start, &length)) {
        if (length > 0 && r.extensions.At(start) == '.' &&
            !each(std::string_view(r.extensions.Chars() + start - 1, size_t(length))))
            return;
    }
}
} // namespace

void PlugInRecord::AppendFilterPatterns(std::string* out) const {
    ForEachExtension(*this, [&](std::string_view e) {
        out->push_back('*');
        out->append(e);
        out->push_back(';');
        return true;
    });
}

void PlugInRecord::GetDefaultExtension(OSIString* out) const {
    *out = OSIString(".txt");
    ForEachExtension(*this, [&](std::string_view e) {
        out->SetBytes(e.data(), int(e.size()));
        return false;
    });
}

bool PlugInRecord::MatchesFileName(const OSIString& fileName) const {
    const std::string_view name = fileName.View();
    bool match = false;
    ForEachExtension(*this, [&](std::string_view e) {
        if (e.size() > name.size()) return true;
        const std::string_view tail = name.substr(name.size() - e.size());
        match = true;
        for (size_t i = 0; i < e.size() && match; ++i)
            match = Upper(tail[i]) == Upper(e[i]);
        return !match;
    });
    return match;
}
