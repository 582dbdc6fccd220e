// The file dialogs' folder listing, type filter and typed-path resolution.
#include "ui/controls/OSIFileBrowser.h"

#include <algorithm>
#include <cstring>

#include "platform/windows/OSIFolders.h"

namespace {

// Lists a folder for the file dialogs and works out which path a typed name means. The constructor
// turns the filter text into types with lower-case suffixes, and Enter reads a folder, drops what
// is hidden or of another type, and sorts the rest. SetType changes only the index, so the rows
// stay as they were until the folder is entered again. Normalise works on the text of a path
// alone, without asking the disk.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string s) {
    for (char& c : s)
        c = Lower(c);
    return s;
}

// "*.cmf;*.obj;" gives ".cmf" and ".obj"; "*" or "*.*" anywhere gives nothing (any file).
std::vector<std::string> Suffixes(const std::string& patterns) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string p = patterns.substr(start, end - start);
        start = end + 1;
        if (p.empty()) continue;
        // Drops the suffixes gathered so far as well: "*.cmf;*" ends as an empty list, which
        // Matches takes as a match for any name.
        if (p == "*" || p == "*.*") return {};
        // Only a leading star is cut off, and the rest is compared as plain text: "*.CMF" becomes
        // ".cmf".
        out.push_back(LowerCase(p[0] == '*' ? p.substr(1) : p));
    }
    return out;
}

bool NameLess(const OSIFileBrowser::Row& a, const OSIFileBrowser::Row& b) {
    if (a.folder != b.folder) return a.folder;
    const std::string la = LowerCase(a.name), lb = LowerCase(b.name);
    // Names that differ only in case are ordered by their exact bytes, so "A.obj" comes before
    // "a.obj" on every read.
    return la != lb ? la < lb : a.name < b.name;
}

} // namespace

OSIFileBrowser::OSIFileBrowser(const char* filter) {
    // The filter text is bounded by the buffer it was built in.
    const char* p = filter;
    while (p && *p) {
        Type t;
        t.label = p;
        p += t.label.size() + 1;
        const std::string patterns = p;
        p += patterns.size() + 1;
        t.suffixes = Suffixes(patterns);
        types_.push_back(std::move(t));
    }
    if (types_.empty()) types_.push_back({"All Files", {}});
}

void OSIFileBrowser::SetType(int32_t index) {
    // The constructor leaves at least one type, so the upper bound is never below 0 and type_
    // stays a valid index.
    type_ = std::clamp(index, 0, int32_t(types_.size()) - 1);
}

bool OSIFileBrowser::Matches(const std::string& name) const {
    const std::vector<std::string>& suffixes = types_[size_t(type_)].suffixes;
    if (suffixes.empty()) return true;
    const std::string lower = LowerCase(name);
    for (const std::string& s : suffixes)
        if (lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0)
            return true;
    return false;
}

bool OSIFileBrowser::Enter(const std::string& folder) {
    // Normalise returns a new string, so a caller may pass folder_ itself, as Reread does.
    folder_ = Normalise(folder);
    rows_.clear();
    std::vector<OSIFolderEntry> entries;
    const bool read = OSIListFolder(folder_, &entries);
    for (OSIFolderEntry& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue; // hidden
        if (!e.folder && !Matches(e.name)) continue;
        rows_.push_back({std::move(e.name), e.folder});
    }
    std::sort(rows_.begin(), rows_.end(), NameLess);
    return read;
}

std::string OSIFileBrowser::Resolve(const std::string& typed) const {
    // Only "~" alone or before a slash means home; "~old" is a plain name in the folder shown.
    if (typed == "~" || typed.rfind("~/", 0) == 0)
        return Normalise(OSIHomeFolder() + typed.substr(1));
    if (!typed.empty() && typed[0] == '/') return Normalise(typed);
    return Normalise(folder_ + "/" + typed);
}

std::string OSIFileBrowser::Parent(const std::string& path) {
    const std::string p = Normalise(path);
    const size_t slash = p.rfind('/');
    // Cutting "/a" at its slash would leave an empty string, so the root is given instead; "/a/b"
    // gives "/a".
    return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}

std::string OSIFileBrowser::LastName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OSIFileBrowser::Normalise(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to take off, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // Each part gets a slash in front, so the result is a full path even for a relative one:
    // "a//b/" gives "/a/b".
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}
