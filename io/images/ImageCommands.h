// Image and movie files shown in windows of their own: the open-document route's two targets
// and the menu command that asks for the file.
#pragma once
#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class OSIWindow;

// The window showing the file, or null when it could not be opened (said on the message line).
OSIWindow* OpenImageWindow(const OSIFileSpec& file);
OSIWindow* OpenMovieWindow(const OSIFileSpec& file);

// The open dialog over the movie, Flash and GIF types and the image importers: a file one of
// the movie types accepts opens in a movie window, any other in an image window. 1 when
// cancelled, 257 when no window came about, else 0.
[[nodiscard]] OSIErr OpenImageOrMovieCommand();
