/*
 * Loads the whole file into a host buffer, finds where the PostScript begins, runs it and turns
 * the collected path points into one centred outline. EPSCallbacks gathers points while the
 * interpreter runs; Deliver judges the result afterwards by what was gathered and only then asks
 * the host for a node. ImportFile owns the buffer around all of this.
 */
#include "plugins/eps/EPSImport.h"

#include <cstring>
#include <new>

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"

namespace eps {

void EPSCallbacks::fill(int n, const PSPoint* points, int) {
    for (int i = 0; i < n; ++i) {
        const PSPoint& p = points[i];
        if (p.type != PSPoint::kMove && p.type != PSPoint::kLine && p.type != PSPoint::kCurve)
            continue;
        if (out && count < room) {
            out->type = p.type;
            out->x = p.x;
            out->y = p.y;
            ++out;
        }
        if (kept_ && keptAll_) {
            // The interpreter catches PSErr alone, so a failed allocation has to end here.
            // Counting goes on, and Deliver checks KeptAll before it reads the kept points.
            try {
                kept_->push_back(p);
            } catch (const std::bad_alloc&) {
                keptAll_ = false;
            }
        }
        ++count;
    }
}

void EPSCallbacks::stroke(int n, const PSPoint* points, int closed) {
    // A path reported through both callbacks adds its points twice.
    fill(n, points, closed);
}

void EPSCallbacks::SetPoints(PIPVertex* points, int32_t room_) {
    count = 0;
    out = points;
    room = room_;
}

const uint8_t* FindEPSStart(const uint8_t* buffer, int32_t length) {
    // The last position tried is length - 5, so the four-byte comparison stays inside the buffer;
    // a length of 4 or less finds nothing.
    int32_t n = length - 4;
    if (n < 1) return nullptr;
    if (n > 2048) n = 2048;
    for (int32_t i = 0; i < n; ++i)
        if (std::memcmp(buffer + i, "%!PS", 4) == 0) return buffer + i;
    return nullptr;
}

void FixPoints(int32_t count, PIPVertex* points) {
    if (count <= 0) return;
    double sx = 0, sy = 0;
    for (int32_t i = 0; i < count; ++i) {
        sx += points[i].x;
        sy += points[i].y;
    }
    // The mean is taken over the points, curve control points included, and is not the middle of
    // the bounding box: x values 0, 0, 30 have mean 10 and become -10, -10, 20.
    const double mx = sx / count, my = sy / count;
    for (int32_t i = 0; i < count; ++i) {
        points[i].x = float(points[i].x - mx);
        points[i].y = float(points[i].y - my);
    }
}

namespace {

void Run(const uint8_t* text, int32_t length, EPSCallbacks* client) {
    int32_t capacity = 0;
    PSInterpret(reinterpret_cast<const char*>(text), length, client, capacity, true, nullptr, 0.1f);
}

// Steps after the file is in memory; the caller frees the buffer.
int32_t Deliver(PIHostCallback cb, const uint8_t* buffer, int32_t length) {
    const uint8_t* start = FindEPSStart(buffer, length);
    if (!start) return 1;
    const int32_t textLength = length - int32_t(start - buffer);
    if (textLength <= 0) return 1;
    EPSCallbacks client;
    std::vector<PSPoint> kept;
    client.Keep(&kept);
    Run(start, textLength, &client);
    // A PostScript error does not fail the import by itself: points delivered before it are still
    // used, and only an empty result is refused.
    const int32_t counted = client.NrOfPoints();
    if (counted == 0) return kPIErrContentRefused;
    if (!client.KeptAll()) return 1;
    // Requested after the checks above, so a refused file leaves no empty node behind.
    PIObject* node = PINewMesh(cb, nullptr);
    if (!node) return 1;
    if (int32_t err = PIAddMeshPVertices(cb, node, counted)) return err;
    // While KeptAll holds, count and kept grow together, so kept has exactly counted entries.
    for (int32_t i = 0; i < counted; ++i) {
        PIPVertex& v = node->outline[i];
        const PSPoint& p = kept[size_t(i)];
        v.type = p.type;
        v.x = p.x;
        v.y = p.y;
    }
    FixPoints(node->outlineCount, node->outline);
    return 0;
}

int32_t ImportThrough(PIFileRef* file, void* block) {
    return ImportFile(file, static_cast<PIImport3DParams*>(block));
}

} // namespace

int32_t ImportFile(PIFileRef* file, PIImport3DParams* block) {
    const PIHostCallback cb = block->callback;
    const int32_t length = PIGetFileLen(file);
    if (length <= 0 || length > kEPSMaxFileBytes) return 1;
    auto* buffer = static_cast<uint8_t*>(PIMalloc(cb, length));
    if (!buffer || PILoadBytes(file, buffer, length) != 0) {
        PIFree(cb, buffer);
        return 1;
    }
    // Deliver's returns all lead back here, so the buffer is released in one place.
    const int32_t result = Deliver(cb, buffer, length);
    PIFree(cb, buffer);
    return result;
}

int32_t OnImport3D(int32_t, PIImport3DParams* block) {
    return PIRunImporter(block->file, block, ImportThrough);
}

} // namespace eps
