// The model view menu's commands for the edited object: undo and redo, clearing the mask, the
// snap points, and conversion of a Wax or BioSphere to a mesh. The same shape as the object
// menu's commands, in a list of their own.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"

class Object;

class OMM {
public:
    OMM();
    virtual ~OMM();
    OMM(const OMM&) = delete;
    OMM& operator=(const OMM&) = delete;

    virtual OSIString MenuText(Object*) { return OSIString(); }
    virtual void Execute(Object*) {}

    // The ten commands in menu order: 0, or 1 when memory ran out.
    [[nodiscard]] static int16_t CreateAllCommands();
    static void DeleteAllCommands();
    static OMM* First() { return sHead; }
    OMM* Next() const { return next_; }

private:
    OMM* next_ = nullptr;
    static OMM* sHead;
};

class OMMUndo : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMMRedo : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMMSeparator : public OMM {
public:
    OSIString MenuText(Object* object) override;
};
class OMMUnMask : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMMEnableSnaps : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMMDisableSnaps : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMMClearSnaps : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMMConvertToMesh : public OMM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
