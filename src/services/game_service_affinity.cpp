// Affinity and collection hooks: completed trades with the eight core characters raise their affinity,
// unlock their pictures and endings and raise what they pay; a run's end unlocks its ending. All of it is
// behind the build profile's "pc_meta_system" switch; with it off no hook changes anything.
#include <algorithm>

#include "data/character_db.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "services/build_profile_switches.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/pc_meta_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

namespace {

// The records live in the meta save, which only the whole save service reaches.
SaveService* save_service() { return eng::find_service<SaveService>(); }

// This picture and the two below belong to no single character: any trade that adds points unlocks
// the first, reaching the top tier the second, and a won run the third.
constexpr const char* STORY_FIRST_TRADE = "cg_story_first_trade";
constexpr const char* STORY_PRIVATE_COLLECTION = "cg_story_private_collection";
constexpr const char* STORY_MARKET_NIGHT = "cg_story_market_night";
// Tiers are indexes into the threshold table and count from 0, so a table of five thresholds would
// make the top tier 4. The cast comes before the subtraction to keep the arithmetic signed.
constexpr int64_t TOP_TIER = static_cast<int64_t>(PcMetaConfig::TIER_THRESHOLDS.size()) - 1;

}  // namespace

// A missing profile service counts as the switch being off, so the hooks stay idle until it is
// registered.
bool GameService::_is_pc_meta_system_enabled() const {
    const BuildProfileSwitches* profile = eng::find_service<BuildProfileSwitches>();
    return profile && profile->is_public_surface_enabled(BuildProfileSwitches::PC_META_SYSTEM);
}

// The id is trimmed before the comparison, so padding around it does not matter, but the rest must
// match exactly.
bool GameService::_is_pc_core_character(const std::string& character_id) {
    const std::string id = RuleFile::trim(character_id);
    return std::find(PcMetaConfig::CORE_CHARACTER_IDS.begin(), PcMetaConfig::CORE_CHARACTER_IDS.end(), id) !=
           PcMetaConfig::CORE_CHARACTER_IDS.end();
}

// Called while a bid is being priced, so a character counts as met, and picture 0 unlocks, even if
// the player then declines.
void GameService::_mark_pc_character_seen(const std::string& character_id) {
    if (!_is_pc_meta_system_enabled() || !_is_pc_core_character(character_id)) return;
    SaveService* saves = save_service();
    if (!saves) return;
    saves->pc_mark_character_met(character_id);
    saves->pc_unlock_cg(PcMetaConfig::character_cg_id(RuleFile::trim(character_id), 0));
}

// The result is a fraction to add to 1, not a factor; 0.0 stands for no bonus in every refused
// case.
double GameService::_pc_trade_bonus_for_character(const std::string& character_id) const {
    if (!_is_pc_meta_system_enabled() || !_is_pc_core_character(character_id)) return 0.0;
    SaveService* saves = save_service();
    return saves ? PcMetaConfig::trade_bonus_for_points(saves->pc_affinity_points(character_id)) : 0.0;
}

int64_t GameService::_pc_collector_bid_with_trade_bonus(const StoneData* stone, double multiplier, int64_t base_price) {
    if (!stone || base_price <= 0) return base_price;
    const std::string character = _collector_character_id_for(stone, multiplier);
    // Comes before the bonus is looked up, so a character who does not pay extra yet is still
    // marked as met.
    _mark_pc_character_seen(character);
    const double bonus = _pc_trade_bonus_for_character(character);
    if (bonus <= 0.0) return base_price;
    // With a base price of 1000 and a bonus of 0.05 the bid becomes 1050. The floor of 1 keeps a
    // priced bid above 0, which elsewhere means that no bid is pending.
    return std::max<int64_t>(1, eng::round_half_away(static_cast<double>(base_price) * (1.0 + bonus)));
}

// Returns the text that the sale's toast appends; an empty string means that the trade changed
// nothing.
std::string GameService::_record_pc_character_trade(const std::string& character_id) {
    if (!_is_pc_meta_system_enabled() || !_is_pc_core_character(character_id)) return "";
    SaveService* saves = save_service();
    if (!saves) return "";
    const SaveService::AffinityChange change =
        saves->pc_add_character_affinity(character_id, PcMetaConfig::AFFINITY_POINTS_PER_DEAL);
    // A change that adds no points ends here, with no unlocks and no text.
    if (!change.valid || change.new_points <= change.old_points) return "";
    _unlock_pc_character_tier_art(change.character_id, change.new_tier);
    saves->pc_unlock_cg(STORY_FIRST_TRADE);
    const std::string name = _pc_character_name(change.character_id);
    if (change.tier_up) {
        // Tested only inside a tier change, so the ending is unlocked on the step into the top
        // tier and not again by each later trade.
        if (change.new_tier >= TOP_TIER) {
            saves->pc_unlock_ending(PcMetaConfig::character_ending_id(change.character_id));
            saves->pc_unlock_cg(STORY_PRIVATE_COLLECTION);
        }
        return eng::Log::format("%s 好感升至 %s", name.c_str(), PcMetaConfig::affinity_tier_name(change.new_tier).c_str());
    }
    // Shows the difference really recorded, which need not equal the points asked for.
    return eng::Log::format("%s 好感 +%lld", name.c_str(), static_cast<long long>(change.new_points - change.old_points));
}

void GameService::_unlock_pc_character_tier_art(const std::string& character_id, int64_t tier) {
    if (!_is_pc_meta_system_enabled() || !_is_pc_core_character(character_id)) return;
    SaveService* saves = save_service();
    if (!saves) return;
    const std::string id = RuleFile::trim(character_id);
    saves->pc_unlock_cg(PcMetaConfig::character_cg_id(id, 0));
    // The checks are cumulative: tier 2 asks for picture 0 as well, so points that jump past a
    // tier leave no earlier picture locked.
    if (tier >= 2) saves->pc_unlock_cg(PcMetaConfig::character_cg_id(id, 2));
    if (tier >= TOP_TIER) saves->pc_unlock_cg(PcMetaConfig::character_cg_id(id, TOP_TIER));
}

// Falls back to a general word for a regular customer when the character is not found or has no
// name, so the toast never starts blank.
std::string GameService::_pc_character_name(const std::string& character_id) {
    const eng::Json character = CharacterDb::character_by_id(RuleFile::trim(character_id));
    const std::string name = character.is_object() ? RuleFile::value_text(character, "name") : std::string();
    return name.empty() ? "熟客" : name;
}

void GameService::_unlock_pc_run_result(bool win) {
    if (!_is_pc_meta_system_enabled()) return;
    SaveService* saves = save_service();
    if (!saves) return;
    // Reads the final score from the run state, so the score must be set before this call. Lost
    // runs unlock an ending too; the pictures below are for wins only.
    saves->pc_unlock_ending(PcMetaConfig::run_ending_id(win, state.final_score));
    if (!win) return;
    saves->pc_unlock_cg(PcMetaConfig::milestone_cg_id_for_run(true, state.final_score));
    saves->pc_unlock_cg(STORY_MARKET_NIGHT);
}

}  // namespace lm
