// Files: the read-only resource root, the per-user data folder, whole-file reads and atomic replace.
// Paths given to the resource calls are relative to the resource root ("config/economy_config.json").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileSystem {
public:
    // Resources.
    static std::string resource_root();
    static void set_resource_root(const std::string& dir);
    static std::string resource_path(const std::string& relative);
    static bool resource_exists(const std::string& relative);

    // User data folder: $XDG_DATA_HOME/lumatra, default ~/.local/share/lumatra. Created on demand.
    static std::string user_data_dir();
    static std::string user_path(const std::string& name);
    static void set_user_data_dir(const std::string& dir);
    static void set_user_data_dir_for_tests(const std::string& dir) { set_user_data_dir(dir); }

    // Reading (absolute or working-directory paths). Refuse files above max_bytes.
    static std::optional<std::string> read_file(const std::string& path, uint64_t max_bytes = 256ull << 20);
    static std::optional<std::vector<uint8_t>> read_bytes(const std::string& path, uint64_t max_bytes = 256ull << 20);
    static std::optional<std::vector<uint8_t>> read_head(const std::string& path, size_t count);
    static int64_t file_length(const std::string& path);  // -1 when missing
    static bool exists(const std::string& path);
    static bool is_directory(const std::string& path);
    static bool make_dirs(const std::string& dir);
    // False when nothing was removed; `failure` (optional) then says why.
    static bool remove_file(const std::string& path, std::string* failure = nullptr);
    static std::vector<std::string> list_dir(const std::string& dir);  // names, sorted

    // Appends one line (a newline is added) to a text file, creating it.
    static bool append_line(const std::string& path, const std::string& line);

    // Atomic replace: write <path>.tmp checking every write, fsync, keep the old file as <path>.bak,
    // rename over <path>, fsync the folder. Answers false on any failure (the old file stays intact),
    // logging and putting in `failure` which step failed and why ("Failed to write <tmp>: No space
    // left on device"). Safe to call from any thread for different paths.
    static bool atomic_write(const std::string& path, const std::string& bytes, std::string* failure = nullptr);

    // Moves an unreadable file aside to <path>.corrupt (replacing an older .corrupt). Answers the new path.
    static std::string move_aside_corrupt(const std::string& path);

    // Test hook: called at each step of atomic_write ("open", "write", "fsync", "backup", "rename");
    // answering false makes that step fail.
    static void set_write_fault_for_tests(std::function<bool(const std::string& step)> hook);

    static std::string parent_dir(const std::string& path);
    static std::string join(const std::string& a, const std::string& b);
    static std::string extension(const std::string& path);  // ".lmpack", lower case
    // Canonical absolute form without resolving a missing leaf; empty on failure.
    static std::string normalize(const std::string& path);
    // True when path (after normalising) lies inside dir.
    static bool is_inside(const std::string& path, const std::string& dir);
    static std::string executable_dir();
};

}  // namespace eng
