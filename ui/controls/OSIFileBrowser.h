// What the file dialogs show and where typed names lead: the folder shown, its folders and the
// files of the chosen type (folders first, then by name; hidden entries left out), the types
// read from the dialog filter, and names typed as full or relative paths or from '~'.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OSIFileBrowser {
public:
    struct Row {
        std::string name;
        bool folder = false;
    };
    struct Type {
        std::string label;
        std::vector<std::string> suffixes; // lower case, dot included; empty matches anything
    };

    // filter: label and pattern pairs, each zero-terminated, ended by an empty label (may be
    // null: one type that shows every file).
    explicit OSIFileBrowser(const char* filter);

    const std::vector<Type>& Types() const { return types_; }
    void SetType(int32_t index);
    int32_t GetType() const { return type_; }
    bool Matches(const std::string& name) const;

    // Reads the folder (a full path) into the rows. False when it cannot be read: the rows are
    // then empty and the folder is still the one shown.
    bool Enter(const std::string& folder);
    // Reads the folder shown again, for a new type.
    bool Reread() { return Enter(folder_); }
    const std::string& Folder() const { return folder_; }
    const std::vector<Row>& Rows() const { return rows_; }

    // The full path a typed name leads to: "~" starts at the home folder, '/' at the root, any
    // other name at the folder shown; "." and ".." elements are resolved.
    std::string Resolve(const std::string& typed) const;
    // The folder that holds the path ("/" for the root and its entries).
    static std::string Parent(const std::string& path);
    // The last element of a path.
    static std::string LastName(const std::string& path);
    // The path with its "." and ".." elements resolved and no trailing '/'.
    static std::string Normalise(const std::string& path);

private:
    std::vector<Type> types_;
    int32_t type_ = 0;
    std::string folder_;
    std::vector<Row> rows_;
};
