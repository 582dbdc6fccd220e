/*
 * Interprets PostScript text on an operand stack. Interpret asks lex for one token at a time and
 * ExecToken pushes it, gathers it into an array or hands it to ExecWord as a name to run. The skip
 * counter silences stretches of the file: while it is not 0, tokens are still read, but operands
 * are not pushed and ordinary operators do not run. Errors are thrown as PSErr from any depth and
 * end the run in Interpret, which reports them to the client. Objects are reference counted and
 * recycled through the interpreter's free list.
 */
#include "plugins/eps/PS.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace eps {
namespace {

constexpr const char* kMessages[] = {
    "dictfull",      "dictstackoverflow", "dictstackunderflow",
    "ioerror",       "limitcheck",        "nocurrentpoint",
    "rangecheck",    "stackoverflow",     "stackunderflow",
    "syntaxerror",   "typecheck",         "undefined",
    "undefinedfile", "unmatchedmark",     "VMerror (out of memory)",
};

// The characters that end a name. lex puts the one it meets into pushback, so that it can begin
// the next token.
bool IsDelimiter(int c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n' || c == '(' || c == ')' ||
           c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '%' ||
           c == '/';
}

bool IsNumberStart(int c) {
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

bool IsNumberChar(int c) {
    return IsNumberStart(c) || c == 'e' || c == 'E' || c == '#';
}

int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Sign and decimal digits up to the first other character, saturating at the 32-bit limits.
int32_t ToInteger(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capping at 2147483648 keeps the next multiplication by ten well within 64 bits, and
        // still lets a negative number reach exactly INT32_MIN.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// The longest prefix that reads as a decimal real; 0 when there is none.
float ToReal(const char* text) {
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double value = 0;
    const char* last = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the sign of the exponent tells which.
        const char* e = std::strpbrk(text, "eE");
        // So 1e-400 becomes 0 and 1e400 becomes infinity.
        value = e && e[1] == '-' ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        value = 0;
    }
    return float(negative ? -value : value);
}

} // namespace

const char* PSErrMessage(PSErr code) {
    // kMessages is indexed by the code itself, so its entries must stay in the order of PSErr.
    if (code < 0 || code > kPSVMError) return "";
    return kMessages[code];
}

void PSRef::delref() {
    if (--refs <= 0) delete this;
}

// The type decides what the value owns, so it must still be the type the value was stored with;
// delref resets it only afterwards.
void PSObject::free() {
    if (type == kPSString || type == kPSLiteralName || type == kPSExecName)
        delete[] value.text;
    else if (type == kPSArray && value.array)
        value.array->delref();
    value.text = nullptr;
}

void PSObject::delref() {
    // The last reference does not delete the object but empties it and puts it on the owner's free
    // list, where newObj finds it again. The owner must therefore outlive its objects.
    if (--refs > 0) return;
    free();
    type = kPSNone;
    value.text = nullptr;
    next = owner->freeList;
    owner->freeList = this;
}

PSObject::~PSObject() {
    free();
}

PSArray::PSArray(PS* owner_, int32_t size_) : owner(owner_), size(size_) {
    if (size > 0) {
        // The entries start as null, which lets the destructor and set() tell unused places in a
        // partly filled array.
        elements = new (std::nothrow) PSObject*[size_t(size)]();
        if (!elements) throw kPSVMError;
    }
}

PSArray::~PSArray() {
    for (int32_t i = 0; i < size; ++i)
        if (elements[i]) elements[i]->delref();
    delete[] elements;
}

void PSArray::set(int32_t index, PSObject* object) {
    if (index < 0 || index >= size) throw kPSRangeCheck;
    // The new reference is taken before the old one is dropped, so storing the same object in its
    // own place again does not recycle it.
    ++object->refs;
    PSObject* old = elements[index];
    elements[index] = object;
    if (old) old->delref();
}

PS::PS(PSCallbacks* client_, int32_t capacity, bool ignoreGroups_)
    : client(client_), ignoreGroups(ignoreGroups_) {
    gstate = new (std::nothrow) PSGState(this, capacity);
    if (!gstate) throw kPSVMError;
}

PS::~PS() {
    // The stack goes first because releasing its objects puts them on the free list, which must
    // therefore be emptied last.
    npop(top + 1);
    delete gstate;
    while (freeList) {
        PSObject* next = freeList->next;
        delete freeList;
        freeList = next;
    }
}

// Hands out a recycled object if there is one, otherwise a new one. The caller sets type and
// value, and Push sets the reference count.
PSObject* PS::newObj() {
    if (PSObject* o = freeList) {
        freeList = o->next;
        o->next = nullptr;
        return o;
    }
    auto* o = new (std::nothrow) PSObject;
    if (!o) throw kPSVMError;
    o->owner = this;
    return o;
}

char* PS::dup(const char* text) {
    const size_t n = std::strlen(text);
    auto* copy = new (std::nothrow) char[n + 1];
    if (!copy) throw kPSVMError;
    std::memcpy(copy, text, n + 1);
    return copy;
}

// Gives the object its first reference, which belongs to the stack. The push functions must have
// checked for room already, as nothing is checked here.
void PS::Push(PSObject* object) {
    object->refs = 1;
    stack[++top] = object;
}

void PS::push(int32_t integer) {
    // Checked before newObj, so a full stack throws with nothing allocated.
    if (top >= kPSStackSize - 1) throw kPSStackOverflow;
    PSObject* o = newObj();
    o->type = kPSInteger;
    o->value.integer = integer;
    Push(o);
}

void PS::push(float real) {
    if (top >= kPSStackSize - 1) throw kPSStackOverflow;
    PSObject* o = newObj();
    o->type = kPSReal;
    o->value.real = real;
    Push(o);
}

void PS::push(const char* text) {
    push(kPSString, text);
}

void PS::push(PSType type, const char* text) {
    if (top >= kPSStackSize - 1) throw kPSStackOverflow;
    // Marks and braces come with null text. The copy is made before the object, so if newObj
    // throws, the copy has to be freed here.
    char* copy = text ? dup(text) : nullptr;
    PSObject* o;
    try {
        o = newObj();
    } catch (...) {
        delete[] copy;
        throw;
    }
    o->type = type;
    o->value.text = copy;
    Push(o);
}

void PS::push(PSArray* array) {
    if (top >= kPSStackSize - 1) throw kPSStackOverflow;
    PSObject* o = newObj();
    o->type = kPSArray;
    o->value.array = array;
    // The array is shared, not copied: the new stack object holds one more reference to it.
    ++array->refs;
    Push(o);
}

// Pushes a second object with the same value: strings are duplicated, arrays shared. Types not
// listed, such as names and marks, are a type error.
void PS::push(const PSObject& object) {
    switch (object.type) {
    case kPSString:
        push(kPSString, object.value.text);
        return;
    case kPSInteger:
        push(object.value.integer);
        return;
    case kPSReal:
        push(object.value.real);
        return;
    case kPSArray:
        push(object.value.array);
        return;
    default:
        throw kPSTypeCheck;
    }
}

// The stack's reference passes to the caller, who must release it with delref or hold the object
// in a PSTaken.
PSObject* PS::pop() {
    if (top < 0) throw kPSStackUnderflow;
    PSObject* o = stack[top];
    stack[top--] = nullptr;
    return o;
}

void PS::npop(int n) {
    while (n-- > 0)
        pop()->delref();
}

// Replaces the topmost mark and all above it by one array. For a mark at 0 and three operands
// above it, top is 3 and n is 3. Popping yields the last operand first, so the index runs down
// from 2 to 0 to keep the written order.
void PS::Array() {
    int32_t mark = top;
    while (mark >= 0 && stack[mark]->type != kPSMark)
        --mark;
    if (mark < 0) throw kPSUnmatchedMark;
    const int32_t n = top - mark;
    auto* array = new (std::nothrow) PSArray(this, n);
    if (!array) throw kPSVMError;
    // Held while the array is being filled, so that the catch below can dispose of it together
    // with the elements already set. On success push has taken its own reference before this one
    // is dropped.
    ++array->refs;
    try {
        for (int32_t i = n - 1; i >= 0; --i) {
            PSTaken element(pop());
            array->set(i, element.object);
        }
        // Takes off the mark itself.
        pop()->delref();
        push(array);
    } catch (...) {
        array->delref();
        throw;
    }
    array->delref();
}

unsigned char PS::Decrypt(unsigned char cipher) {
    const unsigned char plain = cipher ^ uint8_t(r >> 8);
    // The key moves on with the cipher byte, not the plain one, so bytes must pass through here
    // once each and in file order.
    r = uint16_t((cipher + r) * 52845u + 22719u);
    return plain;
}

// Delivers the next character, decrypted when eexec is on. Running out of text is an error here,
// so callers for which the end is legal ask more() first.
char PS::nextc() {
    if (pushback >= 0) {
        const int c = pushback;
        pushback = -1;
        // Within the encrypted part a line end that was put back has already ended its token; it
        // is counted and dropped, and reading goes on with the next pair of digits.
        if (!eexec || (c != '\r' && c != '\n')) return char(c);
        ++line;
    }
    if (pos >= end) throw kPSIOError;
    if (!eexec) return *pos++;
    // Line breaks in the file between two pairs of digits are not part of the cipher text.
    while (pos < end && (*pos == '\r' || *pos == '\n')) {
        ++line;
        ++pos;
    }
    if (end - pos < 2) throw kPSIOError;
    // Characters that are no hexadecimal digit count as 0; they are not checked.
    const int high = HexDigit(uint8_t(pos[0])), low = HexDigit(uint8_t(pos[1]));
    pos += 2;
    return char(Decrypt(uint8_t((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low))));
}

// Reads one token into t and returns its type. A name, number or comment ends at a character that
// belongs to what follows, which waits in pushback for the next call.
PSType PS::lex(PSToken& t) {
    int32_t length = 0;
    // One more character of the token's text; past 1023 an error, or cut while skipping.
    auto add = [&](int c) {
        if (length < kPSTokenSize - 1) {
            t.text[length++] = char(c);
            return;
        }
        if (skip == 0) throw kPSLimitCheck;
    };
    auto finish = [&](PSType type) {
        t.text[length] = 0;
        return t.type = type;
    };
    int c;
    for (;;) {
        if (!more()) {
            t.text[0] = 0;
            return t.type = kPSEnd;
        }
        c = uint8_t(nextc());
        if (c == '\r' || c == '\n')
            ++line;
        else if (c != ' ' && c != '\t')
            break;
    }
    switch (c) {
    case '%':
        while (more()) {
            c = uint8_t(nextc());
            if (c == '\r' || c == '\n') {
                // Put back instead of consumed, so that the loop at the top of the next call
                // counts the line.
                pushback = c;
                break;
            }
            add(c);
        }
        return finish(kPSComment);
    case '/':
        while (more()) {
            c = uint8_t(nextc());
            if (IsDelimiter(c)) {
                pushback = c;
                break;
            }
            add(c);
        }
        return finish(kPSLiteralName);
    case '{':
        return finish(kPSOpenBrace);
    case '}':
        return finish(kPSCloseBrace);
    case '[':
        return finish(kPSOpenBracket);
    case ']':
        return finish(kPSCloseBracket);
    case '(': {
        // Parentheses nest: (a(b)c) takes level from 1 to 2, back to 1 and then to 0, and yields
        // a(b)c. An escaped parenthesis is added before the level is looked at, so it does not
        // count.
        int level = 1;
        while (more()) {
            c = uint8_t(nextc());
            if (c == '\\') {
                if (!more()) break;
                c = uint8_t(nextc());
                switch (c) {
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                default:
                    break;
                }
                add(c);
                continue;
            }
            if (c == '(') ++level;
            if (c == ')' && --level == 0) break;
            if (c == '\r' || c == '\n') ++line;
            add(c);
        }
        return finish(kPSString);
    }
    case '<':
        // Digits are joined in pairs, so <4142> yields AB. The loop does not ask more(), so a
        // string without its closing bracket ends in an I/O error.
        for (;;) {
            c = uint8_t(nextc());
            if (c == '>') break;
            if (c == '\r' || c == '\n') {
                ++line;
                continue;
            }
            const int high = HexDigit(c);
            if (high < 0) throw kPSSyntaxError;
            const int low = HexDigit(uint8_t(nextc()));
            if (low < 0) throw kPSSyntaxError;
            add(high << 4 | low);
        }
        return finish(kPSString);
    default:
        break;
    }
    add(c);
    if (IsNumberStart(c)) {
        bool real = false;
        while (more()) {
            c = uint8_t(nextc());
            if (!IsNumberChar(c)) {
                pushback = c;
                break;
            }
            real = real || c == 'e' || c == 'E' || c == '.';
            add(c);
        }
        // A leading minus sends the name -| down the number path; it is recognised here by the bar
        // waiting in pushback.
        if (length == 1 && t.text[0] == '-' && pushback == '|') {
            pushback = -1;
            add('|');
            return finish(kPSExecName);
        }
        t.text[length] = 0;
        // The loop looks only at characters after the first, so .5 needs the extra test; 1.5 and
        // 1e3 have set the flag, and 15 stays an integer.
        if (real || t.text[0] == '.') {
            const float value = ToReal(t.text);
            t.real = value;
            return t.type = kPSReal;
        }
        const int32_t value = ToInteger(t.text);
        t.integer = value;
        return t.type = kPSInteger;
    }
    while (more()) {
        c = uint8_t(nextc());
        if (IsDelimiter(c)) {
            pushback = c;
            break;
        }
        add(c);
    }
    return finish(kPSExecName);
}

void PS::BeginBinary(const char* text) {
    // The count follows the pattern and its colon: 13 characters of the comment text.
    const char* at = std::strlen(text) >= 13 ? text + 13 : text + std::strlen(text);
    while (*at == ' ' || *at == '\t')
        ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (*at < '0' || *at > '9') throw kPSSyntaxError;
    int64_t count = 0;
    // Digits are ignored once the count passes INT64_MAX / 100. That avoids overflow and still
    // leaves a number far above any text length, which the check below refuses.
    for (; *at >= '0' && *at <= '9'; ++at)
        if (count < INT64_MAX / 100) count = count * 10 + (*at - '0');
    // A negative count would move back onto this comment and never end.
    if (negative && count != 0) throw kPSSyntaxError;
    // One byte after the line end, then the block; both within the text, counted in 64 bits.
    const int64_t left = end - pos;
    if (1 + count >= left) throw kPSIOError;
    pos += 1 + count;
}

// lex has already taken the first percent sign, so %%BeginProlog arrives here as %BeginProlog.
// Begin and end comments must pair up for skip to return to 0.
void PS::Comment(const char* text) {
    if (StartsWith(text, "%BeginProlog")) {
        ++skip;
        prolog = 1;
    } else if (StartsWith(text, "%EndProlog")) {
        // An end without its beginning must not lower skip, or it would no longer be 0 for the
        // drawing itself.
        if (prolog) {
            prolog = 0;
            --skip;
        }
    } else if (StartsWith(text, "%BeginSetup")) {
        ++skip;
    } else if (StartsWith(text, "%EndSetup")) {
        --skip;
    } else if (StartsWith(text, "%BeginProcSet")) {
        ++skip;
        // A procedure set outside a prolog opens one as well: skip goes from 0 to 2, %EndProcSet
        // lowers it to 1, and %EndProlog brings it back to 0.
        if (!prolog) {
            prolog = 1;
            ++skip;
        }
    } else if (StartsWith(text, "%EndProcSet")) {
        --skip;
    } else if (StartsWith(text, "AI3_BeginCrops")) {
        ++skip;
    } else if (StartsWith(text, "AI3_EndCrops")) {
        --skip;
    } else if (StartsWith(text, "%PageTrailer") || StartsWith(text, "%Trailer")) {
        // Nothing pairs with the trailers, so what follows stays silent.
        ++skip;
    } else if (StartsWith(text, "AI5_BeginPlace")) {
        ++skip;
    } else if (StartsWith(text, "AI5_EndPlace")) {
        --skip;
    } else if (StartsWith(text, "%BeginBinary")) {
        BeginBinary(text);
    } else if (StartsWith(text, "!PS-AdobeFont-") || StartsWith(text, "!FontType1-")) {
        // Switches on the font words in ExecWord and ExecToken, which are otherwise ordinary
        // names.
        font = 1;
    } else if (skip == 0) {
        client->comment(text);
    }
}

// Handles the names that steer the interpreter and passes the rest to ExecName. The order of the
// tests matters: To and TO must be seen even while skipping, and inside braces the other names are
// stored, not run.
void PS::ExecWord(const char* name) {
    if (std::strcmp(name, "To") == 0) {
        ++skip;
    } else if (std::strcmp(name, "TO") == 0) {
        --skip;
        client->text();
    } else if (procDepth != 0) {
        push(kPSExecName, name);
    } else if (std::strcmp(name, "eexec") == 0) {
        eexec = 1;
        // The fixed starting key of eexec. The section opens with four filler bytes, which are
        // decrypted only to bring the key forward.
        r = 55665;
        for (int i = 0; i < 4; ++i)
            nextc();
    } else if (font && std::strcmp(name, "closefile") == 0) {
        eexec = 0;
        ++skip;
    } else if (font && skip == 0 && std::strcmp(name, "where") == 0) {
        // Except for shareddict, the name is answered with 0 for not found. For shareddict nothing
        // is pushed and the text after it is skipped. PSTaken releases the popped name either way.
        PSTaken o(pop());
        if (o.object->type == kPSLiteralName &&
            std::strcmp(o.object->value.text, "shareddict") == 0)
            ++skip;
        else
            push(int32_t(0));
    } else if (font && skip != 0 && std::strcmp(name, "currentfile") == 0) {
        // Ends one level of skipping; when that was the last, currentdict and end are run as if
        // they had stood in the text.
        if (--skip == 0) {
            ExecName("currentdict");
            ExecName("end");
        }
    } else if (skip == 0) {
        ExecName(name);
    }
}

void PS::ExecToken() {
    switch (token.type) {
    case kPSComment:
        Comment(token.text);
        break;
    case kPSString:
        if (skip == 0) push(token.text);
        break;
    case kPSLiteralName:
        if (font) {
            // The procedures between these two names are skipped. skip changes before the push
            // below, so OtherSubrs is not pushed, while Subrs is once skip is back at 0.
            if (std::strcmp(token.text, "OtherSubrs") == 0)
                ++skip;
            else if (std::strcmp(token.text, "Subrs") == 0 && skip != 0)
                --skip;
        }
        if (skip == 0) push(kPSLiteralName, token.text);
        break;
    case kPSExecName:
        ExecWord(token.text);
        break;
    case kPSOpenBrace:
        if (skip == 0) {
            // The outermost brace pushes a mark and inner ones push themselves. So { a { b } }
            // becomes one flat array of a, {, b and }, built when procDepth returns to 0.
            push(procDepth == 0 ? kPSMark : kPSOpenBrace, nullptr);
            ++procDepth;
        }
        break;
    case kPSCloseBrace:
        if (skip == 0) {
            if (--procDepth == 0)
                Array();
            else
                push(kPSCloseBrace, nullptr);
        }
        break;
    case kPSOpenBracket:
        if (skip == 0) push(kPSMark, nullptr);
        break;
    case kPSCloseBracket:
        if (skip == 0) Array();
        break;
    case kPSInteger:
        if (skip == 0) push(token.integer);
        break;
    case kPSReal:
        if (skip == 0) push(token.real);
        break;
    default:
        break;
    }
}

// Runs tokens until the text ends or the first error. The text needs no terminating zero, as
// reading stops at end. An error is reported once with the current line; what the client has
// received by then stands.
void PS::Interpret(const char* text, int32_t length) {
    pos = text;
    end = text + (length > 0 ? length : 0);
    pushback = -1;
    try {
        while (lex(token) != kPSEnd)
            ExecToken();
    } catch (PSErr code) {
        // Room for the longest token text of 1023 characters and the words before it.
        char message[kPSTokenSize + 64];
        if (code == kPSUndefined) {
            // The token's text: a name never holds a number's value cell.
            const char* name = token.type == kPSExecName ? token.text : "";
            std::snprintf(message, sizeof message, "undefined PostScript operator: %s", name);
        } else {
            std::snprintf(message, sizeof message, "%s", PSErrMessage(code));
        }
        client->error(line, message);
    }
}

void PSInterpret(const char* text, int32_t length, PSCallbacks* client, int32_t& capacity,
                 bool ignoreGroups, const char*, float) {
    // The value passed in is dropped: capacity only carries a result back, and stays 0 when the
    // interpreter cannot be created. The last two parameters are not used.
    capacity = 0;
    PS* ps;
    try {
        ps = new (std::nothrow) PS(client, capacity, ignoreGroups);
        if (!ps) throw kPSVMError;
    } catch (PSErr code) {
        client->error(1, PSErrMessage(code));
        return;
    }
    ps->Interpret(text, length);
    // Has to be read before the delete, because ps owns gstate.
    capacity = ps->gstate->capacity;
    delete ps;
}

} // namespace eps
