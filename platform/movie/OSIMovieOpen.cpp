#include "platform/movie/OSIMovieOpen.h"

#include "platform/io/OSIFile.h"
#include "platform/movie/OSIMovieMov.h"

OSIErr OSIOpenMovie(const std::string& path, std::unique_ptr<OSIMovieSource>* out) {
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
        if (OSIErr err = mov->Load(path)) return err;
        *out = std::move(mov);
        return kOSINoErr;
    }
    return kOSIErrOpen;
}
