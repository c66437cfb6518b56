/*
 * Reads the blueprint list and two scale factors from a JSON config on first use, then answers
 * lookups from one static catalogue. The public getters go through _loaded(), which runs _load()
 * while the loaded flag is clear, whereas reset_cache() takes the catalogue directly so that
 * forgetting it does not trigger a read. Lookups by id depend on the order that _load()
 * establishes.
 */
#include "systems/runtime/craft_blueprint_library.h"

#include <algorithm>
#include <cmath>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace lm {

namespace {

// A catalogue is a few hundred kilobytes; anything far larger is not one.
constexpr uint64_t MAX_CONFIG_BYTES = 16ull << 20;

// A factor of zero or below (or a non-number) would collapse or mirror every mould; the old value stays.
void read_factor(const eng::Json& root, const char* key, double& factor) {
    auto it = root.find(key);
    // An absent key is accepted silently; the warning below is for a key that is present but
    // unusable.
    if (it == root.end()) return;
    double value = 0.0;
    if (eng::JsonReader::to_real(*it, value) && value > 0.0) {
        factor = value;
        return;
    }
    eng::Log::warning(eng::Log::format("[CraftBlueprintLibrary] %s must be a positive number; keeping %g", key, factor));
}

}  // namespace

CraftBlueprintLibrary::Catalogue& CraftBlueprintLibrary::_catalogue() {
    static Catalogue catalogue;
    return catalogue;
}

CraftBlueprintLibrary::Catalogue& CraftBlueprintLibrary::_loaded() {
    Catalogue& catalogue = _catalogue();
    if (!catalogue.loaded) _load(catalogue);
    return catalogue;
}

void CraftBlueprintLibrary::_load(Catalogue& catalogue) {
    // Set before anything can fail, so a missing or malformed file costs one attempt and one
    // warning instead of a disk read on each getter call.
    catalogue.loaded = true;
    catalogue.blueprints.clear();
    const std::string path = eng::FileSystem::resource_path(CONFIG_PATH);
    if (!eng::FileSystem::exists(path)) {
        eng::Log::warning(eng::Log::format("[CraftBlueprintLibrary] Missing config: %s", path.c_str()));
        return;
    }
    const auto text = eng::FileSystem::read_file(path, MAX_CONFIG_BYTES);
    // An unreadable file becomes a discarded value, which is not an object and so takes the same
    // exit as malformed JSON.
    const eng::Json root = text ? eng::JsonReader::parse(*text) : eng::Json(eng::Json::value_t::discarded);
    if (!root.is_object()) {
        eng::Log::warning(eng::Log::format("[CraftBlueprintLibrary] Invalid JSON config: %s", path.c_str()));
        return;
    }
    read_factor(root, "unity_world_to_uv", catalogue.world_to_uv);
    read_factor(root, "shape_block_world_size", catalogue.shape_block_world_size);

    std::vector<BlueprintPtr> read;
    auto list = root.find("blueprints");
    if (list != root.end() && list->is_array()) {
        for (const eng::Json& entry : *list) {
            if (entry.is_object()) read.push_back(std::make_shared<const CraftBlueprintDef>(CraftBlueprintDef::from_dictionary(entry)));
        }
    }
    // Stability matters: equal ids stay in file order, so the entry kept below is the first one in
    // the file. Ids 2, 0, 2 sort to 0, 2, 2 and the last is dropped.
    std::stable_sort(read.begin(), read.end(), [](const BlueprintPtr& a, const BlueprintPtr& b) { return a->id < b->id; });

    // A repeated id would make a mould's recorded blueprint differ from the one it was made from, so only
    // the first entry of each id is kept.
    for (const BlueprintPtr& blueprint : read) {
        if (!catalogue.blueprints.empty() && catalogue.blueprints.back()->id == blueprint->id) {
            eng::Log::warning(eng::Log::format("[CraftBlueprintLibrary] Duplicate blueprint id %lld in %s; later entry ignored",
                                               static_cast<long long>(blueprint->id), path.c_str()));
            continue;
        }
        catalogue.blueprints.push_back(blueprint);
    }
    for (size_t i = 0; i < catalogue.blueprints.size(); ++i) {
        // Gaps are reported but the entries stay. Ids 0, 1, 3 warn at position 2.
        if (catalogue.blueprints[i]->id != static_cast<int64_t>(i)) {
            eng::Log::warning(eng::Log::format("[CraftBlueprintLibrary] Blueprint ids in %s are not 0..%zu without gaps",
                                               path.c_str(), catalogue.blueprints.size() - 1));
            break;
        }
    }
}

const std::vector<CraftBlueprintLibrary::BlueprintPtr>& CraftBlueprintLibrary::all_blueprints() {
    return _loaded().blueprints;
}

int64_t CraftBlueprintLibrary::blueprint_count() { return static_cast<int64_t>(_loaded().blueprints.size()); }

CraftBlueprintLibrary::BlueprintPtr CraftBlueprintLibrary::get_blueprint(int64_t id) {
    const std::vector<BlueprintPtr>& list = _loaded().blueprints;
    if (list.empty()) return nullptr;
    // With ids 0..n-1 the exact match is the position; a catalogue with gaps still answers a mould's own id.
    auto it = std::lower_bound(list.begin(), list.end(), id, [](const BlueprintPtr& b, int64_t v) { return b->id < v; });
    if (it != list.end() && (*it)->id == id) return *it;
    // With ids 0, 1, 3, asking for 2 finds no match and yields position 2, the blueprint with id
    // 3; asking for -5 yields the first.
    return list[static_cast<size_t>(eng::clampi(id, 0, static_cast<int64_t>(list.size()) - 1))];
}

double CraftBlueprintLibrary::world_to_uv() { return _loaded().world_to_uv; }

double CraftBlueprintLibrary::shape_block_uv_size() {
    // With the default factors this is 0.1 * 0.16 = 0.016.
    const Catalogue& catalogue = _loaded();
    return catalogue.shape_block_world_size * catalogue.world_to_uv;
}

void CraftBlueprintLibrary::reset_cache() {
    // all_blueprints() returns a reference to this same vector, so iterators and element
    // references taken from it do not survive the clear.
    Catalogue& catalogue = _catalogue();
    catalogue.loaded = false;
    catalogue.blueprints.clear();
}

}  // namespace lm
