// Object: the base of every scene item (meshes, volumes, cameras, lights, materials, images, the
// World and the Project): identity, flags, keyframes, colour, geometry lists, the scene lists and
// hierarchy, the record and chunk format and the factory by type code.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIBox.h"
#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"
#include "scene/object/BoxTree.h"
#include "scene/object/ChunkIO.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/ObjectKF.h"

class Camera;
class OSIContext;
class PlugInRecord;

// Flag word bits.
constexpr uint32_t kObjectPickSecond = 0x1;
constexpr uint32_t kObjectSelected = 0x2;
constexpr uint32_t kObjectPickBits = 0xF; // cleared whenever flags are read from a file
constexpr uint32_t kObjectHasTrack = 0x10;
constexpr uint32_t kObjectTrackExpanded = 0x20;
constexpr uint32_t kObjectHidden = 0x40;
constexpr uint32_t kObjectLocked = 0x80;
constexpr uint32_t kObjectCastsShadows = 0x100;
constexpr uint32_t kObjectReceivesShadows = 0x200;
constexpr uint32_t kObjectInCameraViews = 0x800;
constexpr uint32_t kObjectSecondaryRays = 0x1000;
constexpr uint32_t kObjectGlows = 0x2000;
constexpr uint32_t kObjectDisplayModeMask = 0xF0000;
constexpr uint32_t kObjectFitMark = 0x200000;
constexpr uint32_t kObjectMappingMask = 0xC00000;
constexpr uint32_t kObjectDefaultFlags = 0x3B10;

// Object-level chunk tags; each tag is also its bit in a write mask.
constexpr uint32_t kChunkId = 0x1;
constexpr uint32_t kChunkShader = 0x800;
constexpr uint32_t kChunkKeyFrame = 0x1000;
constexpr uint32_t kChunkName = 0x2000;
constexpr uint32_t kChunkChild = 0x4000;
constexpr uint32_t kChunkFlags = 0x8000;
constexpr uint32_t kChunkColour = 0x80000;
// The chunks every object's record may hold, as a set of their tags.
constexpr uint32_t kBaseChunks = kChunkId | kChunkShader | kChunkKeyFrame | kChunkName |
                                 kChunkChild | kChunkFlags | kChunkColour;
// What cameras, lights and the World read: a colour or material chunk is foreign to them.
constexpr uint32_t kBaseChunksNoMaterial = kBaseChunks & ~(kChunkColour | kChunkShader);

// Keyframe part mask: placement, the rest of the animated state, and "the children too".
constexpr uint32_t kKeyPartPlacement = 0x1;
constexpr uint32_t kKeyPartState = 0x2;
constexpr uint32_t kKeyPartChildren = 0x80000000;
constexpr uint32_t kKeyPartsAll = 0x7FFFFFFF; // every part of the object alone

// Child records nest at most this deep below the record being read.
constexpr int kMaxRecordDepth = 64;

class Object {
public:
    using Maker = Object* (*)();

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // ---- Factory ----
    // A new object of the class for the code, or the singleton for the singleton codes; null
    // for a code that is not an object class or whose class is not registered.
    static Object* Create(OSIType type);
    // Registers the maker of one of the object classes' codes; returns the previous maker.
    // Codes that are no object class are refused (false in `accepted`).
    static Maker RegisterType(OSIType type, Maker maker, bool* accepted = nullptr);
    // The Project, the World and the four fixed view cameras exist once each.
    static bool IsSingletonType(OSIType type);
    // Model colour preference: the RGB of new objects (0..1 each).
    static void SetNewObjectColour(float r, float g, float b);

    // True when a maker is registered for the code.
    static bool IsRegistered(OSIType type);

