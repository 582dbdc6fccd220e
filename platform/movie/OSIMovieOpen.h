// Opening a movie file by its first bytes: a QuickTime movie, an animated GIF or an uncompressed
// SWF vector movie.
#pragma once
#include <memory>
#include <string>

#include "platform/movie/OSIMovieSource.h"

// 0 with the source in *out; 1 when the file is not a movie we play, is damaged or cannot be
// opened; 257 past the size limits (frames of more than maxPixels pixels, which is at most the
// sources' own limit) or without memory; 259 on a read failure.
[[nodiscard]] OSIErr OSIOpenMovie(const std::string& path, std::unique_ptr<OSIMovieSource>* out,
                                  int64_t maxPixels = OSIMovieSource::kMaxPixels);
