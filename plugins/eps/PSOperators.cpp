// The operator vocabulary: the abbreviated operators Illustrator writes into a drawing's body,
// looked up in a fixed order of comparison.
#include <cstring>

#include "plugins/eps/PS.h"

namespace eps {
namespace {

using Operator = void (*)(PS& ps, const char* name);

// A paint operator acts at once outside compound paths; inside one it waits for the close.
void Paint(PS& ps, const char* name, void (*act)(PSGState& g)) {
    if (ps.compound == 0) {
        act(*ps.gstate);
        return;
    }
    // Each paint inside a compound overwrites the name before it, so the last one wins.
    // CloseCompound runs it by name when the depth returns to 0.
    std::strncpy(ps.pending, name, sizeof ps.pending - 1);
    ps.pending[sizeof ps.pending - 1] = 0;
}

void Drop(PSGState& g) {
    g.count = 0;
}

// Takes n operands, at most 6, into file order. The last operand is on top of the stack, so v
// fills from the back: 10 20 m pops 20 into v[1], then 10 into v[0].
void Path(PS& ps, int n, void (*act)(PS& ps, const float* v)) {
    float v[6];
    for (int i = n - 1; i >= 0; --i)
        v[i] = ps.Number();
    act(ps, v);
}

// Kind first, then the values from the stack, then the client.
void SetFill(PS& ps, int32_t kind, void (*take)(PS& ps, PSColor* c)) {
    ps.gstate->fillColor.kind = kind;
    take(ps, &ps.gstate->fillColor);
    // Reached only after take has returned, so a typecheck among the operands sends the client no
    // colour.
    ps.client->fillColor(ps.gstate->fillColor);
}

void SetStroke(PS& ps, int32_t kind, void (*take)(PS& ps, PSColor* c)) {
    ps.gstate->strokeColor.kind = kind;
    take(ps, &ps.gstate->strokeColor);
    ps.client->strokeColor(ps.gstate->strokeColor);
}

void Gray(PS& ps, PSColor* c) {
    ps.TakeValues(c, 0, 1);
}
void Cmyk(PS& ps, PSColor* c) {
    ps.TakeValues(c, 0, 4);
}
void Rgb(PS& ps, PSColor* c) {
    ps.TakeValues(c, 0, 3);
}
// c m y k name tint
void CustomCmyk(PS& ps, PSColor* c) {
    // The tint is on top, then the name, then the inks: 0 0.5 1 0 (name) 0.25 x puts 0.25 in
    // value[4] and 0, 0.5, 1, 0 in value[0] to value[3].
    ps.TakeValues(c, 4, 1);
    ps.Drop(1);
    ps.TakeValues(c, 0, 4);
}
// r g b name tint
void CustomRgb(PS& ps, PSColor* c) {
    // With only three components the tint moves down to value[3]; value[4] is left alone.
    ps.TakeValues(c, 3, 1);
    ps.Drop(1);
    ps.TakeValues(c, 0, 3);
}

// Xx and XX: the last operand chooses custom RGB (not 0) or custom CMYK (0).
void Custom(PS& ps, bool fill) {
    // Popped first because it is on top; it decides whether three or four components lie beneath
    // the tint and the name.
    const int32_t rgb = ps.Integer();
    auto set = fill ? SetFill : SetStroke;
    if (rgb != 0)
        set(ps, 4, CustomRgb);
    else
        set(ps, 3, CustomCmyk);
}

void MoveTo(PS& ps, const char*) {
    Path(ps, 2, [](PS& p, const float* v) { p.gstate->moveto(v[0], v[1]); });
}
void LineTo(PS& ps, const char*) {
    Path(ps, 2, [](PS& p, const float* v) { p.gstate->lineto(v[0], v[1]); });
}
void CurveTo(PS& ps, const char*) {
    Path(ps, 6,
         [](PS& p, const float* v) { p.gstate->curveto(v[0], v[1], v[2], v[3], v[4], v[5]); });
}
// v and V: the current point is the first control point.
void CurveFromCurrent(PS& ps, const char*) {
    Path(ps, 4, [](PS& p, const float* v) {
        PSGState& g = *p.gstate;
        // Must come before the read below, which would use index -1 on an empty path.
        if (g.count == 0) throw kPSNoCurrentPoint;
        const PSPoint at = g.points[g.count - 1];
        g.curveto(at.x, at.y, v[0], v[1], v[2], v[3]);
    });
}
// y and Y: the end point is also the second control point.
void CurveToEnd(PS& ps, const char*) {
    // 1 2 3 4 y gives the control points (1,2) and (3,4) and the end point (3,4).
    Path(ps, 4,
         [](PS& p, const float* v) { p.gstate->curveto(v[0], v[1], v[2], v[3], v[2], v[3]); });
}

void Stroke(PSGState& g) {
    g.stroke();
}
void CloseStroke(PSGState& g) {
    g.closepath();
    g.stroke();
}
void Fill(PSGState& g) {
    g.fill();
}
void CloseFill(PSGState& g) {
    // The client gets the same call from F and f, since PSGState::fill passes 1 as closed either
    // way.
    g.closepath();
    g.fill();
}
void CloseDrop(PSGState& g) {
    g.closepath();
    Drop(g);
}
// The action is a template argument, so each instance fits the Operator signature and still passes
// on the name Paint may have to store.
template <void (*act)(PSGState& g)> void PaintOperator(PS& ps, const char* name) {
    Paint(ps, name, act);
}

struct Entry {
    const char* name;
    Operator op;
};

// For operators whose effect is not modelled: the operands are removed so that later operators
// find their own on top.
#define QV_DROP(n) [](PS& ps, const char*) { ps.Drop(n); }

// Searched from the top by whole, case-sensitive name: g sets the fill gray, G the stroke gray. A
// new entry must take exactly its operator's operands, or the following operators read the wrong
// ones.
const Entry kOperators[] = {
    {"Lb",
     [](PS& ps, const char*) {
         // Nine operands lie above the visibility value and have to go first. Stroke and fill test
         // the result.
         ps.Drop(9);
         ps.layerVisible = ps.Integer();
     }},
    {"LB", [](PS&, const char*) {}},
    {"Ln", QV_DROP(1)},
    {"A", QV_DROP(1)},
    {"Ap", QV_DROP(1)},
    {"Ar", QV_DROP(1)},
    {"Bb", QV_DROP(0)},
    {"BB", QV_DROP(1)},
    {"Bg", QV_DROP(12)},
    {"Bc", QV_DROP(6)},
    {"Bm", QV_DROP(6)},
    {"Bh", QV_DROP(4)},
    {"D", QV_DROP(1)},
    {"d", QV_DROP(2)},
    {"G", [](PS& ps, const char*) { SetStroke(ps, 0, Gray); }},
    {"g", [](PS& ps, const char*) { SetFill(ps, 0, Gray); }},
    {"H", [](PS&, const char*) {}},
    {"h", [](PS& ps, const char*) { ps.gstate->closepath(); }},
    {"i", QV_DROP(1)},
    {"J", [](PS& ps, const char*) { ps.gstate->lineCap = ps.Integer(); }},
    {"j", [](PS& ps, const char*) { ps.gstate->lineJoin = ps.Integer(); }},
    {"K", [](PS& ps, const char*) { SetStroke(ps, 1, Cmyk); }},
    {"k", [](PS& ps, const char*) { SetFill(ps, 1, Cmyk); }},
    {"M", [](PS& ps, const char*) { ps.gstate->miterLimit = ps.Number(); }},
    {"Mb", QV_DROP(0)},
    {"Md", QV_DROP(0)},
    {"MB", QV_DROP(0)},
    {"O", QV_DROP(1)},
    {"p", QV_DROP(11)},
    {"P", QV_DROP(11)},
    {"R", QV_DROP(1)},
    {"W", [](PS& ps, const char*) { ps.clip = 1; }},
    {"w", [](PS& ps, const char*) { ps.gstate->lineWidth = ps.Number(); }},
    {"X", [](PS& ps, const char*) { SetStroke(ps, 3, CustomCmyk); }},
    {"x", [](PS& ps, const char*) { SetFill(ps, 3, CustomCmyk); }},
    {"XA", [](PS& ps, const char*) { SetStroke(ps, 2, Rgb); }},
    {"Xa", [](PS& ps, const char*) { SetFill(ps, 2, Rgb); }},
    {"XF", QV_DROP(13)},
    {"XG", QV_DROP(2)},
    {"XH", QV_DROP(0)},
    {"Xh", QV_DROP(4)},
    {"XI", QV_DROP(13)},
    {"Xm", QV_DROP(6)},
    {"XR", QV_DROP(1)},
    {"XT", QV_DROP(2)},
    {"XX", [](PS& ps, const char*) { Custom(ps, false); }},
    {"Xx", [](PS& ps, const char*) { Custom(ps, true); }},
    {"m", MoveTo},
    {"l", LineTo},
    {"L", LineTo},
    {"v", CurveFromCurrent},
    {"V", CurveFromCurrent},
    {"c", CurveTo},
    {"C", CurveTo},
    {"y", CurveToEnd},
    {"Y", CurveToEnd},
    {"S", PaintOperator<Stroke>},
    {"s", PaintOperator<CloseStroke>},
    {"F", PaintOperator<Fill>},
    {"f", PaintOperator<CloseFill>},
    {"B", PaintOperator<Fill>},
    {"b", PaintOperator<CloseFill>},
    {"*u", [](PS& ps, const char*) { ++ps.compound; }},
    {"*U", [](PS& ps, const char*) { ps.CloseCompound(false); }},
    {"u",
     [](PS& ps, const char*) {
         // u and U both return here when groups are ignored, which keeps the depth balanced.
         // Otherwise a group counts like a compound path, and paints inside it wait for the
         // outermost close.
         if (ps.ignoreGroups) return;
         ++ps.compound;
         ps.client->group(true);
     }},
    {"U",
     [](PS& ps, const char*) {
         if (ps.ignoreGroups) return;
         ps.CloseCompound(true);
     }},
    {"q", [](PS& ps, const char*) { ++ps.compound; }},
    {"Q", [](PS& ps, const char*) { ps.CloseCompound(false); }},
    {"N", PaintOperator<Drop>},
    {"n", PaintOperator<CloseDrop>},
    {"To", [](PS& ps, const char*) { ++ps.skip; }},
    {"TO",
     [](PS& ps, const char*) {
         --ps.skip;
         ps.client->text();
     }},
    {"*",
     [](PS& ps, const char*) {
         ps.Drop(1);
         // Inside a compound the points gathered so far are kept for the waiting paint.
         if (ps.compound == 0) Drop(*ps.gstate);
     }},
};

#undef QV_DROP

} // namespace

// Integers are accepted wherever a number is wanted. The PSTaken releases the popped object on
// each way out, the throw included.
float PS::Number() {
    PSTaken o(pop());
    if (o.object->type == kPSInteger) return float(o.object->value.integer);
    if (o.object->type == kPSReal) return o.object->value.real;
    throw kPSTypeCheck;
}

// Reals are not rounded: 1.0 raises a typecheck.
int32_t PS::Integer() {
    PSTaken o(pop());
    if (o.object->type != kPSInteger) throw kPSTypeCheck;
    return o.object->value.integer;
}

void PS::Drop(int n) {
    npop(n);
}

// Fills value[first] to value[first + n - 1] from the top of the stack down, so 0.1 0.2 0.3 with
// first 0 and n 3 stores 0.3 in value[2] first.
void PS::TakeValues(PSColor* color, int first, int n) {
    for (int i = first + n - 1; i >= first; --i)
        color->value[i] = Number();
}

// *U, Q and U. A close without its opening is ignored: the depth never goes below 0, so paint
// operators after it still act.
void PS::CloseCompound(bool group) {
    if (compound <= 0) return;
    // The depth has to be lowered before the call: Paint would only store the name again while
    // compound is above 0. An inner close, say from 2 to 1, paints nothing.
    if (--compound == 0) ExecName(pending);
    // Sent after the waiting paint, so the client receives that path while the group is still
    // open. Nested groups report their end too.
    if (group) client->group(false);
}

void PS::ExecName(const char* name) {
    for (const Entry& e : kOperators) {
        if (std::strcmp(name, e.name) == 0) {
            e.op(*this, name);
            return;
        }
    }
    throw kPSUndefined;
}

} // namespace eps
