// A small PostScript reader for Encapsulated PostScript drawings of the Illustrator dialect:
// a lexer, an operand stack of reference-counted objects, the skipping of document sections
// that hold no paths of the drawing, the abbreviated path, colour and paint operators, and a
// client that receives painted paths, colours, comments and errors. There are no dictionaries
// and no procedures are executed; any operator outside the vocabulary ends the run.
#pragma once
#include <cstdint>

#include "plugins/eps/PSGState.h"

namespace eps {

// The kind of a token and of an object.
enum PSType : int32_t {
    kPSNone = 0, // a released object
    kPSComment = 1,
    kPSString = 2,
    kPSLiteralName = 3,
    kPSExecName = 4,
    kPSOpenBrace = 5,
    kPSCloseBrace = 6,
    kPSOpenBracket = 7,
    kPSCloseBracket = 8,
    kPSInteger = 9,
    kPSReal = 10,
    kPSMark = 11,
    kPSArray = 12,
    kPSEnd = 14,
};

// Error codes, raised as exceptions inside a run; the message table is indexed by them.
enum PSErr : int32_t {
    kPSDictFull = 0,
    kPSDictStackOverflow = 1,
    kPSDictStackUnderflow = 2,
    kPSIOError = 3,
    kPSLimitCheck = 4,
    kPSNoCurrentPoint = 5,
    kPSRangeCheck = 6,
    kPSStackOverflow = 7,
    kPSStackUnderflow = 8,
    kPSSyntaxError = 9,
    kPSTypeCheck = 10,
    kPSUndefined = 11,
    kPSUndefinedFile = 12,
    kPSUnmatchedMark = 13,
    kPSVMError = 14,
};
const char* PSErrMessage(PSErr code);

constexpr int32_t kPSTokenSize = 1024; // text of at most 1023 characters and a NUL
constexpr int32_t kPSStackSize = 200;

struct PSToken {
    PSType type = kPSEnd;
    union {
        char text[kPSTokenSize];
        int32_t integer;
        float real;
    };
    PSToken() : text{} {}
};

// The client of a run. Point and colour arrays are valid only during a call.
class PSCallbacks {
public:
    virtual void error(int32_t line, const char* message) = 0;
    virtual void comment(const char* text) = 0;
    virtual void fill(int count, const PSPoint* points, int closed) = 0;
    virtual void stroke(int count, const PSPoint* points, int closed) = 0;
    virtual void text() = 0;
    virtual void group(bool begins) = 0;
    virtual void fillColor(const PSColor& color) = 0;
    virtual void strokeColor(const PSColor& color) = 0;

protected:
    ~PSCallbacks() = default;
};

class PSRef {
public:
    virtual void delref(); // at 0 the object deletes itself
    virtual ~PSRef() = default;
    int32_t refs = 0;
};

class PSArray;

class PSObject : public PSRef {
public:
    void delref() override; // at 0: payload released, object back to its owner's free list
    ~PSObject() override;
    void free(); // releases the payload: a text deleted, an array given one delref

    PSType type = kPSNone;
    union {
        int32_t integer;
        float real;
        char* text; // strings and names, NUL-terminated, owned
        PSArray* array;
    } value{};
    PS* owner = nullptr;
    PSObject* next = nullptr;
};

// A collected array or procedure.
class PSArray : public PSRef {
public:
    PSArray(PS* owner, int32_t size); // VMerror when the table cannot be had
    ~PSArray() override;
    PSArray(const PSArray&) = delete;
    PSArray& operator=(const PSArray&) = delete;
    void set(int32_t index, PSObject* object); // rangecheck outside 0..size-1

    PS* owner;
    int32_t size;
    PSObject** elements = nullptr;
};

// An object popped by an operator, released when the operator is done with it.
struct PSTaken {
    PSObject* object;
    explicit PSTaken(PSObject* o) : object(o) {}
    ~PSTaken() { object->delref(); }
    PSTaken(const PSTaken&) = delete;
    PSTaken& operator=(const PSTaken&) = delete;
};

class PS {
public:
    PS(PSCallbacks* client, int32_t capacity, bool ignoreGroups);
    ~PS();
    PS(const PS&) = delete;
    PS& operator=(const PS&) = delete;

    void Interpret(const char* text, int32_t length);

    void push(int32_t integer);
    void push(float real);
    void push(const char* text); // a string
    void push(PSType type, const char* text);
    void push(PSArray* array);
    void push(const PSObject& object);
    PSObject* pop(); // the caller owns the reference it hands over
    void npop(int n);

    void ExecName(const char* name);
    PSType lex(PSToken& token);
    char nextc();
    unsigned char Decrypt(unsigned char cipher);
    PSObject* newObj();
    static char* dup(const char* text);
    void Array();

    const char* pos = nullptr;
    const char* end = nullptr;
    int32_t pushback = -1;
    uint8_t eexec = 0;
    uint16_t r = 0;
    PSObject* stack[kPSStackSize] = {};
    int32_t top = -1;
    PSCallbacks* client;
    PSGState* gstate = nullptr;
    int32_t line = 1;
    int32_t skip = 0;
    int32_t procDepth = 0;
    int32_t layerVisible = 1;
    int32_t prolog = 0;
    int32_t compound = 0;
    char pending[8] = {};
    int32_t clip = 0;
    int32_t font = 0;
    bool ignoreGroups;
    PSObject* freeList = nullptr;
    PSToken token; // the token being executed; an undefined error names its text

    // Helpers of the main loop and the operators.
    void Push(PSObject* object);
    bool more() const { return pushback >= 0 || pos < end; }
    void Comment(const char* text);
    void BeginBinary(const char* text);
    void ExecToken();
    void ExecWord(const char* name);
    // Operand takers of the operators.
    float Number();
    int32_t Integer();
    void Drop(int n);
    void TakeValues(PSColor* color, int first, int n);
    void CloseCompound(bool group);
};

// One run over one text. capacity receives the size the path array reached. The last two
// arguments are not read.
void PSInterpret(const char* text, int32_t length, PSCallbacks* client, int32_t& capacity,
                 bool ignoreGroups, const char* unused, float unusedReal);

} // namespace eps
