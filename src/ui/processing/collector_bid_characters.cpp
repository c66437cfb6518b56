/*
 * Picks the collector record for a bid and the words that go with it. collector_character_for and
 * collector_quote_bucket_for run the same tests in the same order, so speaker and line match; a
 * change to one ladder belongs in the other too. collector_description_for joins both results into
 * the finished line, while display_name and affinity_tier_for read single fields of the record.
 * The roster picks take the stone's seed.
 */
#include "ui/processing/collector_bid_characters.h"

#include <algorithm>

#include "data/character_db.h"
#include "data/stone_data.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/rich_text_label.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/pc_meta_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

namespace {

constexpr int64_t PREMIUM_APPRAISAL_MIN = 800;
constexpr int64_t LOW_APPRAISAL_MAX = 200;

// Answers "" for a record that is no object, a missing key or a value of another type, so the
// empty record given without a stone passes through without an exception.
std::string text_member(const eng::Json& record, const char* key) {
    if (!record.is_object()) return "";
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

}  // namespace

eng::Json CollectorBidCharacters::collector_character_for(const StoneData* stone, double multiplier) {
    if (!stone) return eng::Json::object();
    const std::string_view faction = CharacterDb::FACTION_COLLECTOR;
    // Tested before the lucky sentinel: a multiplier that reaches both would otherwise stop at the
    // lucky buyer. Both sentinels also come before the low-value test, so they win even for a
    // cheap stone.
    if (multiplier >= GameService::COLLECTOR_CHOSEN_ONE_SENTINEL_MULTIPLIER) {
        return CharacterDb::pick_by_role(faction, "chosen_one_buyer", stone->seed);
    }
    if (multiplier >= GameService::COLLECTOR_LUCKY_BUYER_SENTINEL_MULTIPLIER) {
        return CharacterDb::pick_by_role(faction, "lucky_buyer", stone->seed);
    }
    if (EconomyConfig::is_low_value_stone(stone)) return CharacterDb::pick_by_role(faction, "stone_lover", stone->seed);
    // Zero, negative and NaN multipliers count as 1.0, while 0.8 is passed on as it is.
    return CharacterDb::pick_collector(multiplier > 0.0 ? multiplier : 1.0, stone->seed);
}

std::string CollectorBidCharacters::collector_quote_bucket_for(const StoneData* stone, double multiplier) {
    if (!stone) return "first_offer";
    if (multiplier >= GameService::COLLECTOR_CHOSEN_ONE_SENTINEL_MULTIPLIER) return "chosen_one";
    if (multiplier >= GameService::COLLECTOR_LUCKY_BUYER_SENTINEL_MULTIPLIER) return "lucky_buyer";
    if (EconomyConfig::is_low_value_stone(stone)) return "stone_lover";
    // Both limits are inclusive: 800 is "premium", 200 is "low", and 201 to 799 fall through to
    // "first_offer".
    const int64_t appraisal = stone->raw_appraisal_point_value();
    if (appraisal >= PREMIUM_APPRAISAL_MIN) return "premium";
    if (appraisal <= LOW_APPRAISAL_MAX) return "low";
    return "first_offer";
}

std::string CollectorBidCharacters::display_name(const eng::Json& character) {
    const std::string name = text_member(character, "name");
    // An empty name is treated like a missing one.
    return name.empty() ? FALLBACK_NAME : name;
}

int64_t CollectorBidCharacters::affinity_tier_for(const eng::Json& character, bool meta_visible, SaveService* saves) {
    const std::string id = RuleFile::trim(text_member(character, "id"));
    if (id.empty() || !meta_visible || !saves) return 0;
    const auto& core = PcMetaConfig::CORE_CHARACTER_IDS;
    // Checked before the save is read, so other characters stay at tier 0 whatever is saved for
    // them.
    if (std::find(core.begin(), core.end(), id) == core.end()) return 0;
    return saves->pc_affinity_tier(id);
}

std::string CollectorBidCharacters::collector_description_for(const StoneData* stone, int64_t bid_price,
                                                              double multiplier) {
    const eng::Json character = collector_character_for(stone, multiplier);
    // The name goes into markup: escaped, so brackets in it show as written.
    const std::string stone_name = stone ? stone->display_name : FALLBACK_STONE_NAME;
    const eng::Json replacements = {{"stone_name", eng::RichTextLabel::escape(stone_name)}};
    // Without a stone this still runs, with an empty record, the "first_offer" bucket and seed 0.
    const std::string line = CharacterDb::pick_catchphrase(character, collector_quote_bucket_for(stone, multiplier),
                                                           bid_price, stone ? stone->seed : 0, replacements);
    if (!line.empty()) return line;
    // Plain text without markup: a bid of 350 reads "350 收了。".
    return eng::Log::format("%lld 收了。", eng::lld(bid_price));
}

}  // namespace lm
