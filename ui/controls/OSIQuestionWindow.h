// OSIQuestionWindow: the program's own modal Yes/No question with the warning sign, No the
// default button (Return), Escape and the close box answering No. Built from window template
// 8007.
#pragma once
#include <cstdint>
#include <string>

#include "platform/windows/OSIWindow.h"

class OSIQuestionWindow : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 8007;
    enum : int32_t { kSign = 1, kText, kYes, kNo };

    // The question's lines are split at '\n'; *yes is set when Yes closes it.
    OSIQuestionWindow(const std::string& question, const std::string& title, bool* yes);

    void ControlChanged(OSIEvent& event) override;
    bool DialogKey(int32_t key) override;
    void Draw(OSIEvent& event) override;

    // Runs one question modally; true for Yes.
    static bool Ask(const std::string& question, const std::string& title);

private:
    void DrawSign(const OSIRect& r);

    std::string question_;
    bool* yes_;
};
