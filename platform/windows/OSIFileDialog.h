// The open and save file dialogs behind OSIFile::OpenDialog and OSIFile::SaveDialog: the filter
// text built from file-type records, the dialogs' placement and the save dialog's replace
// question. The dialogs are modal windows of the program built from controls, so the controls
// layer installs them at start-up; without them every dialog answers "cancelled".
#pragma once
#include <cstdint>
#include <string>

#include "platform/io/PlugInRecord.h"

class OSIWindow;

class OSIFileDialogUI {
public:
    virtual ~OSIFileDialogUI() = default;
    struct Request {
        const char* filter = nullptr; // label and patterns pairs, zero-terminated, then a zero
        bool saving = false;          // a save dialog: a new name may be typed
        std::string title;            // empty for the default title
        std::string proposed;         // the path the name field starts with
    };
    // Runs the modal dialog. True when the user confirmed a path (a file that exists, for an
    // open dialog), with the chosen filter entry (1 = the first pair).
    virtual bool Run(const Request& request, std::string* path, int32_t* filterIndex) = 0;
    // A warning question with Yes and No, No the default. True for Yes.
    virtual bool AskYesNo(const std::string& question, const std::string& title) = 0;
};

// Installs the dialogs for the program's life; null removes them.
void OSISetFileDialogUI(OSIFileDialogUI* ui);
OSIFileDialogUI* OSIGetFileDialogUI();

// Builds the filter: the pair "All Types" with the patterns of every record first when withAll,
// then each record's name and patterns, in chain order, every text zero-terminated; a final
// zero byte. Every record gets its pair, so the n-th pair after "All Types" is the n-th record.
std::string OSIBuildFileFilter(const PlugInRecord* records, bool withAll);

// Places a dialog window as it opens: centred across the screen, a third of the free height
// above it; the size and the stacking stay.
void OSICenterFileDialog(OSIWindow* dialog);

// The save dialog's file name: the chosen name with its extension (after the last '.' of its
// last path element) replaced by `extension`. False for a name no file can have: an empty last
// element, one that ends in '/', or a result over 255 bytes.
bool OSIReplaceExtension(const std::string& chosen, const std::string& extension, std::string* out);
