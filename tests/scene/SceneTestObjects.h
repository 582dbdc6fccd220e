// Test-only object classes over the Object base: a keyframing object with one animated value
// and a placement, a material without a record of its own, a singleton, and a reader of
// top-level records. Shared by the scene tests and the record fuzz target.
#pragma once
#include <new>

#include "scene/object/ChunkIO.h"
#include "scene/object/KeyBlend.h"
#include "scene/object/Object.h"

namespace scenetest {

constexpr uint32_t kValueChunk = 0x4; // the test object's own chunk (a float)
constexpr uint32_t kKFValueChunk = 0x8;

[[nodiscard]] inline OSIErr WriteFloatChunk(OSIFile* f, int32_t* outSize, uint32_t mask,
                                            uint32_t tag, float v) {
    if (outSize) *outSize = 0;
    if (!(mask & tag) || !ChunkSizeOrWrite(outSize, 4)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, tag, 4)) return err;
    return f->WriteFloat(v);
}

[[nodiscard]] inline OSIErr ReadFloatChunk(OSIFile* f, int32_t size, float* v) {
    if (size < 4) return kChunkErrDamaged;
    return f->ReadLong(v);
}

class TestKF : public ObjectKF {
public:
    float value = 0.0f;
    OSIMatrix placement;

    TestKF() { placement.SetIdentity(); }
    [[nodiscard]] OSIErr WriteValueChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
        return WriteFloatChunk(f, outSize, mask, kKFValueChunk, value);
    }
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override {
        return WriteBody<TestKF>(this, f, outSize, mask,
                                 {&TestKF::WriteIdChunk, &TestKF::WriteTimeChunk,
                                  &TestKF::WriteValueChunk, &TestKF::WriteGlowChunk,
                                  &TestKF::WriteSmoothingChunk});
    }
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override {
        return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
            if (tag == kKFValueChunk) {
                *known = true;
                return ReadFloatChunk(f, n, &value);
            }
            return ReadBaseChunk(f, tag, n, known);
        });
    }
};

// A material: writes a chunk list with no record header and lives in no scene list.
class TestMaterial : public Object {
public:
    float gloss = 0.25f;

    TestMaterial() { type_ = "SHDR"_4cc; }
    [[nodiscard]] OSIErr WriteGlossChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
        return WriteFloatChunk(f, outSize, mask, 0x1, gloss);
    }
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override {
        return WriteGlossChunk(f, outSize, mask);
    }
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override {
        return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
            *known = tag == 0x1;
            return *known ? ReadFloatChunk(f, n, &gloss) : kOSINoErr;
        });
    }
};

class TestObject : public Object {
public:
    float value = 0.0f; // the animated state (part bit 1)
    OSIMatrix local;    // the placement (part bit 0)
    TestMaterial* material = nullptr;

    explicit TestObject(OSIType type = "MESH"_4cc, const char* objectName = "Test") {
        type_ = type;
        name = objectName;
        local.SetIdentity();
        AddToScene();
    }
    ~TestObject() override { delete material; }

    OSIMatrix GetLocalMatrix() override { return local; }
    Object* GetShader() override { return material; }

    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override {
        TestKF* k = new (std::nothrow) TestKF;
        *out = k;
        if (!k) return kOSIErrMemory;
        k->next = keyFrames_;
        keyFrames_ = k;
        return kOSINoErr;
    }
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override {
        TestKF* k = static_cast<TestKF*>(key);
        if (mask & kKeyPartPlacement) k->placement = local;
        if (mask & kKeyPartState) {
            k->value = value;
            for (int i = 0; i < 3; ++i)
                k->glowColour[i] = glowColour[i];
            k->glowIntensity = glowIntensity;
            k->smoothingCos = smoothingCos;
        }
        return Object::StoreInKeyFrame(key, mask);
    }
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override {
        KeyFrameWeights w;
        GetKeyFrameWeights(t, &w);
        if (!w.current) return kOSINoErr;
        auto* k0 = static_cast<TestKF*>(w.before);
        auto* k1 = static_cast<TestKF*>(w.current);
        auto* k2 = static_cast<TestKF*>(w.next);
        auto* k3 = static_cast<TestKF*>(w.after);
        if (mask & kKeyPartPlacement)
            KeyBlendMatrix(local, k0->placement, k1->placement, k2->placement, k3->placement, w);
        if (mask & kKeyPartState) {
            value = KeyBlendFloat(k0->value, k1->value, k2->value, k3->value, w);
            BlendGlowKeys(k0, k1, k2, k3, w);
            BlendSmoothingKeys(k0, k1, k2, k3, w);
        }
        return Object::SetTime(t, mask);
    }

    [[nodiscard]] OSIErr WriteValueChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
        return WriteFloatChunk(f, outSize, mask, kValueChunk, value);
    }
    // The chunk order of a mesh: class, id, flags, name, keyframes, colour, material, children.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override {
        return WriteRecord<TestObject>(this, f, outSize, mask,
                                       {&TestObject::WriteValueChunk, &Object::WriteIdChunk,
                                        &Object::WriteFlagsChunk, &Object::WriteNameChunk,
                                        &Object::WriteKeyFrameChunks, &Object::WriteColourChunk,
                                        &Object::WriteShaderChunk, &Object::WriteChildChunks});
    }
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override {
        return ReadBody(f, bodySize, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
            if (tag != kValueChunk) return kOSINoErr;
            *known = true;
            return ReadFloatChunk(f, n, &value);
        });
    }
};

inline Object* MakeTestObject() {
    return new (std::nothrow) TestObject;
}

// A material-carrying object, as meshes are made with their default material.
inline Object* MakeTestObjectWithMaterial() {
    auto* o = new (std::nothrow) TestObject("TIN "_4cc, "Tin");
    if (o) o->material = new (std::nothrow) TestMaterial;
    return o;
}

// The one Project of the tests: made on first use, forgotten when deleted.
class TestProject : public TestObject {
public:
    TestProject() : TestObject("PROJ"_4cc, "Project") {}
    ~TestProject() override { sInstance = nullptr; }
    static Object* Get() {
        if (!sInstance) sInstance = new (std::nothrow) TestProject;
        return sInstance;
    }
    static inline TestProject* sInstance = nullptr;
};

// Registers the test classes under 'MESH', 'TIN ' and 'PROJ' for its lifetime.
class TestTypes {
public:
    TestTypes() {
        mesh_ = Object::RegisterType("MESH"_4cc, MakeTestObject);
        tin_ = Object::RegisterType("TIN "_4cc, MakeTestObjectWithMaterial);
        proj_ = Object::RegisterType("PROJ"_4cc, TestProject::Get);
    }
    ~TestTypes() {
        Object::RegisterType("MESH"_4cc, mesh_);
        Object::RegisterType("TIN "_4cc, tin_);
        Object::RegisterType("PROJ"_4cc, proj_);
    }

private:
    Object::Maker mesh_, tin_, proj_;
};

// Reads top-level records until `size` bytes are used, as a document body is read: each record
// is checked against what is left, made by the factory and filled by its reader.
[[nodiscard]] inline OSIErr ReadRecords(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [f](uint32_t type, int32_t body, bool* known) -> OSIErr {
        *known = true;
        Object* o = Object::Create(type);
        if (!o) return kOSIErrMemory;
        return o->Read(f, body);
    });
}

} // namespace scenetest
