// BioSphere: the blob scene object ('BSPH'). Its shape is the sum of its blob elements' fields
// on a lattice over their bounds, turned into an ordinary triangle mesh. While it is edited it
// also keeps a whole field grid and a polygoniser over every slice and draws their cells. Its
// matrix and elements are animated by BioSphereKF keys, which are also the only place the
// record keeps the element values.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/blob/OvalElement.h"
#include "geometry/volume/FieldGrid.h"
#include "geometry/volume/Polygonizer.h"
#include "platform/types/OSIBox.h"
#include "platform/types/OSIMatrix.h"
#include "scene/object/Object.h"

// BioSphere chunk tag (also its mask bit): the lattice size.
constexpr uint32_t kBioSphereChunkGridSize = 0x4;
constexpr int32_t kBioSphereDefaultGridSize = 32;
// Lattice sizes a BioSphere may have on each axis (fewer than 3 samples leave no interior);
// kFieldGridMaxValues bounds their product, the size of its editing grid.
constexpr int32_t kBioSphereMinGridSize = 3;
constexpr int32_t kBioSphereMaxGridSize = 1024;

class BioSphere : public Object {
public:
    // A new BioSphere with one default element and its mesh, at the end of the root list; null
    // when memory runs out.
    static BioSphere* Create();
    // Makes 'BSPH' objects through the factory.
    static void RegisterType();

    BioSphere(); // throws std::bad_alloc
    ~BioSphere() override;

    void Update() override { Regenerate(); }
    void Transform(const OSIMatrix& matrix, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override { return localMatrix; }
    // The mesh from the elements through a two-layer slab and a two-slice polygoniser.
    void Regenerate() override;
    Object* GetShader() override { return shader; }
    OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    // Refuses (status 1) a lattice size GridSizeUsable refuses, a record without keys and keys that
    // disagree on their element count; leaves that many default elements for the next evaluation to
    // fill.
    OSIErr Read(OSIFile* f, int32_t bodySize) override;
    OSIErr NewKeyFrame(ObjectKF** out) override;
    // Bit 0x2 builds the copy of the elements first and only then replaces the key's list:
    // out of memory leaves the key as it was (257).
    OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    OSIErr SetTime(float t, uint32_t mask) override;
    OSIErr BeginEditing() override;
    OSIErr EndEditing() override;
    void ShadeVertices(const OSIVector3& light, const OSIMatrix& view, int32_t kind) override;
    void Tint(const OSIFloatColor& colour) override;
    void Draw(OSIContext* context, const OSIMatrix& view, uint32_t flags) override;
    void GetBounds(const OSIMatrix* matrix, OSIBox3* box) override;

    // A default element first in the object's list and in every key's list (257, nothing
    // added, when memory runs out).
    [[nodiscard]] OSIErr AddElement();
    // The element's position removed from the object's list and every key's list.
    void RemoveElement(OvalElement* element);
    // While editing: refills the grid from the elements and polygonises it again.
    void Repolygonize();
    bool IsEditing() const { return editPolygonizer != nullptr; }

    OSIErr WriteGridSizeChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    // Whether a BioSphere may have a lattice of these sizes: each within kBioSphereMinGridSize..
    // kBioSphereMaxGridSize and no more values in all than the limit below. The one test of the
    // reader and the properties window, so a lattice the window takes reopens.
    static bool GridSizeUsable(const int32_t n[3]);
    // Limit of the lattice, in values (kFieldGridMaxValues unless lowered), and the lattice
    // size of new objects (the fuzzer lowers both to keep each run quick).
    static void SetRecordLimit(int64_t maxValues);
    static void SetDefaultGridSize(int32_t n);

    OSIMatrix localMatrix;
    Object* shader = nullptr;               // owned; made when a material class is registered
    FieldGrid* editGrid = nullptr;          // owned, only while editing
    Polygonizer* editPolygonizer = nullptr; // owned, only while editing
    OSIBox3 elementBounds{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    OvalElement* elements = nullptr; // owned
    int32_t gridSize[3];
    int32_t tinted = 0;
    float tintColour[3] = {0.0f, 0.0f, 0.0f};

private:
    OSIErr ReadGridSizeChunk(OSIFile* f, int32_t size);
    void UpdateElements();
    // The union of the element boxes into elementBounds; unchanged without a usable element.
    void ComputeElementBounds();
    // An element that can add to the field, and the box outside which it adds exactly 0.
    struct Influence {
        const OvalElement* element;
        OSIBox3 box;
    };
    std::vector<Influence> Influences() const;
    // The interior samples of lattice row (y, z) into row[1 .. nx - 2]: -1 plus the field of
    // every element, in list order, at min + (i - 0.5) x step on each axis. Elements whose box
    // misses the row or the sample are passed over; they would add 0.
    void SampleRow(const std::vector<Influence>& all, std::vector<const Influence*>& scratch,
                   int32_t y, int32_t z, float* row) const;
    void FillFieldGrid();
    void FillFieldSlab(int32_t y, float* layer) const;
    // The polygoniser extent that puts lattice point j exactly on sample j.
    void LatticeExtent(float extent[6]) const;
    void DropEditing();
    [[nodiscard]] OSIErr MakeEditing();
};