    // ---- Virtual interface, in slot order ----
    virtual void Update() {}
    virtual void Transform(const OSIMatrix& matrix, int32_t mode);
    virtual OSIMatrix GetLocalMatrix();
    virtual OSIMatrix GetWorldMatrix();
    // n new faces (every corner the current first vertex) or vertices (the object colour with
    // mask byte 0xFF) in front of the list; the first of them, or null for n < 1 or when memory
    // runs out (the list is then unchanged).
    virtual MeshFace* AddFaces(int32_t n);
    virtual MeshVertex* AddVertices(int32_t n);
    // Turns the 0-based vertex indices in the face corners into vertex pointers. An index
    // outside the vertex list becomes a null corner and the answer is false.
    virtual bool ResolveFaceVertices();
    virtual int32_t CountFaces(bool withChildren);
    virtual int32_t CountVertices(bool withChildren);
    virtual void FreeGeometry();
    virtual void Regenerate() {}
    virtual void BuildVertexFaceRings();
    // The rings alone, without the quick-drawing faces: for working meshes never drawn.
    void LinkVertexFaceRings();
    virtual void ComputeFaceNormals();
    virtual void ComputeVertexNormals(); // the rings must be built
    // What the two slots above do, over the faces or vertices already in a table (in list
    // order), shared out over threads.
    static void ComputeFaceNormalsOf(const std::vector<MeshFace*>& faces);
    static void ComputeVertexNormalsOf(const std::vector<MeshVertex*>& vertices);
    // The face normals of faces[begin, end), on the calling thread.
    static void ComputeFaceNormalsOfRange(MeshFace* const* faces, size_t begin, size_t end);
    virtual void BakeWorldMatrix();
    virtual void UnbakeWorldMatrix();
    virtual Object* GetShader() { return nullptr; } // a material overrides with its Shader
    [[nodiscard]] virtual OSIErr BuildFaceTree(int32_t mode); // 0 floats, else the double positions
    virtual void FreeFaceTree();
    [[nodiscard]] virtual OSIErr BuildEdgeList(); // the rings must be built and the old list freed
    virtual void FreeEdgeList();
    virtual void DrawInView(OSIContext* context, uint32_t drawFlags);
    // 0 for a miss; otherwise the handle bits a click there selects (2 for a whole object), with
    // the distance along the ray. The base tests the faces (world space) and answers 2 for a
    // hit, the distance the nearest positive hit parameter (10000000.0 when there is none).
    virtual int32_t PickDistance(const OSIRay& ray, float* distance);
    // True while PickDistance is the base's face test, which the camera views' pick may then
    // run on a tree of the faces; a class that picks another way answers false.
    virtual bool PicksByFaces() const { return true; }
    virtual bool Select(const OSIRay* pick);
    virtual bool Deselect(const OSIRay* pick);
    // Every vertex's view position := (matrix x world matrix) x position; the first vertex, null
    // for an object without points.
    virtual MeshVertex* TransformToView(const OSIMatrix& matrix);
    // Bracket every rendered frame. The base evaluates the object at the time, moves positions
    // and normals into view space, builds the face tree and hands the material to every face;
    // EndRender frees the tree and evaluates again. Cameras and lights place themselves instead.
    [[nodiscard]] virtual OSIErr PrepareRender(float time, const OSIMatrix& view, Camera* camera);
    virtual void EndRender(float time);
    // A material learns its owner's flag word after its own render preparation (the shadow
    // switches travel with it to the renderer); other objects ignore it.
    virtual void TakeOwnerRenderFlags(uint32_t) {}
    [[nodiscard]] virtual OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] virtual OSIErr Read(OSIFile* f, int32_t bodySize);
    [[nodiscard]] virtual OSIErr PrepareSave(const OSIFileSpec& destination,
                                             PlugInRecord* exporter);
    [[nodiscard]] virtual OSIErr NewKeyFrame(ObjectKF** out);
    // The fewest bytes a keyframe chunk read into a new key of this object can hold: the
    // records a key is made with must be backed by the file before they are allocated.
    virtual int64_t KeyFrameMinBytes() { return 0; }
    virtual void DeleteKeyFrame(ObjectKF* key);
    virtual ObjectKF* FindKeyFrameById(int32_t keyId);
    [[nodiscard]] virtual OSIErr SetKeyFrameAt(float t, uint32_t mask);
    [[nodiscard]] virtual OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask);
    [[nodiscard]] virtual OSIErr SetTime(float t, uint32_t mask);
    virtual ObjectKF* FindKeyFrameAt(float t);
    [[nodiscard]] virtual OSIErr DeleteKeyFrameAt(float t);
    [[nodiscard]] virtual OSIErr CopyFrom(Object* other);
    [[nodiscard]] virtual OSIErr BeginEditing() { return kOSINoErr; }
    [[nodiscard]] virtual OSIErr EndEditing() { return kOSINoErr; }
    // The three display operations of the model views: the display colour of every vertex for
    // a display kind, a fade towards a colour, and the triangles sent to a context. The base
    // forwards to ComputeDisplayColours, TintVertexColours and DrawMesh.
    virtual void ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind);
    virtual void Tint(const OSIFloatColor& colour);
    virtual void Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags);
    virtual void GetBounds(const OSIMatrix* matrix, OSIBox3* box);
    // The object's properties window, through the registered opener; a beep for classes
    // without one.
    virtual void OpenInfoWindow();

    // ---- Geometry helpers of the base ----
    // The box of the vertex positions, through the matrix when one is given; all zero without
    // vertices.
    void ComputeBounds(const OSIMatrix* matrix, OSIBox3* box) const;
    BoxTree* FaceTree() const { return faceTree_; }
    // The builder of the low-detail face list that ring building ends with; the geometry layer
    // registers it. Without one the list stays as it is.
    using LowDetailBuilder = void (*)(Object*);
    static void SetLowDetailBuilder(LowDetailBuilder builder) { sLowDetailBuilder = builder; }

    // ---- Display ----
    // Display kinds: 0 highlight (also any value outside 0-13), 1 grey, 2 painted, 3 mask,
    // 4 depth, 5 material, 6-13 material channel 0-7. `light` is a unit direction in view
    // space, `view` a pure rotation; neither is changed.
    void ComputeDisplayColours(const OSIVector3& light, const OSIMatrix& view, int32_t kind);
    void ShadeHighlight(const OSIVector3& light, const OSIMatrix& view);
    void ShadeGrey(const OSIVector3& light, const OSIMatrix& view);
    void ShadePainted(const OSIVector3& light, const OSIMatrix& view);
    void ShadeMask(const OSIVector3& light, const OSIMatrix& view);
    void ShadeDepth(const OSIVector3& light, const OSIMatrix& view);
    void ShadeMaterial(const OSIVector3& light, const OSIMatrix& view);
    void ShadeMaterialChannel(const OSIVector3& light, const OSIMatrix& view, int32_t channel);
    // Each display colour's channels 56/256 of the way from the colour (0..1, clamped) to their
    // old value; the top byte of the word is kept.
    void TintVertexColours(const OSIFloatColor& colour);
    // Moves every vertex into view space (its drawing position) and sends the faces that face
    // the viewer as one triangle primitive. Flags 2 (a quick redraw) may use the low-detail
    // faces. The context is inside a frame with an identity modelview.
    void DrawMesh(OSIContext* context, const OSIMatrix& view, uint32_t flags);
    void DrawFaces(OSIContext* context, const OSIMatrix& view);
    void DrawLowDetailFaces(OSIContext* context, const OSIMatrix& view);
    // Camera views: the object in its world frame in display mode (flags >> 16) & 15: 0 points,
    // 1 wire frame, 2 lit by the visible lights, 3 lit with the material, others nothing.
    // The context's projection holds the camera; the modelview is left at the world matrix.
    void DrawCameraView(OSIContext* context, uint32_t flags);
    void DrawVertexPoints(OSIContext* context);
    void DrawWireFaces(OSIContext* context);
    void DrawWireLowDetailFaces(OSIContext* context);
    void DrawShadedFaces(OSIContext* context);
    void DrawShadedLowDetailFaces(OSIContext* context);
    void LightVertexColours();
    void LightMaterialColours();

    // ---- Identity ----
    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    int32_t GetLoadedId() const { return loadedId_; }
    int32_t GetLoadedParentId() const { return loadedParentId_; }
    OSIType GetType() const { return type_; }
    // Takes the next value of the one counter of object and keyframe ids.
    static int32_t TakeNextId();

    // ---- Scene lists and hierarchy ----
    void AddToScene();
    void Unlink();
    void AddChild(Object* child);
    Object* GetParent() const { return parent_; }
    Object* GetFirstChild() const { return firstChild_; }
    Object* GetNextSibling() const { return nextSibling_; }
    Object* GetNextFlat() const { return nextFlat_; }
    Object* GetNextSelected() const { return nextSelected_; }
    OSIMatrix GetParentWorldMatrix();

    static Object* RootList() { return sRoot; }
    static Object* FlatList() { return sFlat; }
    static Object* SelectionList() { return sSelection; }
    static void BuildFlatList();
    static bool IsInScene(const Object* object);
    static Object* FindById(int32_t id);
    static void SortScene();
    static void SortChildren(Object** head);
    static int CompareOrder(const Object* a, const Object* b);
    static int32_t SortKey(OSIType type);
    static void DeleteScene();
    static void AddToSelection(Object* object);
    static void RemoveFromSelection(Object* object);

    // ---- Keyframes ----
    ObjectKF* KeyFrames() const { return keyFrames_; }
    int32_t CountKeyFrames() const;
    void GetKeyFrameWeights(float t, KeyFrameWeights* w);
    // Glow colour and intensity, and the smoothing cosine, blended from four keys.
    void BlendGlowKeys(const ObjectKF* k0, const ObjectKF* k1, const ObjectKF* k2,
                       const ObjectKF* k3, const KeyFrameWeights& w);
    void BlendSmoothingKeys(const ObjectKF* k0, const ObjectKF* k1, const ObjectKF* k2,
                            const ObjectKF* k3, const KeyFrameWeights& w);

    // ---- Records and chunks ----
    [[nodiscard]] OSIErr WriteIdChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteFlagsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteNameChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteKeyFrameChunks(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteColourChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteShaderChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr WriteChildChunks(OSIFile* f, int32_t* outSize, uint32_t mask);
    // Readers get the payload size of their chunk; fixed layouts refuse a smaller payload.
    [[nodiscard]] OSIErr ReadIdChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadFlagsChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadNameChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadKeyFrameChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadColourChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadShaderChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr ReadChildChunk(OSIFile* f, int32_t size);
    // Puts back the ids stored in the file, here, in the keyframes and in every descendant.
    void AdoptLoadedIds();

    static void BeginExportWrite() { sExportWrite = true; }
    static void EndExportWrite() { sExportWrite = false; }
    static bool IsExportWrite() { return sExportWrite; }
    static void BeginReread() { sReread = true; }
    static void EndReread() { sReread = false; }
    static bool IsReread() { return sReread; }

    // ---- State shared with every subsystem ----
    OSIString name;
    uint32_t flags = kObjectDefaultFlags;
    uint32_t colour; // 0xAARRGGBB, AA the ambient level
    float glowColour[3] = {1.0f, 1.0f, 1.0f};
    float glowIntensity = 0.0f; // 0..10
    float smoothingCos = 0.0f;  // a corner below this dot product is shaded flat
    MeshVertex* vertices = nullptr;
    MeshFace* faces = nullptr;
    ProxyFace* lowDetailFaces = nullptr;
    MeshEdge* edges = nullptr;
    // Filled by the document writer and the export command before a write.
    uint32_t exportMark = 0;
    int32_t exportVertexOffset = 0;
    int32_t exportIndex = 0;
    Object* exportNextSibling = nullptr;
    Object* exportNextFlat = nullptr;
    Object* exportFirstChild = nullptr;
    Object* exportParent = nullptr;

protected:
    // The record protocol: a size pass over the chunk writers in the class's order, then, when
    // writing, the type code, the body size and the writers again, stopping at the first error;
    // kChunkErrTooLarge when the record would not fit its counts or the rest of the file.
    template <class C>
    [[nodiscard]] OSIErr
    WriteRecord(C* self, OSIFile* f, int32_t* outSize, uint32_t mask,
                std::initializer_list<OSIErr (C::*)(OSIFile*, int32_t*, uint32_t)> writers);
    // A placement change of a local matrix: mode 0 applies m given in world space (through the
    // parent's frame), mode 1 replaces the matrix by m, others do nothing; the high bit of the
    // mode is ignored.
    void TransformLocalMatrix(OSIMatrix& local, const OSIMatrix& m, int32_t mode);
    // AddVertices that also puts the new vertices, in list order, into table[0..n).
    MeshVertex* AddVerticesListed(int32_t n, MeshVertex** table);
    // Dispatches one of the base chunks in `accepted`; `known` tells whether the tag was one.
    [[nodiscard]] OSIErr ReadBaseChunk(OSIFile* f, uint32_t tag, int32_t size, bool* known,
                                       uint32_t accepted = kBaseChunks);
    // Reads a record body: what `handle(tag, size, &known)` knows, then the base chunks in
    // `accepted`; every other chunk is skipped.
    template <class Handler>
    [[nodiscard]] OSIErr ReadBody(OSIFile* f, int32_t bodySize, Handler&& handle,
                                  uint32_t accepted = kBaseChunks);

    OSIType type_ = "????"_4cc;
    ObjectKF* keyFrames_ = nullptr;
    BoxTree* faceTree_ = nullptr;

private:
    int32_t id_;
    int32_t loadedId_ = 0;
    int32_t loadedParentId_ = -1;
    Object* parent_ = nullptr;
    Object* firstChild_ = nullptr;
    Object* nextSibling_ = nullptr;
    // The child appended last, until it is unlinked: while it has no next sibling it ends the
    // child list, so the next append need not walk the list (null: walk).
    Object* lastChild_ = nullptr;
    Object* nextFlat_ = nullptr;
    Object* nextSelected_ = nullptr;

    static void AppendToFlatList(Object* first, Object** tail);
    bool InSelectionList() const;

    static Object* sRoot;
    static Object* sLastRoot; // the same for the root list
    static Object* sFlat;
    static Object* sSelection;
    static bool sExportWrite;
    static bool sReread;
    static int sReadDepth;
    static inline LowDetailBuilder sLowDetailBuilder = nullptr;
};

