#include "platform/movie/OSIMovieOpen.h"

#include "platform/io/OSIFile.h"
#include "platform/movie/OSIMovieGif.h"
#include "platform/movie/OSIMovieMov.h"
#include "platform/movie/OSIMovieSwf.h"

OSIErr OSIOpenMovie(const std::string& path, std::unique_ptr<OSIMovieSource>* out,
                    int64_t maxPixels) {
    uint8_t head[8] = {};
    {
        OSIFile file;
        if (file.SetPath(path) || file.Open(0)) return kOSIErrOpen;
        if (file.Length() < int32_t(sizeof head) || file.Read(head, sizeof head))
            return kOSIErrOpen;
    }
    if (OSIMovieMov::LooksLikeMov(head, sizeof head)) {
        std::unique_ptr<OSIMovieMov> mov(new (std::nothrow) OSIMovieMov);
        if (!mov) return kOSIErrMemory;
        if (OSIErr err = mov->Load(path, maxPixels)) return err;
        *out = std::move(mov);
        return kOSINoErr;
    }
    if (OSIMovieGif::LooksLikeGif(head, sizeof head)) {
        std::unique_ptr<OSIMovieGif> gif(new (std::nothrow) OSIMovieGif);
        if (!gif) return kOSIErrMemory;
        if (OSIErr err = gif->Load(path, maxPixels)) return err;
        *out = std::move(gif);
        return kOSINoErr;
    }
    if (OSIMovieSwf::LooksLikeSwf(head, sizeof head)) {
        std::unique_ptr<OSIMovieSwf> swf(new (std::nothrow) OSIMovieSwf);
        if (!swf) return kOSIErrMemory;
        if (OSIErr err = swf->Load(path, maxPixels)) return err;
        *out = std::move(swf);
        return kOSINoErr;
    }
    return kOSIErrOpen;
}
