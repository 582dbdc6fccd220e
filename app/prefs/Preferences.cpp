/*
 * Holds the program's preferences and hands them to the parts that use them. The global record
 * gets its defaults on construction, but nothing else follows it until Apply runs, which is needed
 * again after each change.
 */
#include "app/prefs/Preferences.h"

#include "app/desk/AppDeskWindow.h"
#include "platform/events/OSIToolTip.h"
#include "scene/display/DisplaySettings.h"
#include "scene/object/Object.h"

Preferences gPreferences;

Preferences::Preferences() {
    SetDefaults();
}

void Preferences::SetDefaults() {
    ONST = 1;
    NEWP = 6;
    WALL = 0x14141404;
    GRAD = 1;
    // Red, green and blue from 0 to 1; Apply uses the first row for new objects and for the model
    // colour.
    const float colours[3][3] = {
        {154.0f / 255.0f, 179.0f / 255.0f, 1.0f}, {0.7f, 0.7f, 0.7f}, {0.7f, 0.7f, 0.7f}};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            COLS[c][k] = colours[c][k];
    IDCM = 1;
    IDCC = 1;
    UOCW = 1;
    BPRW = 0;
    SNAP = 7.0f;
    WMEN = 1;
    TTIP = 1;
    EN3D = 0;
    TIME = 1;
    IWSP = 0;
    TICS = 1;
}

void Preferences::Apply() {
    // Before the desk exists its background is skipped, while the other settings still take
    // effect.
    if (gAppDesk) {
        gAppDesk->SetBackground(WALL);
        gAppDesk->SetGradient(GRAD);
    }
    OSIEnableToolTips(TTIP);
    // The scene layer cannot read this record; it keeps copies of what its drawing and its new
    // objects need.
    Object::SetNewObjectColour(COLS[0][0], COLS[0][1], COLS[0][2]);
    DisplaySettings& display = GetDisplaySettings();
    display.modelColour = {COLS[0][0], COLS[0][1], COLS[0][2]};
    display.lowDetailInModelViews = IDCM != 0;
    display.lowDetailInCameraViews = IDCC != 0;
}
