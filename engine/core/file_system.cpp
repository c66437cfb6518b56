/*
 * Finds the resource and user folders and reads, lists and writes files through std::filesystem
 * and POSIX calls. Both folders are looked up at first use and kept in process-wide slots that
 * their setters replace. atomic_write fills a temporary file beside the target, keeps the old file
 * as .bak and renames the new one over it, and a test hook can refuse its steps. Failures come
 * back as false, -1, nullopt or an empty string.
 */
#include "engine/core/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/resource_pack_mounts.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

std::string& resource_root_slot() {
    static std::string root;
    return root;
}
std::string& user_dir_slot() {
    static std::string dir;
    return dir;
}
// atomic_write reads this slot without a lock, also on the background writer's thread, so the hook
// has to be set while no write runs.
std::function<bool(const std::string&)>& fault_hook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

// Without a hook each step passes. A refused step skips its system call, so errno keeps the 0 set
// before it and the message falls back to EIO, unless the hook itself set errno.
bool step_ok(const char* step) {
    if (fault_hook() && !fault_hook()(step)) return false;
    return true;
}

// A folder counts as the root when it holds a folder named config.
bool looks_like_resource_root(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "config", ec);
}

std::string find_resource_root() {
    std::error_code ec;
    fs::path exe = FileSystem::executable_dir();
    // Climbs from the executable's folder: for /opt/app/bin it tries bin, app, opt and then /.
    for (fs::path p = exe; !p.empty(); p = p.parent_path()) {
        if (looks_like_resource_root(p)) return p.string();
        // The parent of / is / itself, so without this the loop would not end.
        if (p == p.parent_path()) break;
    }
#ifdef LUMATRA_SOURCE_DIR
    if (looks_like_resource_root(LUMATRA_SOURCE_DIR)) return LUMATRA_SOURCE_DIR;
#endif
    // Nothing matched, so the current folder is taken without a test for config.
    return fs::current_path(ec).string();
}

// write may take fewer bytes than asked: if 60 of 100 go out, the next turn offers the remaining
// 40. A call interrupted by a signal is repeated.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the folder, which needs its own sync to last through a power loss. The result
// is ignored because the file is already in place by then. An empty name means the current folder.
void fsync_dir(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::string FileSystem::executable_dir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return p.parent_path().string();
}

std::string FileSystem::resource_root() {
    // Empty means not looked up yet, so setting an empty root makes the next call search again.
    if (resource_root_slot().empty()) resource_root_slot() = find_resource_root();
    return resource_root_slot();
}

void FileSystem::set_resource_root(const std::string& dir) { resource_root_slot() = dir; }

std::string FileSystem::resource_path(const std::string& relative) {
    // Mounted resource packs replace packaged files of the same path.
    if (std::optional<std::string> mounted = ResourcePackMounts::resolve(relative)) return *mounted;
    return join(resource_root(), relative);
}

bool FileSystem::resource_exists(const std::string& relative) {
    std::error_code ec;
    return fs::is_regular_file(resource_path(relative), ec);
}

std::string FileSystem::user_data_dir() {
    if (user_dir_slot().empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        std::string base;
        // A variable that is set but empty counts as unset.
        if (xdg && *xdg) {
            base = xdg;
        } else {
            const char* home = std::getenv("HOME");
            base = join(home && *home ? home : ".", ".local/share");
        }
        user_dir_slot() = join(base, "lumatra");
    }
    // Done on each call, so a folder given by the setter, or deleted while running, is created
    // when next asked for.
    make_dirs(user_dir_slot());
    return user_dir_slot();
}

std::string FileSystem::user_path(const std::string& name) { return join(user_data_dir(), name); }

void FileSystem::set_user_data_dir(const std::string& dir) { user_dir_slot() = dir; }

std::optional<std::vector<uint8_t>> FileSystem::read_bytes(const std::string& path, uint64_t max_bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    uint64_t size = fs::file_size(path, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > max_bytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(size));
    // A file that shrank since its size was taken fails here and gives nullopt; one that grew is
    // read up to the earlier size.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) return std::nullopt;
    return out;
}

