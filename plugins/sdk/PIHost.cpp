/*
 * Turns typed calls into requests to the host: a wrapper fills a parameter block, passes it to the
 * callback with its request code and byte size, and unpacks what the host left in it. Object facts
 * come back as raw bytes in one answer field and are copied out as the type the selector implies.
 * The mesh builders share one path, in which NodeArray checks the size and allocates, the builder
 * presets the elements where needed, and Replace puts the array into the node as the last step.
 * The vector and matrix helpers at the end work without the host.
 */
#include "plugins/sdk/PIHost.h"

#include <climits>
#include <cstring>

#include "plugins/sdk/PIMeshLimit.h"

namespace {
// The host's result is dropped. The block starts zeroed, so an answer the host leaves untouched
// reads as 0 or null, which callers cannot tell from a real one.
PIObjectInfoParams Info(PIHostCallback cb, void* object, int32_t selector) {
    PIObjectInfoParams p{};
    p.object = object;
    p.selector = selector;
    (void)cb(kPIHostObjectInfo, int32_t(sizeof p), &p);
    return p;
}

int32_t InfoWord(PIHostCallback cb, void* object, int32_t selector) {
    const PIObjectInfoParams p = Info(cb, object, selector);
    int32_t v;
    // Copied as bytes, so neither the alignment nor the declared type of answer matters.
    std::memcpy(&v, p.answer, sizeof v);
    return v;
}

void* InfoHandle(PIHostCallback cb, void* object, int32_t selector) {
    const PIObjectInfoParams p = Info(cb, object, selector);
    void* v;
    std::memcpy(&v, p.answer, sizeof v);
    return v;
}

void* Element(PIHostCallback cb, void* object, int32_t selector, int32_t* count) {
    PIObjectElementParams p{};
    p.object = object;
    p.selector = selector;
    if (cb(kPIHostGetElement, int32_t(sizeof p), &p) != 0) return nullptr;
    // The count is optional; a caller that already knows the size passes null.
    if (count) *count = p.count;
    return p.array;
}

// count elements of size bytes from the host into *array, when `fits` says the mesh they make
// stays within the one mesh limit: 0, 1 for a negative count, kPIErrTooLarge, kPIErrMemory.
int32_t NodeArray(PIHostCallback cb, int32_t count, int64_t size, bool fits, void** array) {
    // A count of 0 is not an error here: it goes on to ask the host for 0 bytes, and a null reply
    // to that is reported as kPIErrMemory.
    if (count < 0) return 1;
    // The product needs 64 bits: 200000000 elements of 16 bytes make 3200000000, which is past
    // INT32_MAX and must be refused before it is narrowed for PIMalloc.
    const int64_t bytes = int64_t(count) * size;
    if (!fits || bytes > INT32_MAX) return kPIErrTooLarge;
    *array = PIMalloc(cb, int32_t(bytes));
    return *array ? 0 : kPIErrMemory;
}

template <class T> void Replace(PIHostCallback cb, T** slot, int32_t* count, T* array, int32_t n) {
    // The old array is given up only now, when its successor is complete, so a builder that fails
    // earlier leaves the node with its own array and count.
    if (*slot) (void)PIFree(cb, *slot);
    *slot = array;
    *count = n;
}
} // namespace

void* PIMalloc(PIHostCallback cb, int32_t size) {
    // The pointer starts null and the host's result is not looked at, so null is the only sign of
    // failure a caller gets.
    PIAllocParams p{size, nullptr};
    (void)cb(kPIHostAlloc, int32_t(sizeof p), &p);
    return p.pointer;
}

int32_t PIFree(PIHostCallback cb, void* pointer) {
    PIFreeParams p{pointer};
    return cb(kPIHostFree, int32_t(sizeof p), &p);
}

// The caller's block serves as the request itself. It is cleared first, so nothing it held before
// reaches the host.
int32_t PINewImage(PIHostCallback cb, int32_t width, int32_t height, PINewImageParams* image) {
    *image = PINewImageParams{};
    image->width = width;
    image->height = height;
    return cb(kPIHostNewImage, int32_t(sizeof *image), image);
}

int32_t PIObjectInfo_Name(PIHostCallback cb, void* object, PIString* name) {
    PIObjectInfoParams p{};
    p.object = object;
    p.selector = kPIInfoName;
    // Calls the host directly instead of through Info, because here the result is returned. The
    // name is copied even when that result is nonzero, so look at the result first.
    const int32_t result = cb(kPIHostObjectInfo, int32_t(sizeof p), &p);
    std::memcpy(name, p.answer, sizeof *name);
    return result;
}

int32_t PIObjectInfo_NrOfVertices(PIHostCallback cb, void* object) {
    return InfoWord(cb, object, kPIInfoVertexCount);
}
int32_t PIObjectInfo_NrOfFaces(PIHostCallback cb, void* object) {
    return InfoWord(cb, object, kPIInfoFaceCount);
}
int32_t PIObjectInfo_NrOfChildren(PIHostCallback cb, void* object) {
    return InfoWord(cb, object, kPIInfoChildCount);
}
int32_t PIObjectInfo_NrOfTotalChildren(PIHostCallback cb, void* object) {
    return InfoWord(cb, object, kPIInfoDescendantCount);
}
void* PIObjectInfo_NextObject(PIHostCallback cb, void* object) {
    return InfoHandle(cb, object, kPIInfoNextSibling);
}
void* PIObjectInfo_ChildObject(PIHostCallback cb, void* object) {
    return InfoHandle(cb, object, kPIInfoFirstChild);
}
void* PIObjectInfo_NextLinearObject(PIHostCallback cb, void* object) {
    return InfoHandle(cb, object, kPIInfoNextInList);
}
int32_t PIObjectInfo_ObjectLinearIndex(PIHostCallback cb, void* object) {
    return InfoWord(cb, object, kPIInfoListIndex);
}

