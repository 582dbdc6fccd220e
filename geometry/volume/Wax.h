// Wax: the voxel-sculpting scene object ('WAX '): a field grid whose zero level is the surface,
// turned into an ordinary triangle mesh for everything that works on meshes. While it is edited
// it keeps a polygoniser over the whole grid and draws its cells directly. Its animated state
// (matrix and every field value) lives in WaxKF keyframes; its record holds only the grid size.
#pragma once
#include <cstdint>

#include "geometry/volume/FieldGrid.h"
#include "geometry/volume/Polygonizer.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"
#include "scene/object/Object.h"

// Wax chunk tag (also its mask bit): the grid counts and the mesh size.
constexpr uint32_t kWaxChunkGrid = 0x4;
// Grid counts a Wax may have on each axis; kFieldGridMaxValues bounds their product.
constexpr int32_t kWaxMinGridCount = 2;
constexpr int32_t kWaxMaxGridCount = 1024;

class Wax : public Object {
public:
    // A new wax of nx x ny x nz values (all outside) at the end of the root list, or null when
    // memory runs out.
    static Wax* Create(int32_t nx, int32_t ny, int32_t nz);
    static Wax* CreateDefault(); // 4 x 4 x 4, what the factory makes before a record is read
    // Makes 'WAX ' objects through the factory.
    static void RegisterType();

    Wax(int32_t nx, int32_t ny, int32_t nz); // throws std::bad_alloc
    ~Wax() override;

    void Update() override { Regenerate(); }
    void Transform(const OSIMatrix& matrix, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override { return localMatrix; }
    // The mesh from the grid: two counted polygoniser passes, then rings, one smoothing step,
    // the texture projection and normals. No grid or an empty surface leaves no mesh.
    void Regenerate() override;
    Object* GetShader() override { return shader; }
    OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    // Reads the record; grid counts GridSizeUsable refuses and a size that is not positive and
    // finite make it damaged (status 1). Keys whose value count differs from the grid's stay, and
    // stop the keys from being blended.
    OSIErr Read(OSIFile* f, int32_t bodySize) override;
    OSIErr NewKeyFrame(ObjectKF** out) override;
    OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    OSIErr SetTime(float t, uint32_t mask) override;
    // Editing starts only with a keyframe at the document's time: a polygoniser over every
    // slice, over the object's own extent so nothing moves on screen.
    OSIErr BeginEditing() override;
    OSIErr EndEditing() override;
    void ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind) override;
    void Tint(const OSIFloatColor& colour) override;
    void Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags) override;
    void GetBounds(const OSIMatrix* matrix, OSIBox3* box) override;

    // FieldGrid::AddEllipsoid on the grid (grid coordinates); nothing without a grid.
    void AddEllipsoid(const OSIVector3& centre, const OSIVector3& radii, float strength,
                      int32_t boxMin[3], int32_t boxMax[3]);
    bool IsEditing() const { return polygonizer != nullptr; }

    OSIErr WriteGridChunk(OSIFile* f, int32_t* outSize, uint32_t mask);

    // Whether a Wax may have a grid of these counts: each within kWaxMinGridCount..
    // kWaxMaxGridCount and no more values in all than the limit below. The one test of the
    // reader, the properties window and the conversion, so a grid any of them makes reopens.
    static bool GridSizeUsable(const int32_t n[3]);
    // The most values a grid or key may hold, kFieldGridMaxValues unless lowered (the fuzzer
    // lowers it).
    static void SetRecordLimit(int32_t maxValues);

    OSIMatrix localMatrix;
    Object* shader = nullptr;           // owned; made when a material class is registered
    FieldGrid* grid = nullptr;          // owned
    Polygonizer* polygonizer = nullptr; // owned, only while editing
    OSIVector3 size{0.0f, 0.0f, 0.0f};  // the mesh spans -size/2 .. size/2 on each axis
    int32_t tinted = 0;
    float tintColour[3] = {0.0f, 0.0f, 0.0f};

private:
    OSIErr ReadGridChunk(OSIFile* f, int32_t size);
};
