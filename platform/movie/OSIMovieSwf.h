// The SWF player's source: an uncompressed SWF ("FWS") of the subset the vector renderer writes
// (background colours, DefineShape2 shapes of solid and radial fills, one line style and
// straight edges, PlaceObject2 and RemoveObject at a depth), timed by the header's frame rate.
// The tags are checked and indexed once; a frame is drawn by replaying the display list up to
// its ShowFrame and drawing the shapes on show in depth order over the background.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/movie/OSIMovieWholeFile.h"

struct OSISwfShape;

class OSIMovieSwf final : public OSIMovieWholeFile {
public:
    // A larger file is refused (257) before it is read.
    static constexpr int32_t kMaxFileBytes = int32_t(256) << 20;
    // Edges of the shapes on show in one frame, and drawing steps (OSISwfDrawWork) beyond a
    // budget that grows with the frame: a frame asking for more does not decode (1).
    static constexpr int64_t kMaxFrameEdges = int64_t(1) << 22;
    static constexpr int64_t kBaseFrameWork = int64_t(1) << 26;
    static constexpr int64_t kWorkPerPixel = 64;

    OSIMovieSwf();
    ~OSIMovieSwf() override;
    static bool LooksLikeSwf(const uint8_t* head, size_t size);

    // 1 when a shape on show cannot be drawn (damaged, or too many edges); the image is then
    // left as it was.
    [[nodiscard]] OSIErr DecodeFrame(int32_t index, OSIImage& into) override;

    uint32_t FrameRate256() const { return rate_; }

private:
    struct Event {
        enum Kind : uint8_t { kBackground, kPlace, kMove, kRemove } kind;
        uint16_t depth = 0;
        uint16_t id = 0;
        bool hasId = false;
        uint32_t colour = 0;
    };
    struct ShapeTag {
        size_t offset = 0, size = 0;
        int64_t edges = 0;
    };

    // 1 when the file is damaged before its first ShowFrame or holds none (a damaged tag after
    // it ends the movie there); 257 past the size limits (a frame of more than maxPixels, more
    // than kMaxFrames frames).
    [[nodiscard]] OSIErr Parse(std::vector<uint8_t>&& bytes, int64_t maxPixels) override;
    [[nodiscard]] OSIErr ReadTags(size_t at, size_t end);
    void Apply(const Event& e);
    void Rewind();

    std::vector<uint8_t> bytes_;
    std::vector<Event> events_;
    std::vector<size_t> frameEnds_; // events before each frame's ShowFrame
    std::unordered_map<uint16_t, ShapeTag> shapes_;
    uint32_t rate_ = 0; // frames a second x 256, from the header

    // The display list replayed so far.
    std::map<uint16_t, uint16_t> display_; // depth -> character id
    uint32_t background_ = 0xFFFFFF;
    size_t applied_ = 0;
    std::unordered_map<uint16_t, std::shared_ptr<OSISwfShape>> cache_;
};
