// The windows a finished render hands its result to: the still image (savable, asking before
// an unsaved image closes) and the written movie, playing. Closing either gives the desk back
// to the Composer with an empty message line.
#pragma once
#include <memory>

#include "io/images/ImageCommands.h"
#include "platform/io/OSIFile.h"
#include "ui/moviewin/OSIDisplayMovie.h"

class LumicastDisplayImage : public DisplayImage {
public:
    // The window showing the image, which it owns from then on; null when it cannot be made
    // (nothing reported; the image is gone then too).
    static LumicastDisplayImage* Create(std::unique_ptr<OSIImage> image);
    explicit LumicastDisplayImage(std::unique_ptr<OSIImage> image);
    ~LumicastDisplayImage() override;
};

class LumicastDisplayMovie : public OSIDisplayMovie {
public:
    // The window playing the movie file; null when it cannot be opened (nothing reported).
    static LumicastDisplayMovie* Create(const OSIFileSpec& file);
    explicit LumicastDisplayMovie(const OSIFileSpec& file);
    ~LumicastDisplayMovie() override;
};

// The desk after a render: the Composer current, desk mode 1 and the Composer's tab selected.
void RestoreComposerDesk();
