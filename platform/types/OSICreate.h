// OSICreate: the one way a factory builds an object whose constructor may throw. It returns
// the new object, or null when the constructor threw (whatever it threw) or memory ran out;
// `new (std::nothrow)` would not catch the constructor's own throw.
#pragma once
#include <utility>

template <class T, class... Args> T* OSICreate(Args&&... args) noexcept {
    try {
        return new T(std::forward<Args>(args)...);
    } catch (...) {
        return nullptr;
    }
}
