// The resource editor's readers under every language count from 0 to 3: a resource that reads
// is edited, written, read back and written again, and both writes must give the same bytes.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/io/OSIReplaceFile.h"
#include "resedit/OSIResFiles.h"
#include "resedit/OSIResWIND.h"

namespace fuzzresedit {
inline std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Reads the file into a new resource: the resource, or null when the read failed.
template <class T> std::unique_ptr<T> ReadResource(const std::string& path) {
    std::unique_ptr<T> r(T::Create());
    OSIFile file;
    if (file.SetPath(path) || file.Open(0)) return nullptr;
    const OSIErr err = r->Read(file);
    (void)file.Close();
    return err ? nullptr : std::move(r);
}

template <class T, class Edit> void RoundTrip(const uint8_t* data, size_t size, Edit edit) {
    // Scratch files need no flush to the disk.
    static const bool unsynced = (OSIReplaceFile::SetSyncForBenchmarks(false), true);
    (void)unsynced;
    const std::string in = FuzzWriteFile("resedit-in.res", data, size);
    const std::string out1 = FuzzScratchFolder() + "/resedit-1.res";
    const std::string out2 = FuzzScratchFolder() + "/resedit-2.res";
    for (int languages = 0; languages < 4; ++languages) {
        OSIResLanguageList.Clear();
        for (int i = 0; i < languages; ++i)
            OSIResLanguageList.NewString();
        std::unique_ptr<T> r = ReadResource<T>(in);
        if (!r) continue;
        r->AddLanguage();
        r->RemoveLanguage(0);
        edit(*r);
        FuzzTrap(OSIResWriteFile(out1, [&](OSIFile& f) { return r->Write(f); }) != 0);
        std::unique_ptr<T> again = ReadResource<T>(out1);
        FuzzTrap(!again);
        FuzzTrap(OSIResWriteFile(out2, [&](OSIFile& f) { return again->Write(f); }) != 0);
        FuzzTrap(Bytes(out1) != Bytes(out2));
    }
    OSIResLanguageList.Clear();
}
} // namespace fuzzresedit
