/*
 * Gives a test a folder of its own on disk and ways to look at what is in it. The constructor
 * makes the folder and keeps its path in FRoot, from which the other methods work; the destructor
 * removes the tree.
 */
#include "TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <system_error>

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaro-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the string passed in holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    FRoot = pattern;
}

// A test may leave a folder without write permission behind; it is opened up first so
// that everything in it can go.
TTempFolder::~TTempFolder() {
    // The overloads with an error code do not throw on a file system error, which would end the
    // program from a destructor.
    std::error_code ignored;
    // The iterator enters a folder only when it is incremented, so the permissions added in the
    // loop body are in force by then.
    for (auto it = fs::recursive_directory_iterator(FRoot, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FRoot, ignored);
}

std::string TTempFolder::Path(const std::string& name) const {
    return FRoot + "/" + name;
}

std::vector<std::string> TTempFolder::Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FRoot))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> TTempFolder::Snapshot() const {
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FRoot)) {
        // Keys are relative, such as "sub/a.txt", so snapshots of two different folders can be
        // compared.
        const std::string name = fs::relative(entry.path(), FRoot).string();
        if (entry.is_directory()) {
            tree[name] = "<dir>";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        tree[name] = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<unreadable>";
    }
    return tree;
}
