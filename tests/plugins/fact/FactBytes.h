// Hand-made FACT bytes for the tests, and a chunk walk over a file's bytes that checks every
// size against the bytes that follow it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes* b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b->push_back(uint8_t(v >> s));
}
inline void PutU16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v >> 8));
    b->push_back(uint8_t(v));
}
inline void PutF32(Bytes* b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}
inline void PutF64(Bytes* b, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    PutU32(b, uint32_t(v >> 32));
    PutU32(b, uint32_t(v));
}
inline void Append(Bytes* b, const Bytes& more) {
    b->insert(b->end(), more.begin(), more.end());
}
inline uint32_t GetU32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline float GetF32(const Bytes& b, size_t at) {
    const uint32_t v = GetU32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// A chunk: tag, size (the body's, unless given), body.
inline Bytes Chunk(const char* tag, const Bytes& body, int64_t size = -1) {
    Bytes b(tag, tag + 4);
    PutU32(&b, uint32_t(size >= 0 ? size : int64_t(body.size())));
    Append(&b, body);
    return b;
}
inline Bytes Form(const char* type, const std::vector<Bytes>& chunks, int64_t size = -1) {
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks)
        Append(&body, c);
    return Chunk("FORM", body, size);
}

// The 12-byte extended 1.0 and 0.0, written out by hand.
inline Bytes ExtendedOne() {
    return {0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
}
inline Bytes IdentityMatrix() {
    Bytes b;
    for (int i = 0; i < 16; ++i)
        Append(&b, i % 5 == 0 ? ExtendedOne() : Bytes(12, 0));
    return b;
}

// A GINF body of the writer's layout: name and child count, identity matrices.
inline Bytes Ginf(const std::string& name, uint32_t children) {
    Bytes b(40, 0);
    b.push_back(uint8_t(name.size()));
    Bytes field(31, 0);
    std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 31));
    Append(&b, field);
    b.resize(78, 0);
    for (int i = 0; i < 4; ++i)
        Append(&b, IdentityMatrix());
    PutU32(&b, children);
    PutU32(&b, 0);
    PutU32(&b, 0);
    return b;
}

inline Bytes Cord(const std::vector<std::array<float, 3>>& points) {
    Bytes b;
    for (const auto& p : points)
        for (float c : p)
            PutF32(&b, c);
    return b;
}

// One kind-0 element record with 1-byte indices.
inline Bytes Polygon1(uint32_t colour, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    Bytes e{0, 0};
    PutU32(&e, colour);
    Append(&e, {a, b, c, d});
    return e;
}

inline Bytes File3DFL(const std::vector<Bytes>& chunks) {
    return Form("3DFL", chunks);
}

// One chunk met by the walk: "CORD", or "FORM GRUP"; its size and where its body starts
// (after the form type for a FORM).
struct ChunkAt {
    std::string tag;
    uint32_t size;
    size_t body;
};

// Walks FORMs recursively from `at` to `end`: every chunk must end within its container and
// the last one exactly at its end. False when a size does not match the bytes.
inline bool WalkChunks(const Bytes& b, size_t at, size_t end, std::vector<ChunkAt>* out) {
    while (at < end) {
        if (end - at < 8) return false;
        std::string tag(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at) + 4);
        const uint32_t size = GetU32(b, at + 4);
        at += 8;
        if (size > end - at) return false;
        if (tag == "FORM") {
            if (size < 4) return false;
            tag += " " + std::string(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at) + 4);
            out->push_back({tag, size, at + 4});
            if (!WalkChunks(b, at + 4, at + size, out)) return false;
        } else {
            out->push_back({tag, size, at});
        }
        at += size;
    }
    return at == end;
}

// The chunks of a whole file; empty when a size does not match.
inline std::vector<ChunkAt> Chunks(const Bytes& b) {
    std::vector<ChunkAt> out;
    if (!WalkChunks(b, 0, b.size(), &out)) out.clear();
    return out;
}

// The n-th chunk (from 0) with the tag.
inline const ChunkAt* Find(const std::vector<ChunkAt>& chunks, const std::string& tag, int n = 0) {
    for (const ChunkAt& c : chunks)
        if (c.tag == tag && n-- == 0) return &c;
    return nullptr;
}
