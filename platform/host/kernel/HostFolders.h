// Folders for the paths and the file dialogs: the entries of one folder, whether a path names
// a file or a folder, the user's home folder, environment variables and making folders. Paths
// and names, given and returned, are program text (HostFileNames.h).
#pragma once
#include <string>
#include <vector>

struct HostFolderEntry {
    std::string name;
    bool folder = false;
    bool link = false; // a symbolic link (folder then tells what it names)
};

// The entries of a folder, without "." and "..", in the system's order. False when the
// folder cannot be read.
bool HostListFolder(const std::string& path, std::vector<HostFolderEntry>* out);
// 0 nothing there, 1 a file (or anything that is not a folder), 2 a folder.
int HostPathKind(const std::string& path);
// The home folder ($HOME, else the password entry's), without a trailing '/'.
std::string HostHomeFolder();
// The value of an environment variable, read as a path; empty when it is not set.
std::string HostGetEnv(const char* name);
// The current folder; empty when the system cannot tell.
std::string HostCurrentFolder();
// Makes every missing folder of the path (as mkdir -p); false when one cannot be made.
bool HostMakeFolders(const std::string& path);
