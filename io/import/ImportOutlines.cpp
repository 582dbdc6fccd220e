/*
 * Turns the flat outline points of one import node into a bevelled solid on a mesh.
 * ImportOutlinePolygons shows the settings dialog while its flag is still clear, has
 * AddOutlinePoints sort the points into segments and contours of a temporary Outline, and
 * BuildOutlineExtrusion then sweeps that outline and hands the resulting vertices and faces to the
 * mesh. The settings outlive a single import, so values confirmed once stay in force until they
 * are stored again.
 */
#include "io/import/ImportOutlines.h"

#include <memory>

#include "geometry/outline/FlattenPresets.h"
#include "geometry/outline/Outline.h"
#include "geometry/outline/OutlineExtrusion.h"
#include "io/import/ImportPolygonDialog.h"
#include "platform/events/OSIEvent.h"
#include "scene/object/Object.h"

namespace {
bool gDialogShown = false;

ImportPolygonSettings& Settings() {
    static ImportPolygonSettings settings = DefaultImportPolygonSettings();
    return settings;
}

// Hangs the whole list on the null link at the tail, so records already on the mesh stay in front
// and an empty list simply takes the new head.
template <class Record> void AppendList(Record** head, Record* list) {
    while (*head)
        head = &(*head)->next;
    *head = list;
}
} // namespace

ImportPolygonSettings DefaultImportPolygonSettings() {
    constexpr int32_t kOpeningPreset = 2;
    ImportPolygonSettings s{};
    // The preset table holds degrees and the extrusion gets radians; the dialog's StoreSettings
    // uses the same formula and the same short pi, so the two must change together.
    s.flattenAngle = double(kFlattenPresetAngle[kOpeningPreset]) * 3.14159 * (1.0 / 180.0);
    s.flattenTolerance = kFlattenPresetTolerance[kOpeningPreset];
    s.bevelSize = 2.0;
    s.depth = 50.0;
    const float red[3] = {1.0f, 0.0f, 0.0f}, yellow[3] = {1.0f, 1.0f, 0.0f},
                blue[3] = {0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        s.faceColour[i] = red[i];
        s.bevelColour[i] = yellow[i];
        s.sideColour[i] = blue[i];
    }
    s.dropHoles = 0;
    s.bevelKind = 2;
    return s;
}

ImportPolygonSettings& GetImportPolygonSettings() {
    return Settings();
}

void ResetOutlineDialogFlag() {
    gDialogShown = false;
}

bool OutlineDialogShown() {
    return gDialogShown;
}

OSIErr AddOutlineSegment(Outline* outline, const PIPVertex* first, int32_t count) {
    if (count < 2 || count > 4) return kOSINoErr;
    outline->SetSegmentKind(count - 1); // line, quadratic, cubic
    for (int32_t i = 0; i < count; ++i)
        if (OSIErr err = outline->AddPoint(first[i].x, first[i].y)) return err;
    return kOSINoErr;
}

OSIErr BuildOutlineExtrusion(Object* mesh, Outline* outline) {
    const ImportPolygonSettings& s = Settings();
    OutlineExtrusion extrusion;
    extrusion.SetOrientationMode(2);
    extrusion.SetBevelSize(s.bevelSize);
    extrusion.SetDepth(s.depth);
    extrusion.SetFlattenAngle(s.flattenAngle);
    extrusion.SetFlattenTolerance(s.flattenTolerance);
    // The setting says drop but the setter says keep: dropHoles 1 passes 0.
    extrusion.SetKeepHoles(1 - s.dropHoles);
    extrusion.SetBevelKind(s.bevelKind);
    extrusion.SetFaceColor(s.faceColour);
    extrusion.SetBevelColor(s.bevelColour);
    extrusion.SetSideColor(s.sideColour);
    // The mesh gets records only after a successful build, so a failed one leaves its lists alone.
    if (OSIErr err = extrusion.Build(outline)) return err;
    AppendList(&mesh->vertices, extrusion.TakeVertices());
    AppendList(&mesh->faces, extrusion.TakeFaces());
    return kOSINoErr;
}

OSIErr AddOutlinePoints(Outline* outline, int32_t count, const PIPVertex* points) {
    // s is the index where the pending segment starts. Types 0, 1, 2, 2, 2 give a line from point
    // 0 to 1, then a cubic over points 1 to 4; types 0, 2, 1 give one quadratic.
    int32_t s = 0;
    for (int32_t i = 0; i < count; ++i) {
        switch (points[i].type) {
        case 0:
            // The count i - s leaves out point i, which belongs to the new contour.
            if (OSIErr err = AddOutlineSegment(outline, points + s, i - s)) return err;
            if (OSIErr err = outline->CloseContour()) return err;
            if (OSIErr err = outline->BeginContour()) return err;
            s = i;
            break;
        case 1:
            if (OSIErr err = AddOutlineSegment(outline, points + s, i - s + 1)) return err;
            // The end of one segment is also the start of the next.
            s = i;
            break;
        case 2:
            if (i - s + 1 > 3) { // a start, two control points and an end
                if (OSIErr err = AddOutlineSegment(outline, points + s, i - s + 1)) return err;
                s = i;
            }
            break;
        default:
            break;
        }
    }
    if (count == 0) return kOSINoErr;
    // Flushes what is still pending: types 0, 2, 2 leave three points, a quadratic. If the last
    // point ended a segment, only one point is left and nothing is added.
    if (OSIErr err = AddOutlineSegment(outline, points + s, count - s)) return err;
    return outline->CloseContour();
}

OSIErr ImportOutlinePolygons(int32_t count, const PIPVertex* points, Object* mesh) {
    if (!gDialogShown) {
        // Set even if the dialog cannot be made; the settings in force are then used and later
        // nodes do not try again.
        gDialogShown = true;
        if (ImportPolygonDialog* dialog = ImportPolygonDialog::Create()) gOSIEvent.RunModal(dialog);
    }
    std::unique_ptr<Outline> outline(Outline::Create());
    if (!outline || outline->BeginContour() != kOSINoErr) return kOSIErrMemory;
    if (AddOutlinePoints(outline.get(), count, points) != kOSINoErr) return kOSIErrMemory;
    if (BuildOutlineExtrusion(mesh, outline.get()) != kOSINoErr) return kOSIErrMemory;
    return kOSINoErr;
}
