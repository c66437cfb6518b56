// Affinity points, met characters and the unlocked endings and gallery pictures, kept in the meta save.
// Points only grow and stop at the maximum; marks and unlocks are never taken back.
#include <algorithm>

#include "engine/core/numbers.h"
#include "services/save_service.h"
#include "systems/runtime/pc_meta_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

constexpr const char* AFFINITY = "pc_character_affinity";
constexpr const char* MET = "pc_characters_met";
constexpr const char* ENDINGS = "pc_endings_unlocked";
constexpr const char* CGS = "pc_cg_unlocked";

// Applied to stored points when read as well as to new sums, so a value in the file below 0 or
// above the maximum is brought into range without the file being rewritten.
int64_t clamp_points(int64_t points) { return eng::clampi(points, 0, PcMetaConfig::MAX_AFFINITY_POINTS); }

}  // namespace

int64_t SaveService::pc_affinity_points(const std::string& character_id) {
    const std::string id = RuleFile::trim(character_id);
    if (id.empty()) return 0;
    return clamp_points(_whole(_meta_section(AFFINITY), id, 0));
}

int64_t SaveService::pc_affinity_tier(const std::string& character_id) {
    return PcMetaConfig::affinity_tier(pc_affinity_points(character_id));
}

bool SaveService::pc_character_met(const std::string& character_id) {
    const std::string id = RuleFile::trim(character_id);
    return !id.empty() && _map_flag(MET, id);
}

// True only for the first mark of an id; an empty or already marked id answers false and writes
// nothing. The answer does not tell whether the file was written.
bool SaveService::pc_mark_character_met(const std::string& character_id) {
    const std::string id = RuleFile::trim(character_id);
    if (id.empty() || _map_flag(MET, id)) return false;
    _mark_in_map(MET, id);
    return true;
}

SaveService::AffinityChange SaveService::pc_add_character_affinity(const std::string& character_id, int64_t amount) {
    AffinityChange change;
    const std::string id = RuleFile::trim(character_id);
    if (id.empty() || amount <= 0) return change;
    change.valid = true;
    change.character_id = id;
    change.old_points = pc_affinity_points(id);
    // The amount is capped before it is added, so a huge one cannot overflow the sum. With a
    // maximum of 100, 90 points and an amount of 1000 give 90 + 100 = 190, which is clamped to
    // 100.
    change.new_points = clamp_points(change.old_points + std::min(amount, PcMetaConfig::MAX_AFFINITY_POINTS));
    change.old_tier = PcMetaConfig::affinity_tier(change.old_points);
    change.new_tier = PcMetaConfig::affinity_tier(change.new_points);
    // A gain that crosses several tiers at once still sets this single flag; old_tier and new_tier
    // show how far it went.
    change.tier_up = change.new_tier > change.old_tier;

    // _meta_dict loads the cache before it copies, so the direct assignments to _meta below cannot
    // be overwritten by a later load.
    Json points = _meta_dict(AFFINITY);
    points[id] = change.new_points;
    Json met = _meta_dict(MET);
    // Gaining affinity also marks the character as met, and both maps go to disk in the same
    // write.
    met[id] = true;
    _meta[AFFINITY] = std::move(points);
    _meta[MET] = std::move(met);
    // Written also when the points stood at the maximum already.
    _save_meta();
    return change;
}

// Holds the points as stored, without the clamping that pc_affinity_points does.
Json SaveService::pc_affinity_snapshot() { return _meta_dict(AFFINITY); }
Json SaveService::pc_met_snapshot() { return _meta_dict(MET); }
int64_t SaveService::pc_character_met_count() { return _map_true_count(MET); }

bool SaveService::pc_unlock_ending(const std::string& ending_id) {
    const std::string id = RuleFile::trim(ending_id);
    if (id.empty() || _map_flag(ENDINGS, id)) return false;
    _mark_in_map(ENDINGS, id);
    return true;
}

bool SaveService::pc_ending_unlocked(const std::string& ending_id) {
    const std::string id = RuleFile::trim(ending_id);
    return !id.empty() && _map_flag(ENDINGS, id);
}

int64_t SaveService::pc_unlocked_ending_count() { return _map_true_count(ENDINGS); }

bool SaveService::pc_unlock_cg(const std::string& cg_id) {
    const std::string id = RuleFile::trim(cg_id);
    if (id.empty() || _map_flag(CGS, id)) return false;
    _mark_in_map(CGS, id);
    return true;
}

bool SaveService::pc_cg_unlocked(const std::string& cg_id) {
    const std::string id = RuleFile::trim(cg_id);
    return !id.empty() && _map_flag(CGS, id);
}

int64_t SaveService::pc_unlocked_cg_count() { return _map_true_count(CGS); }

void SaveService::pc_reset_collection_for_tests() {
    // Without the load, the erases would run on an empty cache and the save would replace the
    // whole meta file, settings included, with an empty object.
    _ensure_meta_loaded();
    for (const char* key : {AFFINITY, MET, ENDINGS, CGS}) _meta.erase(key);
    _save_meta();
}

}  // namespace lm