int32_t PIObjectInfo_Extent(PIHostCallback cb, void* object, PIVector3f* min, PIVector3f* max) {
    PIObjectInfoParams p{};
    p.object = object;
    p.selector = kPIInfoExtent;
    const int32_t result = cb(kPIHostObjectInfo, int32_t(sizeof p), &p);
    // The answer holds the two corners back to back, the minimum first.
    std::memcpy(min, p.answer, sizeof *min);
    std::memcpy(max, p.answer + sizeof *min, sizeof *max);
    return result;
}

PIVector3f* PIGetObjectElement_Coords(PIHostCallback cb, void* object, int32_t* count) {
    return static_cast<PIVector3f*>(Element(cb, object, kPIElementPositions, count));
}
PIVector3f* PIGetObjectElement_VNormals(PIHostCallback cb, void* object, int32_t* count) {
    return static_cast<PIVector3f*>(Element(cb, object, kPIElementNormals, count));
}
uint8_t* PIGetObjectElement_VColor(PIHostCallback cb, void* object, int32_t* count) {
    return static_cast<uint8_t*>(Element(cb, object, kPIElementColours, count));
}
PIVector2f* PIGetObjectElement_VUV(PIHostCallback cb, void* object, int32_t* count) {
    return static_cast<PIVector2f*>(Element(cb, object, kPIElementUV, count));
}
int32_t* PIGetObjectElement_FIndexes(PIHostCallback cb, void* object, int32_t* count) {
    return static_cast<int32_t*>(Element(cb, object, kPIElementTriangles, count));
}
PILight* PIGetObjectElement_Lights(PIHostCallback cb, void* object, int32_t* count) {
    return static_cast<PILight*>(Element(cb, object, kPIElementLights, count));
}

int32_t PIFreeObjectElement(PIHostCallback cb, void* array) {
    return PIFree(cb, array);
}

PIObject* PINewMesh(PIHostCallback cb, PIObject* parent) {
    PINewObjectParams p{parent, nullptr};
    if (cb(kPIHostNewObject, int32_t(sizeof p), &p) != 0) return nullptr;
    return p.object;
}

int32_t PIAddMeshVertices(PIHostCallback cb, PIObject* node, int32_t n) {
    void* made = nullptr;
    if (int32_t err = NodeArray(cb, n, sizeof(PIVertex), PIMeshCountsFit(n, 0), &made)) return err;
    auto* array = static_cast<PIVertex*>(made);
    // Preset before Replace, so the node never points at elements that have not been set.
    for (int32_t i = 0; i < n; ++i)
        array[i] = PIVertex{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0xFF00FFFFu};
    Replace(cb, &node->vertices, &node->vertexCount, array, n);
    return 0;
}

int32_t PIAddMeshTriangles(PIHostCallback cb, PIObject* node, int32_t words) {
    void* made = nullptr;
    // Four words make one polygon for the limit, rounded down, while the allocation covers every
    // word: 10 words count as 2 polygons and take 40 bytes.
    if (int32_t err = NodeArray(cb, words, sizeof(int32_t), PIMeshCountsFit(0, words / 4), &made))
        return err;
    Replace(cb, &node->words, &node->wordCount, static_cast<int32_t*>(made), words);
    return 0;
}

int32_t PIAddMeshPVertices(PIHostCallback cb, PIObject* node, int32_t n) {
    void* made = nullptr;
    if (int32_t err = NodeArray(cb, n, sizeof(PIPVertex), PIMeshCountsFit(n, 0), &made)) return err;
    auto* array = static_cast<PIPVertex*>(made);
    for (int32_t i = 0; i < n; ++i)
        array[i] = PIPVertex{0, 0.0f, 0.0f, {0.0f, 0.0f}, 0xFF00FFFFu};
    Replace(cb, &node->outline, &node->outlineCount, array, n);
    return 0;
}

int32_t PISaveObjectTexture(PIHostCallback cb, void* object, const PIString* basePath,
                            PIString* outPath, int32_t* saved, int32_t* width, int32_t* height) {
    // The host works on a local copy, so basePath stays as it was, and outPath is touched only on
    // success even when both name the same string.
    PIString path;
    std::memcpy(&path, basePath, sizeof path);
    PISaveTextureParams p{};
    p.object = object;
    p.path = &path;
    if (int32_t err = cb(kPIHostSaveTexture, int32_t(sizeof p), &p)) return err;
    std::memcpy(outPath, &path, sizeof path);
    if (saved) *saved = p.saved;
    if (width) *width = p.width;
    if (height) *height = p.height;
    return 0;
}

void PISetVector3f(PIVector3f* v, float x, float y, float z) {
    *v = {x, y, z};
}

PIMatrix4f* PIInitMatrix4(PIMatrix4f* m) {
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix, hence the test for multiples
    // of 5.
    for (int i = 0; i < 16; ++i)
        m->m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    return m;
}

void PIMatrix4MulVector3(const PIMatrix4f* m, PIVector3f* v) {
    const float* a = m->m;
    // Taken before the first store, since each row needs the old components. Elements 3, 7 and 11
    // are the translation: an identity matrix with a[3] = 5 takes (1, 2, 3) to (6, 2, 3).
    const float x = v->x, y = v->y, z = v->z;
    v->x = a[0] * x + a[1] * y + a[2] * z + a[3];
    v->y = a[4] * x + a[5] * y + a[6] * z + a[7];
    v->z = a[8] * x + a[9] * y + a[10] * z + a[11];
}
