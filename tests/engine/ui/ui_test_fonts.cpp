/*
 * Points fontconfig at a small generated configuration for the whole test run. A global
 * environment writes the file and exports its path before the first test, then deletes it after
 * the last one, while the cache folder next to it stays.
 */
#include "ui_test_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ui_testing {

namespace {

std::string g_config_path;

std::string write_config() {
    const char* base = std::getenv("LUMATRA_TEST_TMP");
    fs::path dir = (base && *base ? fs::path(base) : fs::temp_directory_path() / "lumatra-tests") / "fontconfig";
    std::error_code ec;
    fs::create_directories(dir / "cache", ec);
    // The process id keeps test binaries that run side by side from overwriting each other's file.
    const fs::path conf = dir / ("fonts-" + std::to_string(::getpid()) + ".conf");
    std::ofstream out(conf, std::ios::trunc);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << NOTO_DIR << "</dir>\n"
        << "  <dir>" << DEJAVU_DIR << "</dir>\n"
        // The cache outlives the test process, so the CJK collections are scanned once per build tree.
        << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
        << "</fontconfig>\n";
    return conf.string();
}

class PrivateFontEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_config_path = write_config();
        ::setenv("FONTCONFIG_FILE", g_config_path.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(g_config_path, ec);
    }
};

// googletest takes ownership of the environment and deletes it, so nothing here frees it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PrivateFontEnvironment);

}  // namespace

// Empty until the environment's SetUp has run.
std::string private_font_config() { return g_config_path; }

}  // namespace ui_testing
