// OSIMovieWholeFile: the base of the players that read their file whole into memory before
// parsing it (animated GIF, SWF): the read under the player's size limit, the signature check,
// and frames that leave the image as it was when they fail to decode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/movie/OSIMovieSource.h"

class OSIMovieWholeFile : public OSIMovieSource {
public:
    // 0; 1 when the file is not of the player's format or is damaged; 257 past the size limits
    // (a file longer than the player's limit, refused before it is read; frames of more than
    // maxPixels); 259 unreadable. Each player's Parse says more.
    [[nodiscard]] OSIErr Load(const std::string& path, int64_t maxPixels = kMaxPixels);
    bool KeepsImageOnFailure() const override { return true; }

protected:
    using Signature = bool (*)(const uint8_t* head, size_t size);
    OSIMovieWholeFile(int64_t maxFileBytes, Signature looksLike)
        : maxFileBytes_(maxFileBytes), looksLike_(looksLike) {}
    // The bytes of a file that has the player's signature; the codes of Load.
    [[nodiscard]] virtual OSIErr Parse(std::vector<uint8_t>&& bytes, int64_t maxPixels) = 0;

private:
    int64_t maxFileBytes_;
    Signature looksLike_;
};
