/*
 * Reads a whole movie file, then hands its bytes to the player's parser only if the signature
 * matches.
 */
#include "platform/movie/OSIMovieWholeFile.h"

#include <utility>

OSIErr OSIMovieWholeFile::Load(const std::string& path, int64_t maxPixels) {
    std::vector<uint8_t> bytes;
    if (OSIErr err = ReadWholeFile(path, maxFileBytes_, &bytes)) return err;
    if (!looksLike_(bytes.data(), bytes.size())) return kOSIErrOpen;
    return Parse(std::move(bytes), maxPixels);
}
