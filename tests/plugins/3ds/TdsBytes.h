// Hand-made 3DS bytes for the tests (little-endian chunks whose length counts their 6-byte
// header), and a chunk walk over a file's bytes that checks every length against the bytes
// around it.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes* b, uint32_t v) {
    for (int s = 0; s < 32; s += 8)
        b->push_back(uint8_t(v >> s));
}
inline void PutF32(Bytes* b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}
inline void PutName(Bytes* b, const std::string& name) {
    b->insert(b->end(), name.begin(), name.end());
    b->push_back(0);
}
inline void Append(Bytes* b, const Bytes& more) {
    b->insert(b->end(), more.begin(), more.end());
}
inline Bytes Joined(Bytes a, const Bytes& b) {
    Append(&a, b);
    return a;
}
inline uint16_t GetU16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
inline uint32_t GetU32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
inline float GetF32(const Bytes& b, size_t at) {
    const uint32_t v = GetU32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// A chunk: id, length (header included, unless given), body.
inline Bytes Chunk(uint16_t id, const Bytes& body, int64_t length = -1) {
    Bytes b;
    PutU16(&b, id);
    PutU32(&b, uint32_t(length >= 0 ? length : int64_t(body.size()) + 6));
    Append(&b, body);
    return b;
}
inline Bytes Chunk(uint16_t id, const std::vector<Bytes>& inner) {
    Bytes body;
    for (const Bytes& c : inner)
        Append(&body, c);
    return Chunk(id, body);
}

// Mesh chunks of the importer's reading.
inline Bytes VertexList(const std::vector<std::array<float, 3>>& points) {
    Bytes b;
    PutU16(&b, uint32_t(points.size()));
    for (const auto& p : points)
        for (float c : p)
            PutF32(&b, c);
    return Chunk(0x4110, b);
}
inline Bytes FaceList(const std::vector<std::array<uint16_t, 3>>& faces, const Bytes& after = {}) {
    Bytes b;
    PutU16(&b, uint32_t(faces.size()));
    for (const auto& f : faces) {
        for (uint16_t c : f)
            PutU16(&b, c);
        PutU16(&b, 7);
    }
    Append(&b, after);
    return Chunk(0x4120, b);
}
inline Bytes MappingList(const std::vector<std::array<float, 2>>& uv) {
    Bytes b;
    PutU16(&b, uint32_t(uv.size()));
    for (const auto& t : uv) {
        PutF32(&b, t[0]);
        PutF32(&b, t[1]);
    }
    return Chunk(0x4140, b);
}
inline Bytes NamedObject(const std::string& name, const std::vector<Bytes>& inner) {
    Bytes b;
    PutName(&b, name);
    for (const Bytes& c : inner)
        Append(&b, c);
    return Chunk(0x4000, b);
}
inline Bytes ObjectNode(const std::string& name, int16_t parent) {
    Bytes b;
    PutName(&b, name);
    PutU16(&b, 0);
    PutU16(&b, 0);
    PutU16(&b, uint16_t(parent));
    return Chunk(0xB002, {Chunk(0xB010, b)});
}
// A file of named objects and object nodes (no keyframer chunk when nodes is empty).
inline Bytes File3DS(const std::vector<Bytes>& objects, const std::vector<Bytes>& nodes) {
    std::vector<Bytes> main{Chunk(0x3D3D, objects)};
    if (!nodes.empty()) main.push_back(Chunk(0xB000, nodes));
    return Chunk(0x4D4D, main);
}

// One chunk met by the walk: its id, length, where it starts and its nesting level (0 for the
// file's own).
struct ChunkAt {
    uint16_t id;
    uint32_t length;
    size_t at;
    int level;
};

// The containers of the exporter's files, and how many bytes of a container's body come
// before its inner chunks.
inline bool IsContainer(uint16_t id) {
    static const std::set<uint16_t> ids{0x4D4D, 0x3D3D, 0x4000, 0x4100, 0xB000, 0xB002};
    return ids.count(id) != 0;
}
inline size_t SkipFor(const Bytes& b, uint16_t id, size_t body, size_t end) {
    if (id != 0x4000) return 0;
    size_t n = 0;
    while (body + n < end && b[body + n] != 0)
        ++n;
    return n + 1;
}

// Walks the chunks from `at` to `end`, descending into containers; every chunk must hold its
// header and end within its container, the last one exactly at its end.
inline bool WalkChunks(const Bytes& b, size_t at, size_t end, int level,
                       std::vector<ChunkAt>* out) {
    while (at < end) {
        if (end - at < 6) return false;
        const uint16_t id = GetU16(b, at);
        const uint32_t length = GetU32(b, at + 2);
        if (length < 6 || length > end - at) return false;
        out->push_back({id, length, at, level});
        if (IsContainer(id)) {
            const size_t body = at + 6 + SkipFor(b, id, at + 6, at + length);
            if (body > at + length || !WalkChunks(b, body, at + length, level + 1, out))
                return false;
        }
        at += length;
    }
    return at == end;
}

// The chunks of a whole file; empty when a length does not match.
inline std::vector<ChunkAt> Chunks(const Bytes& b) {
    std::vector<ChunkAt> out;
    if (!WalkChunks(b, 0, b.size(), 0, &out)) out.clear();
    return out;
}

// The n-th chunk (from 0) with the id.
inline const ChunkAt* Find(const std::vector<ChunkAt>& chunks, uint16_t id, int n = 0) {
    for (const ChunkAt& c : chunks)
        if (c.id == id && n-- == 0) return &c;
    return nullptr;
}
