// The system file dialogs answered by a test: the path to give and the name of the filter
// entry (a handler's display name) to choose; every dialog asked is counted.
#pragma once
#include <string>

#include "platform/windows/OSIFileDialog.h"

class ScriptedFileDialogs : public OSIFileDialogUI {
public:
    ScriptedFileDialogs() { OSISetFileDialogUI(this); }
    ~ScriptedFileDialogs() override { OSISetFileDialogUI(nullptr); }
    bool Run(const Request& request, std::string* path, int32_t* index) override {
        ++asked;
        if (this->path.empty()) return false;
        *path = this->path;
        *index = 1;
        // Filter pairs: label, patterns, each zero-terminated.
        int32_t n = 1;
        for (const char* p = request.filter; p && *p; ++n) {
            if (std::string(p) == choice) *index = n;
            p += std::string(p).size() + 1;
            p += std::string(p).size() + 1;
        }
        return true;
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }

    std::string path;   // empty: cancel
    std::string choice; // the filter entry's label
    int asked = 0;
};
