#include "plugins/obj/ObjImport.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <limits>
#include <new>
#include <vector>

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"

namespace obj {
namespace {
constexpr int32_t kFirstLineLength = 512;
// Past this a reference names no vertex of any file the file layer can read.
constexpr int64_t kReferenceCap = int64_t(1) << 40;

// One vertex line: the position (z negated), the texture coordinate, and the vertex's number
// in the node being built (-1: not used by it).
struct OBJPoint {
    float x, y, z;
    float u, v;
    int32_t number;
};

enum class LineKind { kOther, kVertex, kTexture, kGroup, kFace };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// What the scanning of numbers and names skips (line ends never stay inside a line).
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

LineKind KindOf(const char* s) {
    if (s[0] == 'v' && IsBlank(s[1])) return LineKind::kVertex;
    if (s[0] == 'v' && s[1] == 't' && IsBlank(s[2])) return LineKind::kTexture;
    if (s[0] == 'g') return LineKind::kGroup;
    if (s[0] == 'f') return LineKind::kFace;
    return LineKind::kOther;
}

// One real as scanf's %f reads it, in any locale; false (out unchanged) when none is there.
bool ScanFloat(const char** at, const char* end, float* out) {
    const char* s = *at;
    while (s < end && IsSpace(*s))
        ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    if (s < end && (*s == '+' || *s == '-')) return false;
    float value = 0;
    std::from_chars_result r = std::from_chars(s, end, value);
    if (r.ec == std::errc::result_out_of_range) {
        double wide = 0;
        r = std::from_chars(s, end, wide);
        if (r.ec == std::errc())
            value = wide > FLT_MAX ? std::numeric_limits<float>::infinity() : float(wide);
        else if (r.ec == std::errc::result_out_of_range)
            value = 0, r.ec = std::errc();
    }
    if (r.ec != std::errc()) return false;
    *out = negative ? -value : value;
    *at = r.ptr;
    return true;
}

// The reference of one face piece: its characters up to the first one that is no digit (the
// texture and normal references after '/' are not read), as a decimal integer; text that is
// not a number gives 0. Long runs of digits are capped, never overflowed.
int64_t ScanReference(const char* s, const char* end) {
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    int64_t r = 0;
    for (; s < end && *s >= '0' && *s <= '9'; ++s)
        if (r < kReferenceCap) r = r * 10 + (*s - '0');
    return negative ? -r : r;
}

// Whether a byte ends a line, or is skipped before one starts.
bool IsLineEnd(uint8_t c) {
    return c == '\n' || c == '\r' || c == 0;
}
bool IsSkippedBeforeLine(uint8_t c) {
    return IsLineEnd(c) || IsBlank(char(c));
}

class Importer {
public:
    Importer(PIHostCallback cb, PIFileRef* f) : cb_(cb), f_(f) {}
    ~Importer() {
        if (scanLine) (void)PIFree(cb_, scanLine);
        if (objPoints) (void)PIFree(cb_, objPoints);
    }
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    int32_t ImportFile() {
        scanLineLen = kFirstLineLength;
        scanLine = static_cast<char*>(PIMalloc(cb_, scanLineLen));
        if (!scanLine) return 1;
        if (int32_t err = Pass1()) return err;
        if (!firstLoadedObject) return 0;
        if (nPoints > int32_t(INT32_MAX / sizeof(OBJPoint))) return 1;
        tablePoints_ = nPoints;
        objPoints = static_cast<OBJPoint*>(
            PIMalloc(cb_, int32_t(std::max<size_t>(1, size_t(nPoints) * sizeof(OBJPoint)))));
        if (!objPoints) return 1;
        std::fill(objPoints, objPoints + nPoints, OBJPoint{0, 0, 0, 0, 0, -1});
        try {
            for (PIObject* node = firstLoadedObject; node; node = NextInWalk(node)) {
                if (int32_t err = PIAddMeshTriangles(cb_, node, node->wordCount)) return err;
                capacity_.push_back(node->wordCount);
                node->wordCount = 0;
            }
        } catch (const std::bad_alloc&) {
            return 1;
        }
        if (int32_t err = Pass2()) return err;
        for (PIObject* node = firstLoadedObject; node; node = NextInWalk(node))
            if (int32_t err = UseVertices(node)) return err;
        return 0;
    }

private:
    // The root, then its children in order.
    PIObject* NextInWalk(PIObject* node) const {
        return node == firstLoadedObject ? node->child : node->next;
    }

    // Appends [from, to) to scanLine, keeping a byte for the terminator.
    int32_t AppendToLine(int32_t* length, const uint8_t* from, const uint8_t* to) {
        const int64_t n = to - from;
        while (*length + n + 1 > scanLineLen)
            if (LongerScanLine() != 0) return 1;
        std::copy(from, to, scanLine + *length);
        *length += int32_t(n);
        return 0;
    }

