/*
 * Gives tests a private folder, a view of the log and a way to run the command-line tool. A
 * process-wide counter keeps folder names apart within one process and the process id keeps them
 * apart between processes. Running the tool builds on the folder: both output streams go to files
 * inside it, which are read back before it is removed. The log capture swaps the global sink and
 * puts the old one back when it ends, so nested captures must end in reverse order.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

namespace {
std::atomic<int> counter{0};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            // A single quote can't be escaped inside single quotes, so the string is closed, an
            // escaped quote added and the string opened again: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    out += "'";
    return out;
}
}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("LUMATRA_TEST_TMP");
    // An empty variable counts as unset and falls back to the system's temporary folder.
    fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "lumatra-tests";
    std::error_code ec;
    fs::create_directories(root, ec);
    for (;;) {
        fs::path p = root / ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // The call answers false when the folder already exists, so a leftover from an earlier
        // process with the same id is passed over and the next counter value tried.
        if (fs::create_directory(p, ec)) {
            _path = p.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(_path, ec);
}

std::string TempDir::file(const std::string& name) const { return (fs::path(_path) / name).string(); }

void TempDir::write(const std::string& name, const std::string& text) const {
    fs::path p = fs::path(_path) / name;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out << text;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the capture must stay where it is until the
    // destructor has replaced the sink.
    _previous = eng::Log::set_sink_for_tests([this](eng::LogLevel level, const std::string& line) {
        _lines.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() { eng::Log::set_sink_for_tests(_previous); }

int LogCapture::count(eng::LogLevel level) const {
    int n = 0;
    for (const auto& l : _lines) n += l.first == level ? 1 : 0;
    return n;
}

bool LogCapture::contains(const std::string& text) const {
    for (const auto& l : _lines) {
        if (l.second.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string source_dir() { return LUMATRA_SOURCE_DIR; }

std::string fixture_path(const std::string& relative) {
    return (fs::path(LUMATRA_SOURCE_DIR) / "tests" / "fixtures" / relative).string();
}

int run_tool(const std::vector<std::string>& args, std::string* out, std::string* err) {
    TempDir tmp;
    std::string cmd = shell_quote(LUMATRA_TOOL_PATH);
    for (const auto& a : args) cmd += " " + shell_quote(a);
    cmd += " >" + shell_quote(tmp.file("out")) + " 2>" + shell_quote(tmp.file("err")) + " </dev/null";
    int status = std::system(cmd.c_str());
    if (out) *out = read_all(tmp.file("out"));
    if (err) *err = read_all(tmp.file("err"));
    if (status == -1) return -1;
    // A plain exit keeps its code; an end by signal 9 becomes 128 + 9 = 137, as shells report it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
