/*
 * Holds one process-wide list of mounts in the order they were added. Mounting a directory records
 * it as its own root; a tar is read whole into memory, checked, unpacked, and recorded only once
 * that has succeeded. Lookups walk the list backwards, so the latest mount holding a file wins.
 * Both tar members and lookup paths go through the same name check.
 */
#include "engine/core/resource_pack_mounts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/core/file_system.h"
#include "engine/core/hash.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// For a directory pack both strings are the same path. The pack string is the key that is_mounted
// compares.
struct Mount {
    std::string pack;  // normalised pack path
    std::string root;  // where its files are
};

// Built on first use, so it does not depend on the initialisation order of other statics.
std::vector<Mount>& mounts() {
    static std::vector<Mount> list;
    return list;
}

// Tar headers take one block each, and member data is padded to a whole number of blocks.
constexpr size_t BLOCK = 512;

// A NUL-terminated or full-width text field of a tar header.
std::string field(const uint8_t* header, size_t offset, size_t width) {
    // A field that fills its width has no terminator, so the width has to bound the scan.
    size_t n = 0;
    while (n < width && header[offset + n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(header + offset), n);
}

// An octal number field; nullopt when it holds anything else.
std::optional<uint64_t> octal(const uint8_t* header, size_t offset, size_t width) {
    // Leading spaces and NULs are skipped, and the first one after a digit ends the number:
    // "0000644" followed by NUL gives 6*64 + 4*8 + 4 = 420. A blank field has no value rather than
    // 0.
    uint64_t value = 0;
    bool digits = false;
    for (size_t i = 0; i < width; ++i) {
        const uint8_t c = header[offset + i];
        if (c == 0 || c == ' ') {
            if (digits) break;
            continue;
        }
        if (c < '0' || c > '7') return std::nullopt;
        // Tested before multiplying: up to this limit, value * 8 + 7 still fits in 64 bits.
        if (value > (UINT64_MAX >> 3)) return std::nullopt;
        value = value * 8 + static_cast<uint64_t>(c - '0');
        digits = true;
    }
    return digits ? std::optional<uint64_t>(value) : std::nullopt;
}

bool checksum_ok(const uint8_t* header) {
    const std::optional<uint64_t> stored = octal(header, 148, 8);
    if (!stored) return false;
    uint64_t sum = 0;
    // The checksum field itself counts as eight spaces, as the tar format defines, because the sum
    // is taken before the field is filled in.
    for (size_t i = 0; i < BLOCK; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
    return sum == *stored;
}

bool all_zero(const uint8_t* block) {
    for (size_t i = 0; i < BLOCK; ++i) {
        if (block[i] != 0) return false;
    }
    return true;
}

// A member name that stays inside its mount: relative, no "..", no empty name.
bool safe_member_name(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // Runs up to and including size(), so the part after a trailing slash is looked at as well.
    // Only a whole ".." step is refused: "a/../b" fails, "a..b" passes.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The offset points into the pack's bytes and no data is copied, so that buffer has to outlive the
// member list.
struct Member {
    std::string name;
    bool directory = false;
    size_t offset = 0;
    uint64_t size = 0;
};

}  // namespace

std::string ResourcePackMounts::unpack_dir_for(const std::string& pack_path) {
    // Spellings that normalise alike share one folder, matching the key used for mounts.
    const std::string normalized = FileSystem::normalize(pack_path);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%08x", Hash::fnv1a32(normalized));
    return FileSystem::join(FileSystem::join(FileSystem::user_data_dir(), "mounted_packs"), hex);
}

// Works in two passes: the first walks all headers and collects members, the second writes files.
// A bad header, size, type or name therefore stops the unpacking before the folder is created.
bool ResourcePackMounts::_unpack_tar(const std::vector<uint8_t>& bytes, const std::string& dir,
                                     std::string* failure) {
    auto refuse = [&](const std::string& why) {
        if (failure) *failure = why;
        return false;
    };
    std::vector<Member> members;
    size_t at = 0;
    bool ended = false;
    while (at + BLOCK <= bytes.size()) {
        const uint8_t* header = bytes.data() + at;
        // Must come before the checksum test, which an all-zero block fails for want of digits.
        // One such block ends the archive, and whatever follows is ignored.
        if (all_zero(header)) {
            ended = true;
            break;
        }
        if (!checksum_ok(header)) return refuse("bad tar header at byte " + std::to_string(at));
        const std::optional<uint64_t> size = octal(header, 124, 12);
        if (!size) return refuse("bad member size at byte " + std::to_string(at));
        const char type = static_cast<char>(header[156]);
        std::string name = field(header, 0, 100);
        if (field(header, 257, 5) == "ustar") {
            const std::string prefix = field(header, 345, 155);
            if (!prefix.empty()) name = prefix + "/" + name;
        }
        const size_t data = at + BLOCK;
        // The loop condition guarantees data <= bytes.size(), so the subtraction cannot wrap.
        // Passing this test also keeps the rounding below from overflowing.
        if (*size > bytes.size() - data) return refuse("member " + name + " runs past the end of the pack");
        // Rounds up to whole blocks: 700 bytes take (700 + 511) / 512 = 2 blocks, or 1024 bytes.
        const size_t padded = static_cast<size_t>((*size + BLOCK - 1) / BLOCK * BLOCK);
        // Clamped because the last member may lack its padding. It moves on before the type
        // checks, so skipped entries are stepped over too.
        at = data + std::min(padded, bytes.size() - data);
        // Extended headers describe the next member; their records are not needed.
        if (type == 'x' || type == 'g') continue;
        // A NUL type is the old form of a regular file and '5' is a folder. Links and devices end
        // up here.
        if (type != '0' && type != '\0' && type != '5') {
            return refuse("member " + name + " is not a plain file or folder");
        }
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        if (name == "." || name == "./") continue;
        if (!safe_member_name(name)) return refuse("member " + name + " would land outside the pack");
        members.push_back(Member{name, type == '5', data, *size});
    }
    // Leftover bytes shorter than a block are an error, but a pack that stops exactly on a block
    // boundary needs no end marker.
    if (!ended && at < bytes.size()) return refuse("the pack ends inside a header");

    if (!FileSystem::make_dirs(dir)) return refuse("cannot create " + dir);
    for (const Member& member : members) {
        const std::string target = FileSystem::join(dir, member.name);
        if (!FileSystem::is_inside(target, dir)) return refuse("member " + member.name + " would land outside the pack");
        if (member.directory) {
            if (!FileSystem::make_dirs(target)) return refuse("cannot create " + target);
            continue;
        }
        // An archive need not list a folder before the files in it.
        if (!FileSystem::make_dirs(FileSystem::parent_dir(target))) return refuse("cannot create " + target);
        // Truncates, so files from an earlier unpacking are replaced, and the later of two members
        // with one name wins.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data() + member.offset), static_cast<std::streamsize>(member.size));
        if (!out) return refuse("cannot write " + target);
    }
    return true;
}

bool ResourcePackMounts::mount(const std::string& pack_path, std::string* failure) {
    const std::string pack = FileSystem::normalize(pack_path);
    if (pack.empty()) {
        if (failure) *failure = "no pack path";
        return false;
    }
    // A repeated mount succeeds without moving the pack, so its precedence stays as it was.
    if (is_mounted(pack)) return true;
    if (FileSystem::is_directory(pack)) {
        mounts().push_back(Mount{pack, pack});
        return true;
    }
    const int64_t length = FileSystem::file_length(pack);
    if (length < 0) {
        if (failure) *failure = "no pack at " + pack;
        return false;
    }
    // Checked from the file length, before any memory is taken for the contents.
    if (static_cast<uint64_t>(length) > MAX_TAR_BYTES) {
        if (failure) *failure = "the pack is larger than " + std::to_string(MAX_TAR_BYTES) + " bytes";
        return false;
    }
    const std::optional<std::vector<uint8_t>> bytes = FileSystem::read_bytes(pack, MAX_TAR_BYTES);
    if (!bytes) {
        if (failure) *failure = "cannot read " + pack;
        return false;
    }
    const std::string dir = unpack_dir_for(pack);
    if (!_unpack_tar(*bytes, dir, failure)) return false;
    mounts().push_back(Mount{pack, dir});
    return true;
}

bool ResourcePackMounts::is_mounted(const std::string& pack_path) {
    const std::string pack = FileSystem::normalize(pack_path);
    for (const Mount& m : mounts()) {
        if (m.pack == pack) return true;
    }
    return false;
}

std::optional<std::string> ResourcePackMounts::resolve(const std::string& relative) {
    if (relative.empty() || !safe_member_name(relative)) return std::nullopt;
    const std::vector<Mount>& list = mounts();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        std::string path = FileSystem::join(it->root, relative);
        std::error_code ec;
        // The error_code form does not throw; a path that cannot be examined counts as not held,
        // and the search goes on to older mounts.
        if (fs::is_regular_file(path, ec)) return path;
    }
    return std::nullopt;
}

std::vector<std::string> ResourcePackMounts::mounted_roots() {
    std::vector<std::string> roots;
    for (const Mount& m : mounts()) roots.push_back(m.root);
    return roots;
}

// Forgets the mounts only; unpacked files stay on disk.
void ResourcePackMounts::clear_for_tests() { mounts().clear(); }

}  // namespace eng
