// Resource packs mounted over the packaged files: each pack is a directory, or an uncompressed tar
// whose members are unpacked once into a folder of their own under the user data folder. A resource
// path resolves to the newest mounted pack that holds the file, else to the resource root, so a
// pack's files replace packaged files of the same path. Mounting is idempotent per pack path. A tar
// with a member that would land outside its mount (an absolute name, a ".." step, a link) is refused
// whole before anything is written. Game thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class ResourcePackMounts {
public:
    // The largest tar that is read (its members are unpacked from memory).
    static constexpr uint64_t MAX_TAR_BYTES = 512ull << 20;

    // False (with the reason in failure) when the pack is missing, unreadable or refused.
    static bool mount(const std::string& pack_path, std::string* failure = nullptr);
    static bool is_mounted(const std::string& pack_path);
    // The file under the newest mounted pack that holds relative, or nothing.
    static std::optional<std::string> resolve(const std::string& relative);
    // The roots the packs were mounted at, oldest first.
    static std::vector<std::string> mounted_roots();
    // Where a tar pack unpacks: a folder named after the pack's path under the user data folder.
    static std::string unpack_dir_for(const std::string& pack_path);
    static void clear_for_tests();

private:
    // Checks every member, then writes them under dir; false (nothing written) on a bad member.
    static bool _unpack_tar(const std::vector<uint8_t>& bytes, const std::string& dir, std::string* failure);
};

}  // namespace eng
