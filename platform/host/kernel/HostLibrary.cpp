// Plug-in libraries through the dynamic loader. The loader maps a library's segments as its
// headers describe them and then works on that memory: a file cut short maps pages past its
// end, and touching them ends the process (SIGBUS); a segment that reaches past the mapped
// ones (an oversized RELRO range the loader write-protects, a dynamic section or note read
// where nothing is mapped) ends it too. So a file is handed to the loader only when it is a
// whole 64-bit ELF shared object: every header and every segment's file bytes inside the file,
// and every segment the loader reads or changes inside the loadable segments' memory. A shared
// object of another class or byte order (a 32-bit library) is never handed to it: the loader
// would only turn it away.
#include "platform/host/kernel/HostLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/host/kernel/HostFileNames.h"

namespace {

bool ReadAt(int fd, void* out, size_t n, off_t at) {
    return ::pread(fd, out, n, at) == ssize_t(n);
}

bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// The memory of the loadable segments, each to the end of its last page (the loader maps
// whole pages), merged where they touch: sorted, disjoint ranges [first, second).
std::vector<std::pair<uint64_t, uint64_t>> LoadedMemory(const std::vector<Elf64_Phdr>& segments,
                                                        bool* ok) {
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const Elf64_Phdr& p : segments) {
        if (p.p_type != PT_LOAD || p.p_memsz == 0) continue;
        const uint64_t end = p.p_vaddr + p.p_memsz;
        if (end < p.p_vaddr || end > UINT64_MAX - page) {
            *ok = false;
            return {};
        }
        ranges.emplace_back(p.p_vaddr, (end + page - 1) / page * page);
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& r : ranges)
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    return merged;
}

// A segment the loader works on lies within the loadable segments' memory. The thread-local
// template's memory beyond its file image is made per thread, outside them.
bool InLoadedMemory(const Elf64_Phdr& p, const std::vector<std::pair<uint64_t, uint64_t>>& loaded) {
    if (p.p_type == PT_NULL || p.p_type == PT_LOAD || p.p_type == PT_GNU_STACK) return true;
    const uint64_t size = p.p_type == PT_TLS ? p.p_filesz : p.p_memsz;
    if (size == 0) return true;
    const uint64_t end = p.p_vaddr + size;
    if (end < p.p_vaddr) return false;
    for (const auto& r : loaded)
        if (p.p_vaddr >= r.first && end <= r.second) return true;
    return false;
}

constexpr unsigned char kOurData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// An unsigned field of `width` bytes at `at`, in the byte order the file's header names.
uint64_t Field(const unsigned char* bytes, size_t at, int width, bool big) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v = v << 8 | bytes[at + size_t(big ? i : width - 1 - i)];
    return v;
}

// An ELF file of another class or byte order than this program's, from its first bytes: a
// shared object built for another machine (kDamaged: unusable, and said so), a program among
// them (one that names an interpreter) or anything else (kNotALibrary).
HostLibraryCheck CheckForeign(int fd, const unsigned char (&header)[sizeof(Elf64_Ehdr)],
                              uint64_t size) {
    const bool wide = header[EI_CLASS] == ELFCLASS64, big = header[EI_DATA] == ELFDATA2MSB;
    if ((!wide && header[EI_CLASS] != ELFCLASS32) ||
        (!big && header[EI_DATA] != ELFDATA2LSB) || Field(header, 16, 2, big) != ET_DYN)
        return HostLibraryCheck::kNotALibrary;
    // e_phoff, e_phentsize and e_phnum of Elf32_Ehdr or Elf64_Ehdr.
    const uint64_t table = wide ? Field(header, 32, 8, big) : Field(header, 28, 4, big);
    const uint64_t entry = Field(header, wide ? 54 : 42, 2, big);
    const uint64_t count = Field(header, wide ? 56 : 44, 2, big);
    // Headers that do not fit the file: a library cut short.
    if (entry < 4 || !Inside(table, count * entry, size)) return HostLibraryCheck::kDamaged;
    std::vector<unsigned char> headers(count * entry);
    if (!ReadAt(fd, headers.data(), headers.size(), off_t(table)))
        return HostLibraryCheck::kDamaged;
    for (uint64_t i = 0; i < count; ++i)
        if (Field(headers.data(), i * entry, 4, big) == PT_INTERP)
            return HostLibraryCheck::kNotALibrary;
    return HostLibraryCheck::kDamaged;
}

