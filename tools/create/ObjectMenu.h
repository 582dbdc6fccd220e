// The object menu's commands: one small command per entry, kept in one list in menu order.
// Each says for an object whether its entry shows and with which text ("" hidden, "---" a
// separator, else "0<label>#"), and carries itself out on that object.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"

class Object;

class OM {
public:
    OM();          // appends the command to the end of the list
    virtual ~OM(); // takes it out wherever it stands
    OM(const OM&) = delete;
    OM& operator=(const OM&) = delete;

    virtual OSIString MenuText(Object*) { return OSIString(); }
    virtual void Execute(Object*) {}

    // Makes the twelve commands in menu order: 0, or 1 when memory ran out (the commands
    // made so far stay listed for DeleteAllCommands).
    [[nodiscard]] static int16_t CreateAllCommands();
    static void DeleteAllCommands();
    static OM* First() { return sHead; }
    OM* Next() const { return next_; }

private:
    OM* next_ = nullptr;
    static OM* sHead;
};

class OMType : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMSeparator : public OM {
public:
    OSIString MenuText(Object*) override { return OSIString("---"); }
};
class OMProperties : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMShowHide : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMGhost : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMAddKeyFrame : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMDeleteKeyFrame : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMDuplicate : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};
class OMDelete : public OM {
public:
    OSIString MenuText(Object* object) override;
    void Execute(Object* object) override;
};

// The type name the title entry shows ("<Unknown type>" for a type it does not know).
const char* OMTypeName(uint32_t type);
