/*
 * Chooses a reader by the first eight bytes of the file and has it load the path afresh. The
 * probing file object goes out of scope before that, and the caller's pointer is set only after a
 * load that returned 0.
 */
#include "platform/movie/OSIMovieOpen.h"

#include "platform/io/OSIFile.h"
#include "platform/movie/OSIMovieGif.h"
#include "platform/movie/OSIMovieMov.h"
#include "platform/movie/OSIMovieSwf.h"

namespace {

template <class Player>
OSIErr LoadAs(const std::string& path, int64_t maxPixels, std::unique_ptr<OSIMovieSource>* out) {
    std::unique_ptr<Player> player(new (std::nothrow) Player);
    if (!player) return kOSIErrMemory;
    if (OSIErr err = player->Load(path, maxPixels)) return err;
    *out = std::move(player);
    return kOSINoErr;
}

} // namespace

OSIErr OSIOpenMovie(const std::string& path, std::unique_ptr<OSIMovieSource>* out,
                    int64_t maxPixels) {
    uint8_t head[8] = {};
    {
        OSIFile file;
        if (file.SetPath(path) || file.Open(0)) return kOSIErrOpen;
        // Shorter files stop here, so each LooksLike test sees a full head of eight bytes.
        if (file.Length() < int32_t(sizeof head) || file.Read(head, sizeof head))
            return kOSIErrOpen;
    }
    if (OSIMovieMov::LooksLikeMov(head, sizeof head))
        return LoadAs<OSIMovieMov>(path, maxPixels, out);
    if (OSIMovieGif::LooksLikeGif(head, sizeof head))
        return LoadAs<OSIMovieGif>(path, maxPixels, out);
    if (OSIMovieSwf::LooksLikeSwf(head, sizeof head))
        return LoadAs<OSIMovieSwf>(path, maxPixels, out);
    return kOSIErrOpen;
}
