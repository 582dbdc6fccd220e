// The open properties windows, so that they can all let go of the scene at once when it is
// deleted (a document closes) while they are open.
#pragma once

class InfoWindowList {
public:
    InfoWindowList();
    virtual ~InfoWindowList();
    InfoWindowList(const InfoWindowList&) = delete;
    InfoWindowList& operator=(const InfoWindowList&) = delete;

    // Every open window stops its thread, forgets its object and posts its deletion.
    static void LetGoAll();

protected:
    virtual void LetGo() = 0;

private:
    InfoWindowList* next_ = nullptr;
    static inline InfoWindowList* sFirst = nullptr;
};