// Point transform through the top three rows of M (no division by w).
OSIVector3 MatrixTransformPoint(const OSIMatrix& m, const OSIVector3& p);

template <class C>
OSIErr
Object::WriteRecord(C* self, OSIFile* f, int32_t* outSize, uint32_t mask,
                    std::initializer_list<OSIErr (C::*)(OSIFile*, int32_t*, uint32_t)> writers) {
    int32_t body = 0;
    for (auto w : writers) {
        int32_t part = 0;
        if (OSIErr err = (self->*w)(f, &part, mask)) return err;
        if (OSIErr err = AddChunkBytes(&body, part)) return err;
    }
    if (outSize) {
        *outSize = body;
        return AddChunkBytes(outSize, 8);
    }
    if (OSIErr err = WriteRecordHeader(f, type_, body)) return err;
    for (auto w : writers) {
        if (OSIErr err = (self->*w)(f, nullptr, mask)) return err;
    }
    return kOSINoErr;
}

template <class Handler>
[[nodiscard]] OSIErr Object::ReadBody(OSIFile* f, int32_t bodySize, Handler&& handle,
                                      uint32_t accepted) {
    return ReadChunkList(f, bodySize, [&](uint32_t tag, int32_t size, bool* known) -> OSIErr {
        if (OSIErr err = handle(tag, size, known)) return err;
        if (*known) return kOSINoErr;
        return ReadBaseChunk(f, tag, size, known, accepted);
    });
}
