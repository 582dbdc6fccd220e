// Folder contents, path kinds and the home folder for the layers above the platform: the
// file dialogs list folders through these. Paths and names are program text.
#pragma once
#include <string>
#include <vector>

struct OSIFolderEntry {
    std::string name;
    bool folder = false;
};

// The entries of a folder, without "." and "..", in the system's order. False when the folder
// cannot be read (the list is then empty).
bool OSIListFolder(const std::string& path, std::vector<OSIFolderEntry>* out);
// 0 nothing there, 1 a file (or anything that is not a folder), 2 a folder.
int OSIPathKind(const std::string& path);
// True for a regular file (links followed).
bool OSIIsRegularFile(const std::string& path);
// The user's home folder, without a trailing '/'.
std::string OSIHomeFolder();
// The current folder; empty when the system cannot tell.
std::string OSICurrentFolder();
// Makes every missing folder of the path; false when one cannot be made.
bool OSIMakeFolders(const std::string& path);
// The path as the system writes it (UTF-8), for text the system shows (the standard error) and
// for plug-ins, which reach the system's file calls themselves; and back to program text.
std::string OSISystemName(const std::string& path);
std::string OSIProgramName(const std::string& systemPath);
