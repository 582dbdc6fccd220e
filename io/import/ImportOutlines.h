// Flat outlines an importer delivers: their points grouped into line, quadratic and cubic
// segments of contours, extruded into a bevelled solid with three colours by the polygon
// import settings, which the polygon import dialog sets once per import.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "plugins/sdk/PIProtocol.h"

class Object;
class Outline;

struct ImportPolygonSettings {
    double flattenAngle; // radians
    double flattenTolerance;
    double bevelSize; // 0: no bevel
    double depth;
    float faceColour[3];
    float bevelColour[3];
    float sideColour[3];
    int32_t dropHoles; // 0 or 1
    int32_t bevelKind;
};
// The settings in force: the dialog's opening values until it is first confirmed.
ImportPolygonSettings& GetImportPolygonSettings();
// The dialog's opening values.
ImportPolygonSettings DefaultImportPolygonSettings();

// The dialog is shown at most once per import: cleared when an importer has succeeded.
void ResetOutlineDialogFlag();
bool OutlineDialogShown();

// The solid of one node's outline points added to the mesh; 0 or 257.
[[nodiscard]] OSIErr ImportOutlinePolygons(int32_t count, const PIPVertex* points, Object* mesh);
// The points grouped into segments on the outline's current contour; a point of type 0 begins
// a new contour, type 1 ends a segment, type 2 is a curve point (four make a cubic). A contour
// that does not end on its start gets the line back to it (closed paths arrive without one).
[[nodiscard]] OSIErr AddOutlinePoints(Outline* outline, int32_t count, const PIPVertex* points);
// One segment of k points on the current contour: 2 a line, 3 a quadratic, 4 a cubic; any
// other count adds nothing.
[[nodiscard]] OSIErr AddOutlineSegment(Outline* outline, const PIPVertex* first, int32_t count);
// The outline extruded with the settings; its vertices and faces appended to the mesh's lists.
[[nodiscard]] OSIErr BuildOutlineExtrusion(Object* mesh, Outline* outline);
