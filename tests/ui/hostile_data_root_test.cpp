// The game on data roots with broken files: each file it cannot use is named in exactly one warning that
// says why, and the game still reaches the run view and plays on. The root is the shipped data (pictures,
// sounds and tables linked, the stone pack copied) beside a link to the game executable, with the case's
// files replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "engine/core/file_system.h"
#include "engine/core/hash.h"
#include "engine/core/image.h"
#include "engine/core/png_codec.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { ZERO, TRUNCATED, RANDOM, JPEG, HUGE_PNG, OGG_JUNK, BAD_UTF8, TEXT, GONE };

struct Broken {
    const char* path;      // relative to the root
    Damage damage;
    const char* said;      // what the one warning about it says
    const char* text = "";  // Damage::TEXT: the file's new content
};

struct Case {
    const char* name;
    std::vector<Broken> files;
};

std::string random_bytes(size_t count, uint32_t seed) {
    std::string out(count, '\0');
    for (char& c : out) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return out;
}

// A PNG whose header declares 100000 x 100000 pixels, with a valid header checksum.
std::string huge_png() {
    std::vector<uint8_t> png = eng::PngCodec::encode(eng::Image(1, 1, eng::PixelFormat::RGBA8));
    const auto put_u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // Signature (8), IHDR length (4) and type (4), then width and height; the checksum covers type and data.
    put_u32(16, 100000);
    put_u32(20, 100000);
    put_u32(29, eng::Hash::crc32(png.data() + 12, 17));
    return std::string(png.begin(), png.end());
}

std::string damaged(const Broken& b, const std::string& original) {
    switch (b.damage) {
        case Damage::ZERO: return "";
        case Damage::TRUNCATED: return original.substr(0, original.size() / 3);
        case Damage::RANDOM: return random_bytes(3000, 7);
        // The start of a JPEG (start of image, a JFIF header) and its end marker.
        case Damage::JPEG:
            return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
        case Damage::HUGE_PNG: return huge_png();
        case Damage::OGG_JUNK: return "OggS" + random_bytes(2000, 11);
        case Damage::BAD_UTF8: return original + "\xE5\xBC,\xFF\xFE,x\n";
        case Damage::TEXT: return b.text;
        case Damage::GONE: return "";
    }
    return "";
}

const char* const PACK = "data/stone_packs/jade_stone_pool_pc_expanded_v3.lmpack";

const Case CASES[] = {
    {"stone pictures and tables",
     {{"assets/stone/jade_sprites/Lie_05.png", Damage::ZERO, "[JadeSpawner] Cannot use jade sprite assets/stone/jade_sprites/Lie_05.png: empty file"},
      {"assets/stone/jade_bases/jade_base_ice_01.png", Damage::TRUNCATED, "[JadeSpawner] Cannot use jade base assets/stone/jade_bases/jade_base_ice_01.png: "},
      {"assets/stone/variant_masks/stone_03_mask_256.png", Damage::JPEG, "[StoneVariantMaskLibrary] Cannot use variant mask assets/stone/variant_masks/stone_03_mask_256.png: not a PNG file"},
      {"assets/stone/mask_coefficients/Nuo_06_128.png", Damage::HUGE_PNG, "[StoneMaskLibrary] Cannot use coverage mask assets/stone/mask_coefficients/Nuo_06_128.png: PNG size 100000x100000"},
      {"assets/stone/crack_polylines/Lie_05.json", Damage::RANDOM, "[StoneMaskLibrary] Cannot use crack polylines assets/stone/crack_polylines/Lie_05.json: not a JSON object"},
      {"assets/vfx/scratch/sparks/spark_streak_01.png", Damage::RANDOM, "[StoneView] Cannot use scratch effect picture assets/vfx/scratch/sparks/spark_streak_01.png: not a PNG file"},
      {"localization/runtime_index.txt", Damage::BAD_UTF8, "localization/runtime_index.txt cannot be used: it is not valid UTF-8"},
      {"config/runtime_build_profile.json", Damage::TEXT, "[BuildProfileService] feed_revisit.scene: -9223372036854775808 is not a whole number from 1",
       R"({"feed_revisit": {"scene": -9223372036854775808}})"}}},
    {"broken sounds",
     {{"assets/audio/sfx/UIclick_0.ogg", Damage::TRUNCATED, "[AudioSfxService] Cannot use sound assets/audio/sfx/UIclick_0.ogg: "},
      {"assets/audio/sfx/Talk_0.ogg", Damage::ZERO, "[AudioSfxService] Cannot use sound assets/audio/sfx/Talk_0.ogg: empty file"},
      {"assets/audio/sfx/Pay.ogg", Damage::OGG_JUNK, "[AudioSfxService] Cannot use sound assets/audio/sfx/Pay.ogg: "},
      {"assets/audio/sfx/Income.ogg", Damage::RANDOM, "[AudioSfxService] Cannot use sound assets/audio/sfx/Income.ogg: "},
      {"localization/runtime_index.txt", Damage::ZERO, "localization/runtime_index.txt cannot be used: it is empty"}}},
    {"no sound folder",
     {{"assets/audio", Damage::GONE, "[AudioSfxService] Cannot use sound folder assets/audio: folder not found"}}},
    {"truncated stone pack",
     {{PACK, Damage::TRUNCATED, "[StonePackLoader] Cannot use stone pack data/stone_packs/jade_stone_pool_pc_expanded_v3.lmpack: "}}},
    {"empty stone pack", {{PACK, Damage::ZERO, "jade_stone_pool_pc_expanded_v3.lmpack: pack header invalid"}}},
    {"no data folder", {{"data", Damage::GONE, "jade_stone_pool_pc_expanded_v3.lmpack: pack missing"}}},
};

