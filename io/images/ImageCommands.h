// Image and movie files shown in windows of their own: the open-document route's two targets
// and the menu command that asks for the file.
#pragma once
#include <memory>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"
#include "ui/imagewin/OSIDisplayImage.h"

// The image window of a file or a render: its save button goes to the image exporters, and
// SaveImage answers the export's status (1 when cancelled).
class DisplayImage : public OSIDisplayImage {
public:
    DisplayImage(std::unique_ptr<OSIImage> image, bool unsaved);
    [[nodiscard]] OSIErr SaveImage() override;
};

// The window showing the file, read by the image importers that take its name; null when none
// does or the file gives no picture (reported with the file's name and why). A window shown
// clears the failure an earlier command left on the message line; so does a movie window.
OSIWindow* OpenImageWindow(const OSIFileSpec& file);
// The movie, Flash or GIF file playing in a movie window; null when it does not open (reported
// with the file's name and why).
OSIWindow* OpenMovieWindow(const OSIFileSpec& file);

// The open dialog over the image importers, then ImportImageWithPlugIns of the chosen file;
// null when cancelled. The caller owns the picture.
std::unique_ptr<OSIImage> OpenImageFile();

// The open dialog over the movie, Flash and GIF types and the image importers: a file one of
// the movie types accepts opens in a movie window, any other in an image window. 1 when
// cancelled, 257 when no window came about, else 0.
[[nodiscard]] OSIErr OpenImageOrMovieCommand();
