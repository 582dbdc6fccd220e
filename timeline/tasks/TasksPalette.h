// TasksPalette: the task recorder with its floating window, shown in the Tasks workspace. The
// window lists the task file's steps (TaskStepList.cpp), shows three lamps (recording, paused,
// playing) and offers the recorder's commands as buttons (TasksPaletteCommands.cpp); the
// construction, place, scroll bar, drawing and tool tips are in TasksPaletteWindow.cpp. The
// step editors of the tools ask it to redraw through TaskPaletteServices.
#pragma once
#include <cstdint>

#include "app/palette/BasePalette.h"
#include "app/tools/TaskPaletteServices.h"
#include "timeline/tasks/TaskRecorder.h"

class OSIStringList;

class TasksPalette : public BasePalette, public TaskRecorder, public TaskPaletteServices {
public:
    static constexpr uint16_t kTemplate = 118;
    static constexpr OSIType kType = "TASK"_4cc;
    static constexpr int16_t kHelpStrings = 213;
    static constexpr int32_t kRowHeight = 12;
    // Content size and distance from the screen's right edge of the default place.
    static constexpr int16_t kWidth = 128;
    static constexpr int16_t kHeight = 262;
    // Two clicks on the same tool row closer than this (seconds) open the step's editor.
    static constexpr float kDoubleClickTime = 0.3f;
    // Window items.
    enum : int32_t {
        kList = 0,
        kScrollBar = 1,
        kRecordButton = 100,
        kStopButton = 101,
        kPauseButton = 102,
        kPlayButton = 103,
        kCloseButton = 104,
        kOpenButton = 105,
        kRecordingLamp = 200,
        kPausedLamp = 201,
        kPlayingLamp = 202,
        kDeleteButton = 300,
        kEditButton = 400,
        kStartMarkerButton = 500,
        kEndMarkerButton = 501,
    };

    // Throws when the window or the tool tips cannot be made.
    TasksPalette();
    // A recording still running is spliced in (by the recorder's part).
    ~TasksPalette() override;

    // The one palette, or null.
    static TasksPalette* Get();

    void PlaceDefault() override { Layout(); }
    // 128 x 262, content 4 px from the screen's right edge and 40 px from its top.
    void Layout();
    void Resized(OSIEvent* event) override;
    void ControlChanged(OSIEvent& event) override;
    void GetToolTip(OSIEvent& event, OSIString& text) override;
    void Draw(OSIEvent& event) override;
    // Marks the list, the scroll bar and the lamps for repaint.
    void Refresh() override;
    // The bar's extents from the list's height and the step count; the list's scroll offset
    // read back from it.
    void UpdateScrollBar();

    // ---- Commands (TasksPaletteCommands.cpp); each refuses silently what the state forbids.
    // A task file opened, made or written clears the failure an earlier command left on the
    // message line.
    void Record();
    void Stop();
    void Pause();
    void CloseTaskFile();
    void OpenTaskFile();
    void DeleteStep();
    void EditStep();
    void SetStartMarker();
    void SetEndMarker();

    // ---- The step list (TaskStepList.cpp)
    // Draws every row of the task file into the list; drawing must be open.
    void DrawStepList();
    // A click in the list at the event's point and time: selects the row's step; a second
    // click on the selected tool row within kDoubleClickTime opens the step's editor.
    void ListClicked(const OSIEvent* event);

    OSIStringList* helpStrings = nullptr;

private:
    OSIRect ListRect() const;
    void ScrollList(OSIEvent& event);
    void DrawLamps();
    // Neither recording, playing nor paused, and a task file named.
    bool IdleWithFile() const;
    // The id of the step at the current step offset; 0 when it cannot be read.
    OSIType CurrentStepId();
};

// Registers the task palette's maker with the palette set.
void RegisterTasksPalette();
