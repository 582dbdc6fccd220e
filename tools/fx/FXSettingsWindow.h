// The options window of an FX whose settings are a few 32-bit words, which also edits them in a
// recorded step (the words after the step's frame, in the step's order). Each control shows one
// word; the amount's field and its label are moved out of sight in the options use (the amount
// comes from the drag there).
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "tools/fx/FXOptionsWindow.h"
#include "tools/fx/FXSettingsStep.h"

struct FXField {
    enum Kind : int32_t {
        kInt,
        // An integer shown in a menu of `choices` items; any other value is shown as the item
        // it works as, `other` (the last when -1), and kept unless another item is chosen.
        kMenu,
        kFloat,
        // An amount shown as (a - 0.5) x 2 x 100 and stored as p x 0.005 + 0.5.
        kCentred,
        // An amount shown as a x 100 and stored as p x 0.01.
        kPlain,
    };
    int32_t item;
    Kind kind;
    int32_t choices = 0;
    int32_t other = -1;
};

class FXSettingsWindow : public FXOptionsWindow {
public:
    static constexpr int32_t kMaxWords = 5;
    static constexpr int32_t kAwayItems[2] = {10, 11}; // the amount's field and label

    // Word i: an integer, or the bits of a float.
    int32_t Int(int32_t i) const { return int32_t(words[i]); }
    float Float(int32_t i) const { return std::bit_cast<float>(words[i]); }
    void SetInt(int32_t i, int32_t v) { words[i] = uint32_t(v); }
    void SetFloat(int32_t i, float v) { words[i] = std::bit_cast<uint32_t>(v); }

    uint32_t words[kMaxWords]{};

protected:
    // Field i shows word i. A step editor for a task file, or the options use for none.
    FXSettingsWindow(uint16_t templateId, std::vector<FXField> fields, const OSIFile* file,
                     int32_t offset);

    // The options use: the amount's controls out of sight.
    void HideAmount();
    // The step editor: the words of the step at the offset (reported and thrown when it
    // cannot be read).
    template <int32_t N> void ReadWords(FXSettingsStep<N>& step) {
        static_assert(N <= kMaxWords);
        ReadStep(step);
        stepWords_ = N;
        for (int32_t i = 0; i < N; ++i)
            words[i] = step.words[i];
    }
    // The controls from the words, then the window shown.
    void ShowWords();
    // The words from the controls.
    void ReadControls();

    // The step's frame kept, its words replaced by the window's.
    [[nodiscard]] OSIErr WriteStep() override;

private:
    std::vector<FXField> fields_;
    int32_t stepWords_ = 0;
};
