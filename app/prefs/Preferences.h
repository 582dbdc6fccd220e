// Preferences: the one global record of the user's settings, each named by the four-character
// tag it is stored under (PREF 128, read at start-up and written back at shutdown). Code that
// needs a value reads the record directly when it needs it.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class Preferences {
public:
    static constexpr OSIType kResourceType = "PREF"_4cc;
    static constexpr int kResourceNumber = 128;

    // Empty PROJ, then the defaults.
    Preferences();

    // Every field but PROJ to its default.
    void SetDefaults();
    // The desk's backdrop and gradient, the tool-tip switch, and the model colour and
    // low-detail switches that the scene's drawing reads.
    void Apply();
    // Reads PREF 128 (user folder first) and applies what it holds; the values read before a
    // failure are kept, the rest keep what they held. 0, or the first failure's status.
    [[nodiscard]] OSIErr Load();
    // Writes every record (WALL and GRAD as the desk holds them, TTIP as the tool tips are
    // switched, PROJ while a document is open) to PREF 128 in the user folder, through a
    // temporary file renamed over the old one. 0, or the failure's status (the old file stays).
    [[nodiscard]] OSIErr Save();

    int32_t ONST;     // start-up: 0 nothing, 1 a new document, 2 the open dialog
    int32_t NEWP;     // a new document's objects: 1 radial light, 2 parallel light, 4 mesh
    uint32_t WALL;    // desk backdrop: 0xRRGGBB in the top bytes, the pattern in the low byte
    int32_t GRAD;     // desk backdrop gradient
    float COLS[3][3]; // new objects and shading, model-view background, camera-view background
    int32_t IDCM;     // quick model-view redraws use low-detail faces
    int32_t IDCC;     // the same for camera views
    int32_t UOCW;     // time changes redraw only the front window
    int32_t BPRW;     // brush tools show their circle
    float SNAP;       // snap catch distance
    int32_t WMEN;     // view windows with their menus
    int32_t TTIP;     // tool tips shown
    int32_t EN3D;     // renderer of the 3D views: 0 software, 1 OpenGL
    int32_t TIME;     // the desk bar shows the time of day
    OSIFileSpec PROJ; // the document to reopen at start-up
    int32_t IWSP;     // workspace entered with a document: 0 Composer, else Tools
    int32_t TICS;     // tool icon size: 0 half, 1 three quarters, 2 full
};

// The program's preferences.
extern Preferences gPreferences;
