// Hand-made LightWave bytes for the tests (the IFF helpers of the FACT tests serve both), a
// test fixture that runs the four LightWave plug-ins against the test host, and a small host
// of its own for export lists longer than the test host walks quickly.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/plugins/fact/FactBytes.h"

// S0: the bytes, a zero, and a second zero when the length is even.
inline Bytes S0(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    if (b.size() % 2) b.push_back(0);
    return b;
}
// VX as the writers put it; built here byte by byte.
inline Bytes Vx(uint32_t index) {
    Bytes b;
    if (index < 0xFF00) {
        PutU16(&b, index);
    } else {
        PutU32(&b, index | 0xFF000000u);
    }
    return b;
}
inline uint16_t GetU16(const Bytes& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}
inline Bytes Slice(const Bytes& b, size_t at, size_t n) {
    return Bytes(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at + n));
}
inline Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values)
        PutF32(&b, v);
    return b;
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        Append(&b, p);
    return b;
}

// An LWO2 LAYR body: number, flags, pivot, name, and the parent when given (>= 0).
inline Bytes Layr(uint16_t number, const std::string& name, int parent = -1) {
    Bytes b;
    PutU16(&b, number);
    PutU16(&b, 0);
    Append(&b, Bytes(12, 0));
    Append(&b, S0(name));
    if (parent >= 0) PutU16(&b, uint32_t(parent));
    return b;
}
// A FACE POLS body of triangles with 2-byte indices.
inline Bytes Faces(const std::vector<std::array<uint16_t, 3>>& triangles, uint16_t head = 3) {
    Bytes b{'F', 'A', 'C', 'E'};
    for (const auto& t : triangles) {
        PutU16(&b, head);
        for (uint16_t c : t)
            PutU16(&b, c);
    }
    return b;
}
inline Bytes Points(const std::vector<std::array<float, 3>>& points) {
    return Cord(points);
}

// Runs the LightWave plug-ins of the program folder on files in a fresh folder.
class LwoTest : public ::testing::Test {
protected:
    int32_t Export(const char* plugin, PlugInTestHost* from, const std::string& name) {
        from->MakeCurrent();
        file_ = PlugInFile(dir_.File(name));
        PIExport3DParams block{PlugInTestHost::Callback, &file_, from->First()};
        return ProgramPlugIn(plugin)(kPISelectorExport3D, int32_t(sizeof block), &block);
    }
    // The bytes an export of the scene writes to out.lwo; empty when it failed.
    Bytes ExportBytes(const char* plugin, PlugInTestHost* scene) {
        if (Export(plugin, scene, "out.lwo") != 0) return {};
        return dir_.Read("out.lwo");
    }
    int32_t Import(const char* plugin, const std::string& name) {
        host_.MakeCurrent();
        host_.FreeNodes();
        file_ = PlugInFile(dir_.File(name));
        PIImport3DParams block{PlugInTestHost::Callback, &file_};
        return ProgramPlugIn(plugin)(kPISelectorImport3D, int32_t(sizeof block), &block);
    }
    int32_t ImportBytes(const char* plugin, const Bytes& bytes) {
        dir_.Write("in.lwo", bytes);
        return Import(plugin, "in.lwo");
    }
    // Exports a list of n objects without vertices (LongListHost) to the named file; the
    // result, with every element array given back.
    int32_t ExportLongList(const char* plugin, int32_t n, const std::string& name);
    static std::string Name(const PIObject* n) { return std::string(n->name.text, n->name.length); }
    static std::vector<int32_t> Words(const PIObject* n) {
        return std::vector<int32_t>(n->words, n->words + n->wordCount);
    }
    TempDir dir_;
    PlugInTestHost host_;
    PIFile file_{};
};

// An export list of n objects without vertices, all at the top level, for the length limits:
// handles are 1 .. n.
class LongListHost {
public:
    explicit LongListHost(int32_t n) : count_(n) { current_ = this; }
    ~LongListHost() { current_ = nullptr; }
    void* First() const { return count_ > 0 ? Handle(0) : nullptr; }
    int64_t outstanding = 0;

    static int32_t Callback(int32_t selector, int32_t, void* block) {
        LongListHost* h = current_;
        switch (selector) {
        case kPIHostObjectInfo: {
            auto* p = static_cast<PIObjectInfoParams*>(block);
            const int32_t i = Index(p->object);
            int32_t answer = 0;
            void* handle = nullptr;
            std::memset(p->answer, 0, sizeof p->answer);
            if (p->selector == kPIInfoName) {
                const std::string name = "o" + std::to_string(i);
                p->answer[0] = uint8_t(name.size());
                std::memcpy(p->answer + 1, name.data(), name.size());
                return 0;
            }
            if (p->selector == kPIInfoListIndex) answer = i;
            if (p->selector == kPIInfoNextInList || p->selector == kPIInfoNextSibling)
                handle = i + 1 < h->count_ ? Handle(i + 1) : nullptr;
            if (handle) {
                std::memcpy(p->answer, &handle, sizeof handle);
            } else {
                std::memcpy(p->answer, &answer, sizeof answer);
            }
            return 0;
        }
        case kPIHostGetElement: {
            auto* p = static_cast<PIObjectElementParams*>(block);
            p->count = 0;
            p->array = std::malloc(1);
            ++h->outstanding;
            return 0;
        }
        case kPIHostFree:
            std::free(static_cast<PIFreeParams*>(block)->pointer);
            --h->outstanding;
            return 0;
        case kPIHostSaveTexture:
            static_cast<PISaveTextureParams*>(block)->saved = 0;
            return 0;
        default:
            return 1;
        }
    }

private:
    static void* Handle(int32_t i) { return reinterpret_cast<void*>(uintptr_t(i) + 1); }
    static int32_t Index(const void* h) { return int32_t(reinterpret_cast<uintptr_t>(h) - 1); }
    int32_t count_;
    static inline LongListHost* current_ = nullptr;
};

inline int32_t LwoTest::ExportLongList(const char* plugin, int32_t n, const std::string& name) {
    LongListHost list(n);
    PIFile file = PlugInFile(dir_.File(name));
    PIExport3DParams block{LongListHost::Callback, &file, list.First()};
    const int32_t result =
        ProgramPlugIn(plugin)(kPISelectorExport3D, int32_t(sizeof block), &block);
    EXPECT_EQ(list.outstanding, 0);
    return result;
}
