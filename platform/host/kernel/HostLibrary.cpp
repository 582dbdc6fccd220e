// Plug-in libraries through the dynamic loader. The loader maps a library's segments as its
// headers describe them; a file cut short maps pages past its end, and touching them ends the
// process (SIGBUS). So a file is handed to the loader only when it is a whole 64-bit ELF
// shared object: every header and every segment's file bytes inside the file.
#include "platform/host/kernel/HostLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

bool ReadAt(int fd, void* out, size_t n, off_t at) {
    return ::pread(fd, out, n, at) == ssize_t(n);
}

bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

bool WholeSharedObject(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st {};
    Elf64_Ehdr h{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAt(fd, &h, sizeof h, 0) &&
        std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ELFCLASS64 &&
        h.e_type == ET_DYN && h.e_phentsize == sizeof(Elf64_Phdr) && h.e_phnum > 0) {
        const uint64_t size = uint64_t(st.st_size);
        std::vector<Elf64_Phdr> segments(h.e_phnum);
        ok = Inside(h.e_phoff, uint64_t(h.e_phnum) * sizeof(Elf64_Phdr), size) &&
             ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), off_t(h.e_phoff)) &&
             (h.e_shoff == 0 || Inside(h.e_shoff, uint64_t(h.e_shnum) * h.e_shentsize, size));
        for (const Elf64_Phdr& p : segments)
            ok = ok && Inside(p.p_offset, p.p_filesz, size);
    }
    ::close(fd);
    return ok;
}

} // namespace

void* HostLoadLibrary(const std::string& path) {
    // A path without '/' would be searched for; ours are always full paths.
    if (path.empty() || path.find('/') == std::string::npos) return nullptr;
    if (!WholeSharedObject(path)) return nullptr;
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* HostFindFunction(void* library, const char* name) {
    return library ? ::dlsym(library, name) : nullptr;
}

void HostFreeLibrary(void* library) {
    if (library) ::dlclose(library);
}
