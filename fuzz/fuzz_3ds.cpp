// The 3DS importer (the plug-in calvenn's reader) over the fuzz host: every node it made holds
// whole triangles within its words and its creation index in its own block.
#include "fuzz/FuzzImportHost.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/3ds/TdsImport.h"

namespace {
void Check(const PIObject* n) {
    for (; n; n = n->next) {
        FuzzTrap(!n->own || n->wordCount % 4 != 0 || n->vertexCount < 0);
        for (int32_t w = 0; w < n->wordCount; w += 4)
            FuzzTrap(n->words[w] != 3);
        Check(n->child);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PIFile file = fuzzhost::InputFile("in.3ds", data, size);
    PIImport3DParams block{fuzzhost::Callback, &file};
    if (tds::OnImport3D(int32_t(sizeof block), &block) == 0) Check(fuzzhost::Roots());
    fuzzhost::ReleaseAll();
    return 0;
}
