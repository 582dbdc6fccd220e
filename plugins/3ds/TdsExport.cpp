#include "plugins/3ds/TdsExport.h"

#include <cstring>
#include <new>
#include <vector>

#include "plugins/3ds/TdsFormat.h"
#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIStrings.h"

namespace tds {
namespace {
constexpr uint32_t kFileType = uint32_t(PIFourCC("TEXT"));
constexpr int32_t kVersion = 3;
constexpr int16_t kKeyframerRevision = 5;
constexpr uint16_t kAllEdgesVisible = 7;
// Parent node numbers are written as I16.
constexpr int32_t kMaxParentNode = 32767;

struct Writer {
    PIFileRef* file;
    PIHostCallback cb;
    const PIFile* target;
};

// Header, body, then the length (header included) patched in once the body is written.
template <class Body> int32_t SaveChunk(PIFileRef* f, uint16_t id, Body body) {
    const int32_t start = PIGetFilePos(f);
    if (int32_t err = PISaveShortWin(f, id)) return err;
    if (int32_t err = PISaveIntWin(f, 0)) return err;
    if (int32_t err = body()) return err;
    const int32_t end = PIGetFilePos(f);
    if (int32_t err = PISetFilePos(f, 0, start + 2)) return err;
    if (int32_t err = PISaveIntWin(f, end - start)) return err;
    return PISetFilePos(f, 0, end);
}

// The object's name up to its first zero byte, at most 255 bytes, and the zero.
void GetGrupObjName(PIHostCallback cb, void* object, char* text) {
    PIString name{};
    (void)PIObjectInfo_Name(cb, object, &name);
    PIStringToCString(&name, text);
}

uint16_t Max_StrLen(const char* text) {
    return uint16_t(std::strlen(text));
}

int32_t SaveName(PIFileRef* f, const char* text) {
    return PISaveBytes(f, text, Max_StrLen(text) + 1);
}

// One element array, refused above kMaxCount entries, written after its U16 count and given
// back on every path.
template <class T, class Get, class Put>
int32_t SaveElements(const Writer& w, void* o, Get get, Put put) {
    int32_t count = 0;
    T* array = get(w.cb, o, &count);
    if (!array) return 1;
    int32_t err =
        count < 0 || count > kMaxCount ? kPIErrContentRefused : PISaveShortWin(w.file, count);
    for (int32_t i = 0; i < count && !err; ++i)
        err = put(array, i);
    (void)PIFreeObjectElement(w.cb, array);
    return err;
}

// (x, y, z) of the host as (x, -z, y): a rotation, so corners keep their order.
int32_t SaveVertices(const Writer& w, void* o) {
    return SaveElements<PIVector3f>(w, o, PIGetObjectElement_Coords, [&](PIVector3f* a, int32_t i) {
        int32_t err = PISaveFloatWin(w.file, a[i].x);
        if (!err) err = PISaveFloatWin(w.file, -a[i].z);
        if (!err) err = PISaveFloatWin(w.file, a[i].y);
        return err;
    });
}

int32_t SaveTriangles(const Writer& w, void* o) {
    return SaveElements<int32_t>(w, o, PIGetObjectElement_FIndexes, [&](int32_t* a, int32_t i) {
        const int32_t* t = a + 4 * i;
        int32_t err = 0;
        for (const int32_t v : {t[1], t[2], t[3], int32_t(kAllEdgesVisible)})
            if (!err) err = PISaveShortWin(w.file, v);
        return err;
    });
}

int32_t SaveUV(const Writer& w, void* o) {
    return SaveElements<PIVector2f>(w, o, PIGetObjectElement_VUV, [&](PIVector2f* a, int32_t i) {
        int32_t err = PISaveFloatWin(w.file, a[i].u);
        if (!err) err = PISaveFloatWin(w.file, a[i].v);
        return err;
    });
}

int32_t SaveNamedObject(const Writer& w, void* o) {
    PIFileRef* f = w.file;
    char name[256];
    GetGrupObjName(w.cb, o, name);
    if (int32_t err = SaveName(f, name)) return err;
    return SaveChunk(f, kTriangleMesh, [&] {
        int32_t err = SaveChunk(f, kVertexList, [&] { return SaveVertices(w, o); });
        if (!err) err = SaveChunk(f, kFaceList, [&] { return SaveTriangles(w, o); });
        if (!err) err = SaveChunk(f, kMappingList, [&] { return SaveUV(w, o); });
        return err;
    });
}

// Each object's texture is saved beside the file before its mesh block; the file does not
// name it.
int32_t SaveObjects(const Writer& w, void* first) {
    for (void* o = first; o; o = PIObjectInfo_NextLinearObject(w.cb, o)) {
        PIString texture{};
        if (PISaveObjectTexture(w.cb, o, &w.target->path, &texture, nullptr, nullptr, nullptr))
            return 1;
        if (int32_t err = SaveChunk(w.file, kNamedObject, [&] { return SaveNamedObject(w, o); }))
            return err;
    }
    return 0;
}

int32_t SaveNode(const Writer& w, void* o, int32_t parent) {
    PIFileRef* f = w.file;
    return SaveChunk(f, kObjectNode, [&] {
        return SaveChunk(f, kNodeHierarchy, [&] {
            char name[256];
            GetGrupObjName(w.cb, o, name);
            int32_t err = SaveName(f, name);
            for (const int32_t v : {0, 0, parent})
                if (!err) err = PISaveShortWin(f, v);
            return err;
        });
    });
}

// Nodes numbered in the order written, depth first (an object, its children, its next
// sibling); each carries its parent's number, -1 at the top. The walk keeps its own stack, so
// a deep tree never deepens the machine's. A parent number past the I16 field refuses the
// export rather than writing a wrong tree.
int32_t SaveHierarchy(const Writer& w, void* first) {
    struct Chain {
        void* next;     // the next object of this sibling chain to write
        int32_t parent; // the chain's parent node
    };
    std::vector<Chain> chains;
    int32_t counter = -1;
    try {
        chains.push_back({first, -1});
        while (!chains.empty()) {
            Chain& chain = chains.back();
            void* o = chain.next;
            if (!o) {
                chains.pop_back();
                continue;
            }
            chain.next = PIObjectInfo_NextObject(w.cb, o);
            if (chain.parent > kMaxParentNode) return kPIErrContentRefused;
            if (int32_t err = SaveNode(w, o, chain.parent)) return err;
            ++counter;
            if (void* child = PIObjectInfo_ChildObject(w.cb, o)) chains.push_back({child, counter});
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int32_t SaveKeyframer(const Writer& w, void* first) {
    PIFileRef* f = w.file;
    int32_t err = SaveChunk(f, kKeyframerHeader, [&] {
        int32_t e = PISaveShortWin(f, kKeyframerRevision);
        if (!e) e = SaveName(f, "MAXSCENE");
        if (!e) e = PISaveIntWin(f, 1);
        return e;
    });
    if (!err)
        err = SaveChunk(f, kKeyframerFrames, [&] {
            int32_t e = PISaveIntWin(f, 0);
            if (!e) e = PISaveIntWin(f, 1);
            return e;
        });
    if (!err) err = SaveChunk(f, kKeyframerCurrent, [&] { return PISaveIntWin(f, 0); });
    if (!err && first) err = SaveHierarchy(w, first);
    return err;
}

int32_t SaveEditor(const Writer& w, void* first) {
    PIFileRef* f = w.file;
    int32_t err = SaveChunk(f, kMeshVersion, [&] { return PISaveIntWin(f, kVersion); });
    if (!err) err = SaveChunk(f, kMasterScale, [&] { return PISaveFloatWin(f, 1.0f); });
    if (!err) err = SaveObjects(w, first);
    return err;
}
} // namespace

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    const Writer w{file, block->callback, block->file};
    void* first = block->object;
    return SaveChunk(file, kMain, [&] {
        int32_t err = SaveChunk(file, kFileVersion, [&] { return PISaveIntWin(file, kVersion); });
        if (!err) err = SaveChunk(file, kEditor, [&] { return SaveEditor(w, first); });
        if (!err) err = SaveChunk(file, kKeyframer, [&] { return SaveKeyframer(w, first); });
        return err;
    });
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter3D<ExportFile>(kFileType, block);
}

} // namespace tds