    // The next line without its leading blanks into scanLine; 0, 2 at the end of the file, or
    // the read error. A last line without a line break is a line. The file layer's buffer is
    // scanned in place; only a byte outside it goes through the layer, which loads the next.
    int32_t ReadLine() {
        PIFileRef* f = f_;
        int32_t length = 0;
        bool started = false;
        for (;;) {
            if (f->position < f->bufferStart || f->position >= f->bufferEnd) {
                uint8_t c = 0;
                const int32_t r = PILoad1Mac(f, &c);
                if (r == kPIFileEnd && started) break;
                if (r) return r;
                if (!started && IsSkippedBeforeLine(c)) continue;
                if (started && IsLineEnd(c)) break;
                started = true;
                if (AppendToLine(&length, &c, &c + 1) != 0) return 1;
                continue;
            }
            const uint8_t* at = f->buffer + (f->position - f->bufferStart);
            const uint8_t* end = f->buffer + (f->bufferEnd - f->bufferStart);
            if (!started) {
                while (at < end && IsSkippedBeforeLine(*at))
                    ++at;
                f->position = f->bufferStart + int32_t(at - f->buffer);
                if (at == end) continue;
                started = true;
            }
            const uint8_t* stop = at;
            while (stop < end && !IsLineEnd(*stop))
                ++stop;
            if (AppendToLine(&length, at, stop) != 0) return 1;
            f->position = f->bufferStart + int32_t(stop - f->buffer);
            if (stop < end) {
                ++f->position; // the line end is read
                break;
            }
        }
        scanLine[length] = 0;
        lineEnd_ = scanLine + length;
        return 0;
    }

    // A longer line buffer with the old contents. It doubles, so a long line costs a copy of
    // its length in all.
    int32_t LongerScanLine() {
        if (scanLineLen > INT32_MAX / 2) return 1;
        const int32_t longer = scanLineLen * 2;
        char* grown = static_cast<char*>(PIMalloc(cb_, longer));
        if (!grown) return 1;
        std::copy(scanLine, scanLine + scanLineLen, grown);
        (void)PIFree(cb_, scanLine);
        scanLine = grown;
        scanLineLen = longer;
        return 0;
    }

    int32_t Rewind() { return PISetFilePos(f_, 0, 0); }

    int32_t Pass1() {
        nPoints = 0;
        PIObject* current = nullptr;
        if (Rewind() != 0) return 1;
        for (;;) {
            const int32_t r = ReadLine();
            if (r == kPIFileEnd) return 0;
            if (r) return r;
            switch (KindOf(scanLine)) {
            case LineKind::kVertex:
                if (nPoints == INT32_MAX) return 1;
                ++nPoints;
                break;
            case LineKind::kGroup: {
                PIObject* node = PINewMesh(cb_, firstLoadedObject);
                if (!node) return 1;
                if (!firstLoadedObject) firstLoadedObject = node;
                ReadGroup(&node->name);
                current = node;
                break;
            }
            case LineKind::kFace:
                if (!current) {
                    current = PINewMesh(cb_, nullptr);
                    if (!current) return 1;
                    firstLoadedObject = current;
                }
                if (int32_t err = ReadFace(current, -1)) return err;
                break;
            default:
                break;
            }
        }
    }

    int32_t Pass2() {
        nPoints = 0;
        int32_t textured = 0;
        PIObject* current = nullptr;
        size_t walk = 0;
        if (Rewind() != 0) return 1;
        for (;;) {
            const int32_t r = ReadLine();
            if (r == kPIFileEnd) return 0;
            if (r) return r;
            switch (KindOf(scanLine)) {
            case LineKind::kVertex:
                // The file cannot have grown since the count; if it did, it is not read on.
                if (nPoints >= tablePoints_) return 1;
                ReadVertex(&objPoints[nPoints++]);
                break;
            case LineKind::kTexture:
                if (textured < nPoints) ReadUV(&objPoints[textured++]);
                break;
            case LineKind::kGroup:
                if (!current) {
                    current = firstLoadedObject;
                    walk = 0;
                } else {
                    current = NextInWalk(current);
                    ++walk;
                }
                if (!current) return 1;
                break;
            case LineKind::kFace:
                if (!current) {
                    current = firstLoadedObject;
                    walk = 0;
                }
                if (int32_t err = ReadFace(current, capacity_[walk])) return err;
                break;
            default:
                break;
            }
        }
    }

    // "g name": the first word after the g, at most 255 characters; none keeps the name.
    void ReadGroup(PIString* name) const {
        const char* s = scanLine + 1;
        while (s < lineEnd_ && IsSpace(*s))
            ++s;
        const char* word = s;
        while (s < lineEnd_ && !IsSpace(*s))
            ++s;
        if (s == word) return;
        name->length = uint8_t(std::min<ptrdiff_t>(s - word, 255));
        std::copy(word, word + name->length, name->text);
    }

