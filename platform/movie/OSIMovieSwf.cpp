/*
 * Parses an SWF held in memory and draws its frames from an index. Parse reads the header and has
 * ReadTags turn the tags into a flat list of events, a table of shapes and, for each frame, the
 * number of events before its end. DecodeFrame applies events up to that number to the display
 * list, reads the shapes on show from the kept bytes and draws them. The replay position carries
 * over between calls, so moving forward applies only the new events and moving back starts over.
 */
#include "platform/movie/OSIMovieSwf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/image/OSIImage.h"
#include "platform/movie/OSIMovieSwfDraw.h"
#include "platform/movie/OSIMovieSwfShape.h"

namespace {

constexpr uint32_t kTagEnd = 0, kTagShowFrame = 1, kTagRemoveObject = 5, kTagBackground = 9,
                   kTagDefineShape2 = 22, kTagPlaceObject2 = 26;
// A header frame rate of 0 plays at this rate (frames a second x 256).
constexpr uint32_t kDefaultRate = 12 * 256;
constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t Little(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

OSIMovieSwf::OSIMovieSwf() : OSIMovieWholeFile(kMaxFileBytes, LooksLikeSwf) {}
OSIMovieSwf::~OSIMovieSwf() = default;

bool OSIMovieSwf::LooksLikeSwf(const uint8_t* head, size_t size) {
    return size >= 3 && std::memcmp(head, "FWS", 3) == 0;
}

OSIErr OSIMovieSwf::Parse(std::vector<uint8_t>&& bytes, int64_t maxPixels) {
    bytes_ = std::move(bytes);
    if (bytes_.size() < 8) return kOSIErrOpen;
    // A stated length shorter than the file ends the tags there; a longer one is a cut file.
    const size_t end = std::min<size_t>(bytes_.size(), Little(&bytes_[4], 4));
    if (end < 8) return kOSIErrOpen;
    OSISwfBits in(bytes_.data() + 8, end - 8);
    uint32_t bits = 0;
    int32_t rect[4] = {};
    // The frame rectangle: a five-bit field width, then four signed fields of that width, the two
    // x bounds before the two y bounds.
    if (!in.Unsigned(5, &bits)) return kOSIErrOpen;
    for (int32_t& v : rect)
        if (!in.Signed(int32_t(bits), &v)) return kOSIErrOpen;
    uint32_t rate = 0, count = 0;
    if (!in.U16(&rate) || !in.U16(&count)) return kOSIErrOpen;
    // Twips to whole pixels, a part pixel counting as one.
    const int64_t w = (int64_t(rect[1]) - rect[0] + 19) / 20,
                  h = (int64_t(rect[3]) - rect[2] + 19) / 20;
    if (w < 1 || h < 1) return kOSIErrOpen;
    if (!SizeAccepted(w, h, maxPixels)) return kOSIErrMemory;
    try {
        // The bit reader started at byte 8, so its offset is moved to count from the start of
        // bytes_.
        if (OSIErr err = ReadTags(8 + in.Offset(), end)) return err;
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    if (frameEnds_.empty()) return kOSIErrOpen;
    rate_ = rate ? rate : kDefaultRate;
    // Each frame lasts 256 units of a time scale of the rate x 256: 1 / rate seconds exactly.
    if (!SetTiming(int32_t(rate_), std::vector<int64_t>(frameEnds_.size(), 256)))
        return kOSIErrOpen;
    // SizeAccepted holds each side to 16384, so the casts to int16_t lose nothing.
    size_.Set(int16_t(w), int16_t(h));
    Rewind();
    return kOSINoErr;
}

OSIErr OSIMovieSwf::ReadTags(size_t at, size_t end) {
    // A tag that does not fit, or does not read, ends the movie before it.
    while (end - at >= 2) {
        // The low six bits hold the length and the rest the code: 0x0243 is code 9 with 3 bytes. A
        // length of 0x3F means that a four-byte length follows.
        uint32_t code = Little(&bytes_[at], 2), length = code & 0x3F;
        code >>= 6;
        at += 2;
        if (length == 0x3F) {
            if (end - at < 4) break;
            length = Little(&bytes_[at], 4);
            at += 4;
        }
        // Comparing with the bytes left keeps at from passing end, so the unsigned end - at does
        // not wrap.
        if (length > end - at) break;
        const uint8_t* body = &bytes_[at];
        const size_t offset = at;
        at += length;
        if (code == kTagEnd) break;
        if (code == kTagShowFrame) {
            if (frameEnds_.size() >= size_t(kMaxFrames)) return kOSIErrMemory;
            frameEnds_.push_back(events_.size());
        } else if (code == kTagBackground) {
            if (length < 3) break;
            const uint32_t rgb = uint32_t(body[0]) << 16 | uint32_t(body[1]) << 8 | body[2];
            events_.push_back({Event::kBackground, 0, 0, false, rgb});
        } else if (code == kTagDefineShape2) {
            uint16_t id = 0;
            int64_t edges = 0;
            // Read without a target, to check the tag and count its edges; the shape itself is
            // built when a frame shows it.
            if (OSIReadSwfShape(body, length, &id, nullptr, &edges)) break;
            shapes_[id] = {offset, length, edges};
        } else if (code == kTagPlaceObject2) {
            if (length < 3) break;
            // Bit 0 means move and bit 1 that an id follows the depth. With neither set the tag
            // adds no event.
            const uint8_t flags = body[0];
            const uint16_t depth = uint16_t(Little(body + 1, 2));
            const bool hasId = flags & 0x02;
            if (hasId && length < 5) break;
            const uint16_t id = hasId ? uint16_t(Little(body + 3, 2)) : 0;
            if (flags & 0x01)
                events_.push_back({Event::kMove, depth, id, hasId, 0});
            else if (hasId)
                events_.push_back({Event::kPlace, depth, id, true, 0});
        } else if (code == kTagRemoveObject) {
            // Here the id comes before the depth.
            if (length < 4) break;
            events_.push_back({Event::kRemove, uint16_t(Little(body + 2, 2)),
                               uint16_t(Little(body, 2)), true, 0});
        }
    }
    return kOSINoErr;
}

// Back to the state before the first event. cache_ may stay, as the shape of an id does not change
// after Parse.
void OSIMovieSwf::Rewind() {
    display_.clear();
    background_ = kWhite;
    applied_ = 0;
}

void OSIMovieSwf::Apply(const Event& e) {
    const auto at = display_.find(e.depth);
    switch (e.kind) {
    case Event::kBackground:
        background_ = e.colour;
        break;
    case Event::kPlace:
        // Players show nothing new on a depth already taken unless the tag says move.
        if (at == display_.end()) display_[e.depth] = e.id;
        break;
    case Event::kMove:
        if (e.hasId) display_[e.depth] = e.id;
        break;
    case Event::kRemove:
        if (at != display_.end() && at->second == e.id) display_.erase(at);
        break;
    }
}

OSIErr OSIMovieSwf::DecodeFrame(int32_t index, OSIImage& into) {
    if (!FrameFits(index, into)) return kOSIErrOpen;
    const size_t target = frameEnds_[size_t(index)];
    // With frame ends 3, 5 and 9, going from frame 2 to frame 0 starts over and applies three
    // events; the same frame again applies none.
    if (applied_ > target) Rewind();
    for (; applied_ < target; ++applied_)
        Apply(events_[applied_]);
    try {
        std::vector<std::shared_ptr<OSISwfShape>> shown;
        std::unordered_map<uint16_t, std::shared_ptr<OSISwfShape>> kept;
        int64_t edges = 0;
        for (const auto& [depth, id] : display_) {
            const auto tag = shapes_.find(id);
            if (tag == shapes_.end()) continue; // no such character: nothing to show
            // Counted for each placing, before the shape is read, so the limit also stops one
            // shape shown on many depths.
            edges += tag->second.edges;
            if (edges > kMaxFrameEdges) return kOSIErrOpen;
            std::shared_ptr<OSISwfShape>& cached = kept[id];
            if (!cached) {
                const auto old = cache_.find(id);
                if (old != cache_.end()) cached = old->second;
            }
            if (!cached) {
                auto shape = std::make_shared<OSISwfShape>();
                uint16_t readId = 0;
                int64_t count = 0;
                if (OSIErr err = OSIReadSwfShape(&bytes_[tag->second.offset], tag->second.size,
                                                 &readId, shape.get(), &count))
                    return err;
                cached = std::move(shape);
            }
            shown.push_back(cached);
        }
        // Shapes no longer on show leave the cache.
        cache_ = std::move(kept);
        int64_t work = 0;
        for (const auto& shape : shown)
            work += OSISwfDrawWork(*shape, into.Width(), into.Height());
        // A frame of 550 x 400 may take 67108864 + 64 * 220000 = 81188864 steps.
        if (work > kBaseFrameWork + kWorkPerPixel * int64_t(into.Width()) * into.Height())
            return kOSIErrOpen;
        // The image is first written here, after the shapes have been read and the budget checked.
        // Drawing allocates too, so a 257 can still leave it part painted.
        for (int32_t y = 0; y < into.Height(); ++y)
            std::fill_n(into.Row(y), into.Width(), background_);
        for (const auto& shape : shown)
            OSIDrawSwfShape(*shape, into);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    return kOSINoErr;
}
