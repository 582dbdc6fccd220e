// OvalElement: one blob of a BioSphere, an ellipsoid of revolution (semi-axis `radius` along
// `direction`, `radius` x `oblateness` across it) carrying a field that is energy / 0.11111 at
// the centre, falls to 0 on the ellipsoid and is 0 outside. Elements live in singly linked
// lists (the object's and one per keyframe) that correspond position by position.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIBox.h"
#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"

constexpr OSIType kOvalElementType = "OVAL"_4cc;
// Size of one element record: type, size, five sub-chunks.
constexpr int32_t kOvalElementRecordSize = 84;

struct OvalElement {
    // A default element, or null when memory runs out. Every code makes an 'OVAL'.
    static OvalElement* Create(OSIType type = kOvalElementType);
    // Deletes every element, head first, and clears the head.
    static void DeleteList(OvalElement** head);
    // Unlinks and deletes the element at the 0-based position; nothing past the end.
    static void DeleteAt(OvalElement** head, int32_t position);
    static int32_t CountList(const OvalElement* head);

    // Any non-finite defining value, a radius or oblateness of 0 or less: the element adds
    // nothing to the field.
    bool IsDegenerate() const;
    // The cube centre +- the larger semi-axis; false (box untouched) for a non-finite element,
    // which stays out of every union of bounds.
    bool GetBounds(OSIBox3* box) const;
    // Recomputes the derived terms from the defining values.
    void Update();
    // The field at a point; needs Update after the last change of the defining values.
    float Evaluate(const OSIVector3& p) const;
    // The 84-byte element record; with an out size only its size.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize) const;
    // The sub-chunks of one record whose type and size the caller has read; a known sub-chunk
    // shorter than its fixed payload is damaged (status 1), a longer one is read and skipped.
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size);
    // The selected flag and the nine defining values.
    void CopyFrom(const OvalElement& other);

    OSIType typeCode = kOvalElementType;
    int32_t selected = 0;
    OvalElement* next = nullptr;
    // The nine defining values.
    float radius = 50.0f;
    float energy = 1.5f;
    float oblateness = 1.0f;
    OSIVector3 centre{0.0f, 0.0f, 0.0f};
    OSIVector3 direction{0.0f, 1.0f, 0.0f};
    // Derived by Update.
    OSIVector3 axialScale{0.0f, 0.0f, 0.0f};
    OSIVector3 radialScale{0.0f, 0.0f, 0.0f};
    float axialOffset = -2.0f;
    OSIVector3 crossTerms{0.0f, 0.0f, 0.0f};
};

struct KeyFrameWeights;
// The nine defining values of each element from the four keys' elements at the same position;
// the direction is normalised (a zero one stays zero). Stops at the end of the shortest list.
void KeyBlendBlobElements(OvalElement* first, const OvalElement* k0, const OvalElement* k1,
                          const OvalElement* k2, const OvalElement* k3, const KeyFrameWeights& w);
