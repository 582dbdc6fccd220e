// Windows of the resource editor that work on records they do not own (a control record, a
// template, the layout editor): each names what it depends on, and whatever goes away first
// closes every window that depends on it, so none of them is left with a dangling pointer.
#pragma once
#include <initializer_list>

class OSIResDependent {
public:
    static constexpr int kMaxKeys = 2;

    // Every dependent on the key lets go of what it holds and closes.
    static void CloseDependents(const void* key);
    // How many open dependents depend on the key.
    static int CountDependents(const void* key);

    OSIResDependent(const OSIResDependent&) = delete;
    OSIResDependent& operator=(const OSIResDependent&) = delete;

protected:
    explicit OSIResDependent(std::initializer_list<const void*> keys);
    virtual ~OSIResDependent();
    // The key's object is going away: drop every pointer into it and close.
    virtual void LoseDependency() = 0;
    // No key closes this one again (it is closing already).
    void DropKeys();

private:
    const void* keys_[kMaxKeys] = {};
    OSIResDependent* next_ = nullptr;
};
