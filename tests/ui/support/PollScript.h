// Scripted input for modal loops: one step runs at each poll of the back end; a script that
// runs out keeps clicking, so a loop waiting for more input never hangs the test.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "platform/host/Host.h"

class PollScript {
public:
    ~PollScript() { HostSetPumpHook(nullptr); }
    void Run(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        step_ = 0;
        HostSetPumpHook([this] {
            if (step_ < steps_.size())
                steps_[step_]();
            else if (step_ > steps_.size() + 400)
                HostInputButton(VK_LBUTTON, step_ % 2 == 0);
            ++step_;
        });
    }
    size_t Steps() const { return step_; }

private:
    std::vector<std::function<void()>> steps_;
    size_t step_ = 0;
};