std::optional<std::string> FileSystem::read_file(const std::string& path, uint64_t max_bytes) {
    auto bytes = read_bytes(path, max_bytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<uint8_t>> FileSystem::read_head(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> out(count);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    // A file shorter than count is no failure: 10 bytes on disk with a count of 16 give 10.
    out.resize(static_cast<size_t>(in.gcount()));
    return out;
}

int64_t FileSystem::file_length(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool FileSystem::exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileSystem::is_directory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileSystem::make_dirs(const std::string& dir) {
    std::error_code ec;
    // The parent of a bare name such as a.json is empty, which leaves nothing to create.
    if (dir.empty() || fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    return !ec;
}

bool FileSystem::remove_file(const std::string& path, std::string* failure) {
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    // fs::remove reports a missing file as false without an error code, so that case gets its own
    // text.
    if (failure) *failure = ec ? ec.message() : (removed ? std::string() : std::string("no such file"));
    return removed;
}

std::vector<std::string> FileSystem::list_dir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the loop: a folder that cannot be opened gives an empty list, a later error
    // the names read so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileSystem::append_line(const std::string& path, const std::string& line) {
    make_dirs(parent_dir(path));
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
    // Buffered bytes may reach the file only at fclose, so its result counts too. It stands first
    // in the condition so that the file is closed even after a failed write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// The order of steps matters: the bytes are synced before the rename gives them the real name.
// Otherwise a power loss could leave path naming a file whose content never reached the disk.
bool FileSystem::atomic_write(const std::string& path, const std::string& bytes, std::string* failure) {
    // Says which step failed and why, in the log and to the caller.
    const auto fail = [&](const std::string& why) {
        Log::error("[FileSystem] " + why);
        if (failure) *failure = why;
        return false;
    };
    const auto error_text = [](int error) {
        char buffer[128];
        // Relies on the GNU strerror_r, which returns the text and need not use the buffer; the
        // string copies it before the buffer goes away.
        return std::string(::strerror_r(error, buffer, sizeof(buffer)));  // strerror is not thread-safe
    };
    const std::string dir = parent_dir(path);
    if (!make_dirs(dir)) return fail("Cannot create folder " + dir);
    // In the same folder because rename does not work across file systems. The name is fixed per
    // path, so two writes of one path must not overlap.
    const std::string tmp = path + ".tmp";
    const std::string bak = path + ".bak";
    errno = 0;
    int fd = step_ok("open") ? ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (fd < 0) return fail("Failed to open " + tmp + " for write: " + error_text(errno ? errno : EIO));
    // For failures while fd is open; the target is still untouched. The reason is built before the
    // call, so close and unlink cannot change the errno it reports.
    const auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    };
    errno = 0;
    if (!step_ok("write") || !write_all(fd, bytes.data(), bytes.size())) {
        return abandon("Failed to write " + tmp + ": " + error_text(errno ? errno : EIO));
    }
    errno = 0;
    if (!step_ok("fsync") || ::fsync(fd) != 0) {
        return abandon("Failed to sync " + tmp + ": " + error_text(errno ? errno : EIO));
    }
    // The descriptor must not be closed again after a failed close, so this branch removes the
    // temporary file itself instead of using abandon.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        return fail("Failed to close " + tmp + ": " + error_text(error));
    }
    // Keep the previous good file as .bak (a hard link keeps <path> in place until the rename).
    std::error_code ec;
    // A first write finds no file here and makes no backup.
    if (fs::is_regular_file(path, ec)) {
        ::unlink(bak.c_str());
        // link refuses an existing name, which is why the old .bak is removed first.
        bool backed = step_ok("backup") && ::link(path.c_str(), bak.c_str()) == 0;
        if (!backed) {
            // Linking may be unsupported; fall back to a copy.
            fs::copy_file(path, bak, fs::copy_options::overwrite_existing, ec);
            // The hook is asked about the backup a second time: refusing once exercises the copy,
            // refusing twice fails the write.
            if (ec || !step_ok("backup")) {
                ::unlink(tmp.c_str());
                return fail("Failed to keep backup " + bak + ": " + (ec ? ec.message() : error_text(EIO)));
            }
        }
    }
    errno = 0;
    // rename swaps the name in one step; a hard-linked .bak goes on naming the old content.
    if (!step_ok("rename") || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno ? errno : EIO;
        ::unlink(tmp.c_str());
        return fail("Failed to replace " + path + ": " + error_text(error));
    }
    fsync_dir(dir);
    if (failure) failure->clear();
    return true;
}

// Keeps one .corrupt file per path, replacing an earlier one. Answers the new name, or an empty
// string when the rename fails.
std::string FileSystem::move_aside_corrupt(const std::string& path) {
    const std::string target = path + ".corrupt";
    ::unlink(target.c_str());
    if (::rename(path.c_str(), target.c_str()) != 0) return std::string();
    fsync_dir(parent_dir(path));
    return target;
}

void FileSystem::set_write_fault_for_tests(std::function<bool(const std::string&)> hook) {
    fault_hook() = std::move(hook);
}

std::string FileSystem::parent_dir(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string FileSystem::join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    // An absolute b replaces a: joining /data and /tmp/x gives /tmp/x.
    return (fs::path(a) / fs::path(b)).string();
}

std::string FileSystem::extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The dot stays, so A.PNG gives .png. tolower is undefined for negative values, hence the
    // unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::string FileSystem::normalize(const std::string& path) {
    std::error_code ec;
    // Resolves links in the part of the path that exists, so the file itself need not exist yet.
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::string();
    return p.lexically_normal().string();
}

bool FileSystem::is_inside(const std::string& path, const std::string& dir) {
    std::string p = normalize(path);
    std::string d = normalize(dir);
    if (p.empty() || d.empty()) return false;
    // The closing slash keeps /data/ab from counting as inside /data/a.
    if (d.back() != '/') d.push_back('/');
    // The size test leaves out the folder itself, which is not inside itself.
    return p.size() > d.size() && p.compare(0, d.size(), d) == 0;
}

}  // namespace eng
