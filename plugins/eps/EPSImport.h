// The EPS outline importer: the PostScript of the file is run once, keeping the points of every
// filled or stroked path, which are then copied into one new node's outline list and centred on
// their mean. Colours, comments, texts and errors leave no trace.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/eps/PS.h"
#include "plugins/sdk/PIFileRef.h"

namespace eps {

// Files above this size are refused before any buffer is requested.
constexpr int32_t kEPSMaxFileBytes = 64 << 20;

class EPSCallbacks : public PSCallbacks {
public:
    EPSCallbacks() = default;
    void error(int32_t, const char*) override {}
    void comment(const char*) override {}
    void fill(int count, const PSPoint* points, int closed) override;
    void stroke(int count, const PSPoint* points, int closed) override;
    void text() override {}
    void group(bool) override {}
    void fillColor(const PSColor&) override {}
    void strokeColor(const PSColor&) override {}

    int32_t NrOfPoints() const { return count; }
    // Starts copying into points, at most room of them; points past the room are counted
    // but not written.
    void SetPoints(PIPVertex* points, int32_t room);
    // Keeps every point counted at the end of *kept as well; when it cannot grow, keeping stops
    // and KeptAll() turns false.
    void Keep(std::vector<PSPoint>* kept) { kept_ = kept; }
    bool KeptAll() const { return keptAll_; }

    int32_t count = 0;
    PIPVertex* out = nullptr;
    int32_t room = 0;

private:
    std::vector<PSPoint>* kept_ = nullptr;
    bool keptAll_ = true;
};

// The address of "%!PS" within the first 2048 bytes (and not in the last four), or null.
const uint8_t* FindEPSStart(const uint8_t* buffer, int32_t length);
// Moves the points so that their mean is the origin.
void FixPoints(int32_t count, PIPVertex* points);
int32_t ImportFile(PIFileRef* file, PIImport3DParams* block);
int32_t OnImport3D(int32_t size, PIImport3DParams* block);

} // namespace eps
