// Counted string: a length byte and up to 255 characters (Windows-1252 bytes), no heap.
// Positions are 1-based; position 0 is the length byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class OSIString {
public:
    static constexpr int kMax = 255;

    OSIString() { buf_[0] = 0; }
    OSIString(const char* text) { SetCString(text); }  // NOLINT: built from literals everywhere
    ~OSIString() = default;
    OSIString(const OSIString& o) { *this = o; }
    OSIString& operator=(const OSIString& o);

    void Clear() { buf_[0] = 0; }
    void SetCString(const char* text);
    void SetBytes(const void* bytes, int n);  // cut at 255
    void ToCString(char* out) const;          // out holds Length() + 1 bytes
    std::string Std() const { return std::string(Chars(), Length()); }
    std::string_view View() const { return std::string_view(Chars(), Length()); }

    int Length() const { return buf_[0]; }
    void SetLength(int n) { buf_[0] = uint8_t(n < 0 ? 0 : (n > kMax ? kMax : n)); }
    const char* Chars() const { return reinterpret_cast<const char*>(buf_ + 1); }
    char* Chars() { return reinterpret_cast<char*>(buf_ + 1); }
    // 1-based character access; At(0) is the length byte.
    uint8_t At(int pos) const { return buf_[pos]; }
    void SetAt(int pos, uint8_t c) { buf_[pos] = c; }
    // The whole 256-byte buffer, as written to files.
    const uint8_t* Raw() const { return buf_; }
    uint8_t* Raw() { return buf_; }

    int Compare(const OSIString& o) const;
    bool operator==(const OSIString& o) const;
    bool operator!=(const OSIString& o) const { return !(*this == o); }
    bool IsEmpty() const { return buf_[0] == 0; }
    bool IsSeparator() const;
    bool IsLeadByte(int pos) const;
    bool IsNumber() const;

    void Append(const OSIString& o);
    void Append(const char* text) { Append(OSIString(text)); }
    void ReplaceParam(int n, const OSIString& text);
    void SetInt(int32_t value);
    void SetFloat(float value, int decimals);
    int32_t ToInt() const;
    double AsDouble() const;
    float ToFloat() const { return float(AsDouble()); }

    // Path helpers: '/' separates folders; '\' is accepted too for names from stored files.
    void StripExtension();
    void SplitPath(OSIString* volume, OSIString* folder, OSIString* name) const;
    // Position (1-based) of the last separator, 0 when there is none.
    int LastSeparator() const;

    void GetIndString(int16_t resource, int16_t index);

private:
    uint8_t buf_[256];
};

static_assert(sizeof(OSIString) == 256);
