// TimeLinePalette: the floating palette of the Composer that shows the document's time range,
// current time and every animated object's track with its key frames, and edits them with the
// mouse. The ruler and the tracks are drawn in TimeLineDraw.cpp, the mouse zones live in
// TimeLineEditing.cpp.
#pragma once
#include <cstdint>

#include "app/palette/BasePalette.h"
#include "scene/document/Project.h"

class Object;
class ObjectKF;
class OSIImage;
class OSIStringList;

class TimeLinePalette : public BasePalette {
public:
    static constexpr uint16_t kTemplate = 105;
    static constexpr OSIType kType = "TIME"_4cc;
    static constexpr int16_t kPicture = 5100;
    static constexpr int16_t kStrings = 106;
    static constexpr int16_t kDeleteKeyStrings = 131;
    static constexpr int16_t kAddKeyStrings = 132;
    static constexpr int32_t kRowHeight = 14;
    // The zoom range in pixels per second; values outside it are brought into it wherever the
    // zoom is used.
    static constexpr float kMinZoom = kProjectMinTimeLineZoom;
    static constexpr float kMaxZoom = kProjectMaxTimeLineZoom;
    // Positions that lie further than this outside the content are drawn at this distance, so
    // every rectangle edge fits 16 bits and nothing far away wraps into view.
    static constexpr int32_t kOffside = 1024;
    // Window items.
    enum : int32_t { kScrollBar = 0, kTrackArea = 1, kRuler = 2 };

    // Throws when the window or its picture cannot be made.
    TimeLinePalette();
    ~TimeLinePalette() override;

    static inline TimeLinePalette* instance = nullptr;

    void PlaceDefault() override { Layout(); }
    void Layout();
    void Resized(OSIEvent* event) override;
    void ControlChanged(OSIEvent& event) override;
    void KeyDown(OSIEvent& event) override;
    void MouseEvent(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    int16_t GetCursor(OSIEvent& event) override;

    // ---- Time and x ----
    // The project's zoom kept within kMinZoom..kMaxZoom (NaN gives kMinZoom).
    static float Zoom();
    static float ClampZoom(float zoom);
    // trunc(t x zoom) + labelWidth + 6 + scroll worked wide, unclamped but finite.
    int64_t TimeToXWide(float t) const;
    // The same, kept within kOffside pixels of the content.
    int32_t TimeToX(float t) const;
    float XToTime(int32_t x) const;

    // ---- Tracks ----
    static int32_t TrackIconOffset(const Object* object);
    static bool CanToggleVisibility(const Object* object);
    static bool CanToggleRendering(const Object* object);
    static int32_t CountTrackRows(Object* first);
    void UpdateScrollBar();
    Object* FindTrackAt(OSIPoint point, OSIRect* row, int32_t* indent);

    // ---- Drawing ----
    void DrawRuler();
    void DrawTracks();
    void DrawTrackList(Object* first, int32_t indent, OSIRect* row, const OSIRect& area);
    void DrawKeys(int32_t rowTop, Object* object);

    // ---- Refresh after a time change ----
    // Every object of the flat list at the current time, under the global mutex.
    static void EvaluateSceneAtCurrentTime();
    void UpdateSceneQuick();
    void UpdateScene();

    // ---- Editing ----
    void InvalidateTimeMarker();
    void AskDeleteKey(OSIPoint global);
    void AskAddKey(OSIPoint global);

    OSIStringList* strings = nullptr;
    OSIImage* icons = nullptr;
    int32_t trackScroll = 0;
    int32_t labelWidth = 140;
    int32_t activeZone = 0;
    OSIPoint panState;
    float clickTime = 0.0f;
    Object* hitObject = nullptr;
    ObjectKF* hitKey = nullptr;
    OSIRect dragSlop;

private:
    Object* FindTrackInList(OSIPoint point, Object* first, int64_t* top, int32_t* indent);
    OSIRect ControlRect(int32_t id) const;
    OSIRect TimeArea() const;
    // Half the current-time label's width plus 3.
    int32_t LabelHalfWidth();
    // Keeps a wide position within kOffside of the content.
    int32_t Onscreen(int64_t x) const;
    void InvalidateAll();
    void DrawWorkspace();
    void EvaluateAndShow();

    // The zones: a press test that performs the press, the drag and the release.
    bool PressZone(int32_t zone, OSIEvent& event);
    void DragZone(int32_t zone, OSIEvent& event);
    void ReleaseZone(int32_t zone, OSIEvent& event);
    bool PressTimeArea(OSIEvent& event);
    bool PressRuler(OSIEvent& event);
    bool PressMarker(OSIEvent& event, bool end);
    bool PressKeys(OSIEvent& event);
    bool PressButtons(OSIEvent& event);
    bool PressExpand(OSIEvent& event);
    bool PressName(OSIEvent& event);
    void DragPan(OSIEvent& event);
    void DragDivider(OSIEvent& event);
    void DragMarker(OSIEvent& event, bool end);
    // The undo step of a gesture, open from the press to the release: its UNDO records (the
    // project's settings, and the pressed key when `key`) are written at the press, its REDO
    // records at the release. False when the journal cannot keep it (it says why): the
    // gesture then changes nothing. A release whose records fail puts everything back.
    bool BeginGestureStep(ObjectKF* key = nullptr);
    void EndGestureStep(ObjectKF* key = nullptr);
    bool gestureStep = false;
};

// Registers the time-line palette's maker with the palette set.
void RegisterTimeLinePalette();
