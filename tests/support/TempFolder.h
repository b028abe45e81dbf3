#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.

#include <map>
#include <string>
#include <vector>

class TTempFolder {
public:
    // Throws std::system_error when no folder can be made.
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Root() const { return FRoot; }
    // Root + "/" + name.
    std::string Path(const std::string& name) const;
    // The names in the folder itself, hidden ones included, sorted.
    std::vector<std::string> Names() const;
    // Every entry below the folder by its path from Root, with its content ("<dir>" for
    // folders): equal snapshots show that nothing was added, removed or changed.
    std::map<std::string, std::string> Snapshot() const;

private:
    std::string FRoot;
};
