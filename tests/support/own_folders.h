#pragma once
// The folders of a developer's process: the test binary, the benchmarks, the soak, the study and
// every fuzz target run with a home of their own and never read or write the player's (saves,
// preferences and records live in $XDG_DATA_HOME/Astrovane, else $HOME/.local/share/Astrovane).
//  - own_folders_use, called once as the process starts (before anything reads the environment),
//    makes a fresh empty folder under the system's temporary folder and points HOME,
//    XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME inside it. The programs the process starts
//    inherit them.
//  - The folder goes when the process that made it exits (a forked child that exits through exit
//    leaves it to its parent).
//  - No folder, no run: when none can be made the process stops with status 2 rather than fall
//    back on the player's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace own_folders_detail {

inline std::string &root() {
    static std::string *made = new std::string;   // never destroyed: the exit handler reads it last
    return *made;
}
inline pid_t &maker() {
    static pid_t pid = 0;
    return pid;
}
inline void remove_at_exit() {
    if (root().empty() || ::getpid() != maker()) return;
    std::error_code ignored;
    std::filesystem::remove_all(root(), ignored);
}

}  // namespace own_folders_detail

// Removes the folder now, for a process that leaves through _exit (which runs no exit handler).
inline void own_folders_remove() { own_folders_detail::remove_at_exit(); }

// The folder the process made as it started; empty when it made none.
inline const std::string &own_folders_root() { return own_folders_detail::root(); }

// `who` names the folder (astrovane-<who>-XXXXXX); returns its path. A second call keeps the first.
inline std::string own_folders_use(const char *who) {
    std::string &root = own_folders_detail::root();
    if (!root.empty()) return root;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) temp = "/tmp";
    std::string pattern = (temp / (std::string("astrovane-") + who + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: no folder of its own under %s, not run\n", who, temp.c_str());
        std::exit(2);
    }
    root = pattern;
    own_folders_detail::maker() = ::getpid();
    const struct {
        const char *name, *below;
    } homes[] = {{"HOME", "/home"}, {"XDG_DATA_HOME", "/home/.local/share"},
                 {"XDG_CONFIG_HOME", "/home/.config"}, {"XDG_CACHE_HOME", "/home/.cache"}};
    for (const auto &h : homes) ::setenv(h.name, (root + h.below).c_str(), 1);
    std::filesystem::create_directories(root + "/home", error);
    std::atexit(own_folders_detail::remove_at_exit);
    return root;
}