// `program` is set for a shared object that names an interpreter: most often a program built
// position-independent, which the loader will not load as a library.
HostLibraryCheck CheckSharedObject(const std::string& path, bool* program) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return HostLibraryCheck::kNotALibrary;
    HostLibraryCheck check = HostLibraryCheck::kNotALibrary;
    struct stat st {};
    unsigned char header[sizeof(Elf64_Ehdr)] = {};
    Elf64_Ehdr h{};
    const bool elf = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     ReadAt(fd, header, EI_NIDENT, 0) &&
                     std::memcmp(header, ELFMAG, SELFMAG) == 0;
    const bool ours = elf && header[EI_CLASS] == ELFCLASS64 && header[EI_DATA] == kOurData;
    if (elf && !ours) {
        // The 32-bit header is shorter than ours: read what the file holds of the longer one.
        const size_t got = std::min<uint64_t>(uint64_t(st.st_size), sizeof header);
        if (ReadAt(fd, header, got, 0))
            check = CheckForeign(fd, header, uint64_t(st.st_size));
    }
    if (ours && ReadAt(fd, &h, sizeof h, 0) && h.e_type == ET_DYN) {
        // A 64-bit shared object from here on: what is wrong with it is a damage.
        const uint64_t size = uint64_t(st.st_size);
        bool ok = h.e_phentsize == sizeof(Elf64_Phdr) && h.e_phnum > 0 &&
                  Inside(h.e_phoff, uint64_t(h.e_phnum) * sizeof(Elf64_Phdr), size) &&
                  (h.e_shoff == 0 || Inside(h.e_shoff, uint64_t(h.e_shnum) * h.e_shentsize, size));
        std::vector<Elf64_Phdr> segments(ok ? h.e_phnum : 0);
        ok = ok &&
             ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), off_t(h.e_phoff));
        for (const Elf64_Phdr& p : segments)
            ok = ok && Inside(p.p_offset, p.p_filesz, size);
        const std::vector<std::pair<uint64_t, uint64_t>> loaded =
            ok ? LoadedMemory(segments, &ok) : std::vector<std::pair<uint64_t, uint64_t>>();
        for (const Elf64_Phdr& p : segments) {
            ok = ok && InLoadedMemory(p, loaded);
            *program = *program || p.p_type == PT_INTERP;
        }
        check = ok ? HostLibraryCheck::kLoadable : HostLibraryCheck::kDamaged;
    }
    ::close(fd);
    return check;
}

} // namespace

void* HostLoadLibrary(const std::string& programPath, HostLibraryCheck* check) {
    const std::string path = HostSystemName(programPath);
    HostLibraryCheck found = HostLibraryCheck::kNotALibrary;
    bool program = false;
    // A path without '/' would be searched for; ours are always full paths.
    if (!path.empty() && path.find('/') != std::string::npos)
        found = CheckSharedObject(path, &program);
    if (check) *check = found;
    if (found != HostLibraryCheck::kLoadable) return nullptr;
    void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A library the loader still turns away (a segment larger than memory, another machine's
    // code, a library it needs that is not there) is as unusable as a damaged one; a program
    // it turns away is no library at all.
    if (!loaded && check)
        *check = program ? HostLibraryCheck::kNotALibrary : HostLibraryCheck::kDamaged;
    return loaded;
}

void* HostFindFunction(void* library, const char* name) {
    return library ? ::dlsym(library, name) : nullptr;
}

void HostFreeLibrary(void* library) {
    if (library) ::dlclose(library);
}
