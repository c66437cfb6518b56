// The daily shop offer: a seeded draw without repeats from the configured items the player can still
// take on the field; a permanent field lists its three upgrade items first.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/numbers.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"
#include "systems/runtime/stone_generator.h"

namespace lm {

namespace {

// Owned entries as (item id, level); JSON entries that are not objects are passed over, and a
// missing or mistyped id or level reads as "" or 0.
std::vector<RogueItemState> owned_from_json(const eng::Json& owned_items) {
    // An input that is not an array, such as a null value from an old or empty save, gives an
    // empty list, so the shop treats the player as owning nothing.
    std::vector<RogueItemState> out;
    if (!owned_items.is_array()) return out;
    for (const auto& entry : owned_items) {
        if (!entry.is_object()) continue;
        RogueItemState state;
        state.item_id = eng::JsonReader::read_string(entry, "item_id", "");
        // The zero is set before the lookup because an entry may have no level at all.
        state.level = 0;
        auto it = entry.find("level");
        if (it != entry.end()) eng::JsonReader::to_int(*it, state.level);
        out.push_back(std::move(state));
    }
    return out;
}

// Returns -1 when the field is not an object, is empty or has no id. The shop draw reads a
// negative position as "unknown" and then skips the minimum field test instead of emptying the
// pool.
int64_t field_position(const eng::Json& field) {
    if (!field.is_object() || field.empty()) return -1;
    const std::string id = RuleFile::value_text(field, "id");
    if (id.empty()) return -1;
    return FieldConfig::field_index_by_id(FieldConfig::fields(), id);
}

}  // namespace

std::vector<RogueItemDef> StoneGenerator::generate_shop_items(int64_t day, int64_t run_seed, const eng::Json& field,
                                                              const std::vector<RogueItemState>& owned_items) {
    // The stream depends on the day and the run seed alone, so asking again with the same field
    // and owned items gives the same offer. The sum wraps, so a run seed near the top of its range
    // is fine.
    eng::RandomStream rng(eng::seed_mix(day, 6173, eng::wrap_add(run_seed, 93)));
    const int64_t position = field_position(field);
    std::vector<RogueItemDef> pool;
    for (RogueItemDef& def : rogue_item_defs()) {
        // An item leaves the pool once its owned level reaches the maximum. An item not owned
        // counts as level 0.
        if (_owned_item_level(def.item_id, owned_items) >= ItemConfig::item_max_level(def.item_id)) continue;
        // With a position of 2, an item whose minimum index is 3 stays out and one with 2 stays
        // in.
        if (position >= 0 && ItemConfig::item_min_field_index(def.item_id) > position) continue;
        pool.push_back(std::move(def));
    }
    const int64_t daily_count = FieldConfig::daily_shop_item_count(field);
    std::vector<RogueItemDef> offer;
    // A count of zero or less gives an empty draw, and a pool smaller than the count is offered
    // whole.
    while (static_cast<int64_t>(offer.size()) < daily_count && !pool.empty()) {
        const int64_t index = rng.next_int(0, static_cast<int64_t>(pool.size()) - 1);
        offer.push_back(std::move(pool[static_cast<size_t>(index)]));
        // Erasing keeps the order of the rest. Swapping in the last entry would be faster but
        // would change the offers that existing seeds give.
        pool.erase(pool.begin() + index);
    }
    if (!PermanentModeConfig::is_permanent_field(field)) return offer;

    std::vector<RogueItemDef> result = _generate_permanent_infinite_shop_items(day, owned_items);
    // The three upgrade items take three of the daily places: a count of 5 keeps 2 drawn items,
    // and a count of 2 keeps none.
    const size_t keep = static_cast<size_t>(std::max<int64_t>(0, daily_count - 3));
    if (offer.size() > keep) offer.resize(keep);
    for (RogueItemDef& def : offer) result.push_back(std::move(def));
    return result;
}

std::vector<RogueItemDef> StoneGenerator::generate_shop_items(int64_t day, int64_t run_seed, const eng::Json& field,
                                                              const eng::Json& owned_items) {
    return generate_shop_items(day, run_seed, field, owned_from_json(owned_items));
}

std::vector<RogueItemDef> StoneGenerator::rogue_item_defs() { return ItemConfig::rogue_item_defs(); }

// The first entry with the id decides if the list holds duplicates; an id not in the list gives 0.
int64_t StoneGenerator::_owned_item_level(const std::string& item_id, const std::vector<RogueItemState>& owned_items) {
    for (const RogueItemState& state : owned_items) {
        if (state.item_id == item_id) return state.level;
    }
    return 0;
}

int64_t StoneGenerator::_owned_item_level(const std::string& item_id, const eng::Json& owned_items) {
    return _owned_item_level(item_id, owned_from_json(owned_items));
}

std::vector<RogueItemDef> StoneGenerator::_generate_permanent_infinite_shop_items(
    int64_t day, const std::vector<RogueItemState>& owned_items) {
    // The price follows the owned level and the day's rent band, with no random part.
    const int64_t band = PermanentModeConfig::rent_band_for_day(day);
    std::vector<RogueItemDef> out;
    for (const std::string& id : PermanentModeConfig::INFINITE_ITEM_IDS) {
        out.push_back(RogueItemDef::create(id, PermanentModeConfig::infinite_item_display_name(id),
                                           PERMANENT_ITEM_DESCRIPTION,
                                           PermanentModeConfig::infinite_item_price(_owned_item_level(id, owned_items), band)));
    }
    return out;
}

}  // namespace lm
