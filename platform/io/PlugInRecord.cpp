// The file-type side of a plug-in registry record: filter patterns, default extension and the
// test of a file name against the extensions.
#include "platform/io/PlugInRecord.h"

#include <cstring>
#include <string_view>

namespace {
// Calls `each` with every '.'-token of a space-separated list, in order, until it returns false.
template <class F> void ForEachExtension(std::string_view list, F&& each) {
    size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && list[at] == ' ')
            ++at;
        size_t end = at;
        while (end < list.size() && list[end] != ' ')
            ++end;
        if (end > at && list[at] == '.' && !each(list.substr(at, end - at))) return;
        at = end;
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

bool PlugInRecord::AppendFilterPatterns(char* buffer, int32_t capacity, int32_t* offset) const {
    int32_t needed = 0;
    ForEachExtension(extensions.View(), [&](std::string_view e) {
        needed += int32_t(e.size()) + 2;
        return true;
    });
    if (*offset + needed > capacity) return false;
    ForEachExtension(extensions.View(), [&](std::string_view e) {
        buffer[(*offset)++] = '*';
        std::memcpy(buffer + *offset, e.data(), e.size());
        *offset += int32_t(e.size());
        buffer[(*offset)++] = ';';
        return true;
    });
    return true;
}

void PlugInRecord::GetDefaultExtension(OSIString* out) const {
    *out = OSIString(".txt");
    ForEachExtension(extensions.View(), [&](std::string_view e) {
        out->SetBytes(e.data(), int(e.size()));
        return false;
    });
}

bool PlugInRecord::MatchesFileName(const OSIString& fileName) const {
    const std::string_view name = fileName.View();
    bool match = false;
    ForEachExtension(extensions.View(), [&](std::string_view e) {
        if (e.size() > name.size()) return true;
        const std::string_view tail = name.substr(name.size() - e.size());
        match = true;
        for (size_t i = 0; i < e.size(); ++i) {
            if (Lower(tail[i]) != Lower(e[i])) {
                match = false;
                break;
            }
        }
        return !match;
    });
    return match;
}