// The shipped data under root: folders of links to the shipped files, the stone pack copied (a pack that
// links out of its folder is refused), and the game executable linked in, so the game takes root as its
// data root.
void link_tree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.is_directory()) {
            link_tree(entry.path(), to / entry.path().filename());
        } else {
            fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
}

void make_root(const std::string& root) {
    const fs::path source = testing_support::source_dir();
    for (const char* dir : {"config", "assets", "localization"}) link_tree(source / dir, fs::path(root) / dir);
    fs::copy(source / "data", fs::path(root) / "data", fs::copy_options::recursive);
    std::error_code ec;
    fs::create_hard_link(LUMATRA_GAME_PATH, fs::path(root) / "lumatra", ec);
    if (ec) fs::copy_file(LUMATRA_GAME_PATH, fs::path(root) / "lumatra");
}

std::vector<std::string> warning_lines(const std::string& output) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < output.size()) {
        const size_t end = std::min(output.find('\n', pos), output.size());
        const std::string line = output.substr(pos, end - pos);
        // The Steam line comes with every run without the Steam client.
        if (line.rfind("WARNING:", 0) == 0 && line.find("[SteamService]") == std::string::npos) out.push_back(line);
        pos = end + 1;
    }
    return out;
}

}  // namespace

TEST(HostileDataRoot, EachUnusableFileIsNamedOnceAndTheGameReachesTheRunView) {
    const std::string script = testing_support::fixture_path("hostile_roots/reach_run_view.script");
    const auto meta = eng::FileSystem::read_file(
        testing_support::fixture_path("user_dirs/tutorial_completed/lumatra_pc_demo_meta.save"), 1 << 16);
    ASSERT_TRUE(meta);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir work;
        const std::string root = work.file("root");
        make_root(root);
        for (const Broken& b : c.files) {
            const fs::path file = fs::path(root) / b.path;
            const std::string original =
                eng::FileSystem::read_file(eng::FileSystem::join(testing_support::source_dir(), b.path), 64u << 20)
                    .value_or("");
            fs::remove_all(file);
            if (b.damage != Damage::GONE) {
                ASSERT_TRUE(eng::FileSystem::atomic_write(file.string(), damaged(b, original))) << b.path;
            }
        }
        ASSERT_TRUE(eng::FileSystem::make_dirs(work.file("user")));
        ASSERT_TRUE(eng::FileSystem::atomic_write(work.file("user/lumatra_pc_demo_meta.save"), *meta));
        const std::string log = work.file("game.log");
        const std::string command = "cd '" + root + "' && timeout -k 5 300 ./lumatra --script '" + script +
                                    "' --headless --debug-tools --user-dir '" + work.file("user") + "' --shots '" +
                                    work.file("shots") + "' --seed 1 > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = eng::FileSystem::read_file(log, 16u << 20).value_or("");
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_NE(output.find("reach_run_view.script passed"), std::string::npos) << output;

        const std::vector<std::string> warnings = warning_lines(output);
        EXPECT_EQ(warnings.size(), c.files.size()) << output;
        for (const Broken& b : c.files) {
            int seen = 0;
            for (const std::string& line : warnings) seen += line.find(b.said) != std::string::npos;
            EXPECT_EQ(seen, 1) << b.path << " should be named once: " << b.said << "\n" << output;
        }
    }
}
