// Fixture for the stone pack loader tests: a fresh resource root whose config and assets are the
// shipped ones (linked) and whose data/stone_packs folder is empty, with the loader's process-wide
// cache and the main scheduler reset around each test; plus small packs with hand-made market tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "stone_pack_fixture.h"
#include "support/test_support.h"
#include "systems/runtime/stone_pack_codec.h"
#include "systems/runtime/stone_pack_loader.h"

namespace lm::loader_fixture {

using Bytes = std::vector<uint8_t>;

// Market tables of a test pack. Stone ids are those of `ids` (position k holds stone k of the list).
struct PackSpec {
    std::vector<std::pair<std::string, std::vector<int64_t>>> buckets;  // key, stone ids
    std::vector<StonePack::Context> contexts;
    std::vector<StonePack::Template> templates;
};

inline StonePack::Template template_of(const std::vector<std::vector<StonePack::BucketWeight>>& slots) {
    StonePack::Template t;
    for (const auto& weights : slots) t.slots.push_back({weights});
    return t;
}

// Nine stones in three buckets of three; one template with a slot per bucket; old_street contexts for
// day bucket 1 at supplier levels 0 and 1 (the level the extras are drawn at).
inline PackSpec three_bucket_spec(const std::vector<int64_t>& ids) {
    PackSpec spec;
    for (size_t b = 0; b < 3; ++b)
        spec.buckets.push_back({"normal|bt2|b" + std::to_string(b), {ids[3 * b], ids[3 * b + 1], ids[3 * b + 2]}});
    spec.templates = {template_of({{{0, 1}}, {{1, 1}}, {{2, 1}}})};
    spec.contexts = {{"old_street", 1, 0, {{0, 1}}}, {"old_street", 1, 1, {{0, 1}}}};
    return spec;
}

inline std::vector<std::string> keys_of(const PackSpec& spec) {
    std::vector<std::string> keys;
    for (const auto& [key, ids] : spec.buckets) keys.push_back(key);
    return keys;
}

inline std::map<std::string, std::vector<int64_t>> ids_of(const PackSpec& spec) {
    std::map<std::string, std::vector<int64_t>> out;
    for (const auto& [key, ids] : spec.buckets) out[key] = ids;
    return out;
}

// A chunked pack: stone k has id k.
inline Bytes chunked_pack(const PackSpec& spec, const std::vector<StoneData>& stones, int64_t chunk_stones = 4) {
    return StonePackCodec::_build_sections(keys_of(spec), ids_of(spec), spec.contexts, spec.templates,
                                           pack_fixture::pointers(stones), chunk_stones)
        .bytes;
}

// A direct pack: stone k has id ids[k].
inline Bytes direct_pack(const PackSpec& spec, const std::vector<StoneData>& stones, const std::vector<int64_t>& ids) {
    std::vector<StoneRecord> records;
    for (size_t k = 0; k < stones.size(); ++k) records.push_back(pack_fixture::record_of(stones[k], ids[k]));
    return StonePackCodec::_build_direct_sections(keys_of(spec), ids_of(spec), spec.contexts, spec.templates, records)
        .bytes;
}

inline std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_root = eng::FileSystem::resource_root();
        namespace fs = std::filesystem;
        for (const char* shared : {"config", "assets"}) {
            std::error_code ec;
            const fs::path source = fs::path(_previous_root) / shared;
            if (fs::exists(source, ec)) fs::create_directory_symlink(source, fs::path(root.path()) / shared, ec);
        }
        std::filesystem::create_directories(std::filesystem::path(root.path()) / StonePackLoader::PACK_FOLDER);
        eng::FileSystem::set_resource_root(root.path());
        StonePackLoader::clear_cache();
        eng::Scheduler::main().reset_for_tests();
    }
    void TearDown() override {
        eng::Scheduler::main().reset_for_tests();
        StonePackLoader::clear_cache();
        eng::FileSystem::set_resource_root(_previous_root);
    }

    // Writes a file under the test resource root (path relative to it).
    void put(const std::string& resource_path, const Bytes& bytes) const { root.write(resource_path, as_text(bytes)); }
    std::string full(const std::string& resource_path) const { return eng::FileSystem::resource_path(resource_path); }
    void remove(const std::string& resource_path) const { std::filesystem::remove(full(resource_path)); }

    testing_support::TempDir root;

private:
    std::string _previous_root;
};

}  // namespace lm::loader_fixture
