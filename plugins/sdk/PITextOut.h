// Writing a text file piece by piece: the text savers chained so that the first failure is
// kept and nothing is written after it, and the fetch-write-give-back of one element array.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"
#include "plugins/sdk/PIHost.h"

struct PITextOut {
    PIFileRef* file;
    int32_t err = 0;

    PITextOut& operator<<(const char* text) {
        if (!err) err = PISaveTextCString(file, text);
        return *this;
    }
    PITextOut& operator<<(const PIString& text) {
        if (!err) err = PISaveTextPIString(file, &text);
        return *this;
    }
    PITextOut& Int(int32_t value) {
        if (!err) err = PISaveTextInt(file, value);
        return *this;
    }
    // Fixed notation with `decimals` digits after the point.
    PITextOut& Real(float value, int32_t decimals) {
        if (!err) err = PISaveTextFloat(file, value, decimals);
        return *this;
    }
    // 0, or 1 after any failure.
    int32_t Result() const { return err ? 1 : 0; }
};

// Fetches one element array of the object and hands it with its count to use(array, count);
// the array goes back to the host afterwards whatever use returned. 1 when the host yields no
// array, else what use returned.
template <class T, class Use>
int32_t PIWithElements(PIHostCallback cb, void* object, T* (*get)(PIHostCallback, void*, int32_t*),
                       Use use) {
    int32_t count = 0;
    T* array = get(cb, object, &count);
    if (!array) return 1;
    const int32_t result = use(static_cast<const T*>(array), count < 0 ? 0 : count);
    (void)PIFreeObjectElement(cb, array);
    return result;
}
