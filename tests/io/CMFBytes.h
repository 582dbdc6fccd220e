// Big-endian byte building and an independent chunk walk for the CMF file tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cmftest {
using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void PutF(Bytes& b, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Put32(b, w);
}
inline uint32_t Tag(const char* t) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}
inline uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline float GetF(const Bytes& b, size_t at) {
    const uint32_t w = Get32(b, at);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
inline void PutChunk(Bytes& b, const char* tag, const Bytes& payload) {
    Put32(b, Tag(tag));
    Put32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}
inline void PutName(Bytes& b, const std::string& name) {
    Bytes raw(256, 0);
    raw[0] = uint8_t(name.size());
    std::memcpy(raw.data() + 1, name.data(), name.size());
    b.insert(b.end(), raw.begin(), raw.end());
}

struct Chunk {
    std::string tag;
    uint32_t length;
    size_t payload; // offset of the payload
};
// The chunks of a plain chunk sequence from `at` to the end.
inline std::vector<Chunk> Chunks(const Bytes& b, size_t at = 0) {
    std::vector<Chunk> out;
    while (at + 8 <= b.size()) {
        const uint32_t length = Get32(b, at + 4);
        out.push_back(
            {std::string(b.begin() + long(at), b.begin() + long(at) + 4), length, at + 8});
        at += 8 + length;
    }
    return out;
}
// The 16-byte header a document file (CMF 2.0) starts with.
inline Bytes DocumentHeader() {
    Bytes b;
    for (uint32_t w : {Tag("HEAD"), 8u, Tag("CMF "), 200u})
        Put32(b, w);
    return b;
}
} // namespace cmftest