    // Up to three reals of "v x y z"; missing ones keep 0.
    void ReadVertex(OBJPoint* p) const {
        const char* s = scanLine + 1;
        for (float* c : {&p->x, &p->y, &p->z})
            if (!ScanFloat(&s, lineEnd_, c)) break;
        p->z = -p->z;
    }

    void ReadUV(OBJPoint* p) const {
        const char* s = scanLine + 2;
        if (ScanFloat(&s, lineEnd_, &p->u)) (void)ScanFloat(&s, lineEnd_, &p->v);
    }

    // The point a reference names, counted from 1 or back from the last vertex read; false
    // when it names none of the table.
    bool PointIndex(int64_t r, int32_t* index) const {
        if (tablePoints_ == 0) return false;
        if (r > 0) {
            if (r > tablePoints_) return false;
            *index = int32_t(r - 1);
        } else if (r < 0) {
            if (-r > nPoints) return false;
            *index = int32_t(r + nPoints);
        } else {
            *index = 0;
        }
        return true;
    }

    // One face line. Counting (capacity < 0): its word count joins the node's. Filling: its
    // corner count and indices follow the node's words, unless a reference names no vertex,
    // which drops the face.
    int32_t ReadFace(PIObject* node, int32_t capacity) {
        const char* s = scanLine;
        while (s < lineEnd_ && !IsBlank(*s))
            ++s;
        const int32_t at = node->wordCount;
        int32_t n = 0;
        bool named = true;
        for (;;) {
            while (s < lineEnd_ && IsBlank(*s))
                ++s;
            if (s == lineEnd_) break;
            const char* piece = s;
            while (s < lineEnd_ && !IsBlank(*s))
                ++s;
            if (capacity >= 0) {
                int32_t index = 0;
                if (!PointIndex(ScanReference(piece, s), &index))
                    named = false;
                else if (int64_t(at) + 1 + n < capacity)
                    node->words[at + 1 + n] = index;
                else
                    return 1; // more than pass 1 counted: the file changed
            }
            ++n;
        }
        if (int64_t(at) + 1 + n > (capacity >= 0 ? capacity : INT32_MAX)) return 1;
        if (capacity >= 0) {
            if (!named) return 0;
            node->words[at] = n;
        }
        node->wordCount = at + 1 + n;
        return 0;
    }

    // The node's vertex list: the points its polygons use, numbered in file order, and its
    // polygons renumbered and reversed.
    int32_t UseVertices(PIObject* node) {
        std::vector<int32_t> used;
        try {
            for (int32_t w = 0; w < node->wordCount;) {
                const int32_t corners = node->words[w++];
                for (int32_t c = 0; c < corners; ++c, ++w) {
                    OBJPoint& p = objPoints[node->words[w]];
                    if (p.number < 0) {
                        p.number = 0;
                        used.push_back(node->words[w]);
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            for (const int32_t i : used)
                objPoints[i].number = -1;
            return 1;
        }
        // File order: a walk of the table when most of it is used, else a sort.
        if (used.size() > size_t(tablePoints_) / 16) {
            size_t k = 0;
            for (int32_t i = 0; i < tablePoints_; ++i)
                if (objPoints[i].number == 0) used[k++] = i;
        } else {
            std::sort(used.begin(), used.end());
        }
        const int32_t k = int32_t(used.size());
        const int32_t err = PIAddMeshVertices(cb_, node, k);
        for (int32_t j = 0; j < k && !err; ++j) {
            OBJPoint& p = objPoints[used[size_t(j)]];
            p.number = j;
            PIVertex& v = node->vertices[j];
            v.x = p.x, v.y = p.y, v.z = p.z, v.u = p.u, v.v = p.v;
        }
        for (int32_t w = 0; w < node->wordCount && !err;) {
            const int32_t corners = node->words[w++];
            int32_t* first = node->words + w;
            for (int32_t c = 0; c < corners; ++c)
                first[c] = objPoints[first[c]].number;
            std::reverse(first, first + corners);
            w += corners;
        }
        for (const int32_t i : used)
            objPoints[i].number = -1;
        return err;
    }

    PIHostCallback cb_;
    PIFileRef* f_;
    char* scanLine = nullptr;
    int32_t scanLineLen = 0;
    const char* lineEnd_ = nullptr;
    OBJPoint* objPoints = nullptr;
    int32_t nPoints = 0;      // vertex lines counted (pass 1) or read so far (pass 2)
    int32_t tablePoints_ = 0; // the table's size: every vertex line of the file
    PIObject* firstLoadedObject = nullptr;
    std::vector<int32_t> capacity_; // word array sizes, in walk order
};

int32_t ImportThrough(PIFileRef* file, void* block) {
    return ImportFile(file, static_cast<PIImport3DParams*>(block));
}
} // namespace

int32_t ImportFile(PIFileRef* file, PIImport3DParams* block) {
    Importer importer(block->callback, file);
    return importer.ImportFile();
}

int32_t OnImport3D(int32_t, PIImport3DParams* block) {
    return PIRunImporter(block->file, block, ImportThrough);
}

} // namespace obj
