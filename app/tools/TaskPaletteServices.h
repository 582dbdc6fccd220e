// What the tools' step editors ask of the task palette above them: redraw its step list and
// its record and play marks once an edit of a recorded step is over. The task palette
// registers itself at start-up; without one there is nothing to redraw.
#pragma once

class TaskPaletteServices {
public:
    virtual ~TaskPaletteServices() = default;
    // Redraws the step list and the indicators, inside a drawing bracket of the palette.
    virtual void Refresh() = 0;
};

void SetTaskPaletteServices(TaskPaletteServices* services);
TaskPaletteServices* GetTaskPaletteServices();
