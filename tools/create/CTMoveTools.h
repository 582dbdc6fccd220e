// The object transform tools that translate: free move in the view's work plane, move along
// world x, y or z by the pointer's movement, lift (vertical, following the pointer) and drop to
// floor (the lowest vertex onto y = 0, once per press).
#pragma once
#include "tools/create/CTObjectXForm.h"

class CTMoveObject : public CTObjectXForm {
public:
    CTMoveObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
};

class CTMoveXObject : public CTObjectXForm {
public:
    CTMoveXObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
};

class CTMoveYObject : public CTObjectXForm {
public:
    CTMoveYObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
};

class CTMoveZObject : public CTObjectXForm {
public:
    CTMoveZObject();
    void ApplyToObject(ToolContext* context, Object* object) override;
};

class CTLiftObject : public CTObjectXForm {
public:
    CTLiftObject();
    // A ray that runs along the upright plane over the previous point (or an eye straight
    // above it) moves nothing.
    void ApplyToObject(ToolContext* context, Object* object) override;
};

class CTDropToFloor : public CTObjectXForm {
public:
    CTDropToFloor();
    void ApplyToObject(ToolContext* context, Object* object) override;
};
