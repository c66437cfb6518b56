/*
 * Answers questions about shop items by reading one shared rule file and falling back to built-in
 * values where the file gives none. Item questions go through _item_list() and _item(), effect
 * questions through _effects(). Most per-level effects are described by a LevelTable and worked
 * out in _level_value(), which also turns the entry into a plain value, a bonus multiplier or a
 * discount multiplier. Parsed values are not kept here, so each call asks the rule file again.
 */
#include "systems/runtime/item_config.h"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

namespace {

// The single RuleFile is built on the first call, and both _root() and reset_cache() reach it
// through here, so a reset acts on the same object the readers use.
RuleFile& rule_file() {
    static RuleFile file(ItemConfig::CONFIG_PATH, "ItemConfig");
    return file;
}

// Upper bound for a base_price read from the file; prices grown by level are not held to it.
constexpr int64_t MAX_PRICE = 100000000;

// The max_level key is written only when positive. A record without it makes item_max_level() use
// the root setting instead.
Json item_record(const char* id, const char* name, const char* description, int64_t base_price,
                 int64_t max_level = 0) {
    Json r = Json::object();
    r["id"] = id;
    r["display_name"] = name;
    r["description"] = description;
    r["base_price"] = base_price;
    if (max_level > 0) r["max_level"] = max_level;
    return r;
}

}  // namespace

// Stands in for the whole configured list and is never merged with it: one object in the file's
// list is enough to set all eight records aside.
const Json ItemConfig::DEFAULT_ITEMS = Json::array({
    item_record("loupe", "鉴石灯", "主动打灯查看原石结构，等级越高查料内容越精确", 360),
    item_record("resin", "魔法胶水", "每天一次，修补当前整块原石裂缝", 460, 1),
    item_record("master_craft", "老师傅", "提高首饰工费倍率", 420),
    item_record("old_customer", "老客户", "每天额外来客，回头客出价更友善", 320),
    item_record("supplier_contract", "渠道商", "提升原石供应商等级，进货池更容易出好料", 520, 10),
    item_record("collector_card", "藏家名片", "提高藏家来访率和出价上限", 440),
    item_record("bargain", "砍价术", "买入原石长期打折", 340),
    item_record("rent_coupon", "租金券", "今日租金减免", 500),
});

// clang-format off
const ItemConfig::LevelTable ItemConfig::_LOUPE_RANGE_ERROR = {
    "loupe", "range_error_by_level", {0.45, 0.25, 0.12}, 0.0, 10.0, Answer::ENTRY, 1.0, false};
// Values run in LevelTable order: item, key, defaults, lower and upper bound, answer form, answer
// at level zero, whole numbers only. The upper bound keeps a configured discount from reaching 1.
const ItemConfig::LevelTable ItemConfig::_BARGAIN_DISCOUNT = {
    "bargain", "discount_by_level", {0.12, 0.2, 0.27, 0.33, 0.37, 0.4, 0.43, 0.45}, 0.0, 0.95, Answer::ENTRY, 0.0, false};
const ItemConfig::LevelTable ItemConfig::_RENT_COUPON_DISCOUNT = {
    "rent_coupon", "discount_by_level", {0.1, 0.18, 0.25, 0.31, 0.36, 0.4, 0.43, 0.45}, 0.0, 0.95, Answer::ENTRY, 0.0, false};
// Entries hold only the part above 1, so level 1 answers 1.18 by default, and level zero answers
// the neutral 1.0.
const ItemConfig::LevelTable ItemConfig::_MASTER_CRAFT_BONUS = {
    "master_craft", "workmanship_bonus_by_level", {0.18, 0.28, 0.36, 0.43, 0.49, 0.54, 0.58, 0.6}, 0.0, 100.0,
    Answer::ONE_PLUS, 1.0, false};
// The only table marked whole, because its answer is cast to an integer count.
const ItemConfig::LevelTable ItemConfig::_OLD_CUSTOMER_EXTRA_VISITS = {
    "old_customer", "extra_visits_by_level", {2, 3, 5}, 0.0, 100.0, Answer::ENTRY, 0.0, true};
const ItemConfig::LevelTable ItemConfig::_OLD_CUSTOMER_OFFER_MAX_BONUS = {
    "old_customer", "offer_max_bonus_by_level", {0.06, 0.11, 0.15, 0.18, 0.21, 0.23, 0.25, 0.27}, 0.0, 100.0,
    Answer::ENTRY, 0.0, false};
// The leading zeros are deliberate table positions: by default the chance stays 0 through level 5
// and starts at 0.12 on level 6.
const ItemConfig::LevelTable ItemConfig::_OLD_CUSTOMER_LUCKY_CHANCE = {
    "old_customer", "lucky_chance_by_level", {0, 0, 0, 0, 0, 0.12, 0.2, 0.3}, 0.0, 1.0, Answer::ENTRY, 0.0, false};
// Defaults answer from 1.3 at level 1 up to 3.4 at level 10.
const ItemConfig::LevelTable ItemConfig::_SUPPLIER_HIGH_TIER = {
    "supplier_contract", "high_tier_weight_multiplier_by_level", {0.3, 0.55, 0.8, 1.05, 1.3, 1.55, 1.8, 2.0, 2.2, 2.4},
    0.0, 100.0, Answer::ONE_PLUS, 1.0, false};
// The bounds here apply to the finished multiplier, not to the discount. The default 0.9 at level
// 10 answers 0.1, while a configured discount of 1 would still answer 0.05, so the weight
// multiplier never falls to zero.
const ItemConfig::LevelTable ItemConfig::_SUPPLIER_LOW_TIER = {
    "supplier_contract", "low_tier_weight_discount_by_level", {0.15, 0.25, 0.32, 0.4, 0.5, 0.6, 0.7, 0.8, 0.86, 0.9},
    0.05, 1.0, Answer::ONE_MINUS, 1.0, false};
const ItemConfig::LevelTable ItemConfig::_SUPPLIER_SEED_WATER = {
    "supplier_contract", "seed_water_presence_bonus_by_level", {0.04, 0.08, 0.12, 0.16, 0.2, 0.24, 0.27, 0.3, 0.33, 0.35},
    0.0, 1.0, Answer::ENTRY, 0.0, false};
const ItemConfig::LevelTable ItemConfig::_SUPPLIER_COLOR_BAND = {
    "supplier_contract", "color_band_presence_bonus_by_level", {0.04, 0.07, 0.11, 0.14, 0.17, 0.2, 0.23, 0.25, 0.28, 0.3},
    0.0, 1.0, Answer::ENTRY, 0.0, false};
const ItemConfig::LevelTable ItemConfig::_SUPPLIER_CRACK = {
    "supplier_contract", "crack_presence_discount_by_level", {0.04, 0.08, 0.12, 0.16, 0.2, 0.24, 0.27, 0.3, 0.33, 0.35},
    0.0, 1.0, Answer::ENTRY, 0.0, false};
// Zero by default through level 5; the discount begins with 0.15 at level 6.
const ItemConfig::LevelTable ItemConfig::_SUPPLIER_FEATURED = {
    "supplier_contract", "featured_channel_discount_by_level", {0, 0, 0, 0, 0, 0.15, 0.22, 0.3, 0.34, 0.38},
    0.0, 1.0, Answer::ENTRY, 0.0, false};
const ItemConfig::LevelTable ItemConfig::_COLLECTOR_CHANCE = {
    "collector_card", "chance_bonus_by_level", {0.12, 0.24, 0.36}, 0.0, 1.0, Answer::ENTRY, 0.0, false};
const ItemConfig::LevelTable ItemConfig::_COLLECTOR_BID_MIN = {
    "collector_card", "bid_min_bonus_by_level", {0.1, 0.2, 0.32}, 0.0, 100.0, Answer::ENTRY, 0.0, false};
const ItemConfig::LevelTable ItemConfig::_COLLECTOR_BID_MAX = {
    "collector_card", "bid_max_bonus_by_level", {0.08, 0.16, 0.25}, 0.0, 100.0, Answer::ENTRY, 0.0, false};
// Answered as the bare entry, with no 1 added: level 6 gives 0.2 and an unowned card gives 0. This
// differs from the supplier tier multipliers, whose neutral answer is 1.
const ItemConfig::LevelTable ItemConfig::_COLLECTOR_YIELD = {
    "collector_card", "yield_multiplier_by_level", {0, 0, 0, 0, 0, 0.2, 0.4, 0.65}, 0.0, 100.0, Answer::ENTRY, 0.0, false};
// clang-format on

void ItemConfig::reset_cache() { rule_file().reset(); }

const Json& ItemConfig::_root() { return rule_file().root(); }

// One object is enough to accept the configured list, which is then returned whole, stray entries
// included. A missing key, a value that is not an array, or an array without objects leads to the
// defaults. The result is a reference, so do not hold it across reset_cache().
const Json& ItemConfig::_item_list() {
    auto it = _root().find("items");
    if (it != _root().end() && it->is_array()) {
        for (const Json& entry : *it) {
            if (entry.is_object()) return *it;
        }
    }
    return DEFAULT_ITEMS;
}

// The first record with a matching id wins. An unknown id gives an empty object, so the readers
// that follow fall back to their default values.
const Json& ItemConfig::_item(const std::string& item_id) {
    for (const Json& entry : _item_list()) {
        if (entry.is_object() && RuleFile::value_text(entry, "id") == item_id) return entry;
    }
    return JsonReader::empty_object();
}

const Json& ItemConfig::_effects(const std::string& item_id) {
    return JsonReader::section(JsonReader::section(_root(), "effects"), item_id);
}

// Keeps list order and does not drop repeated ids. A missing base_price becomes 0, and the price
// is held to 0..MAX_PRICE.
std::vector<RogueItemDef> ItemConfig::rogue_item_defs() {
    std::vector<RogueItemDef> out;
    for (const Json& entry : _item_list()) {
        if (!entry.is_object()) continue;
        out.push_back(RogueItemDef::create(RuleFile::value_text(entry, "id"), RuleFile::value_text(entry, "display_name"),
                                           RuleFile::value_text(entry, "description"),
                                           JsonReader::read_int(entry, "base_price", 0, 0, MAX_PRICE)));
    }
    return out;
}

int64_t ItemConfig::item_max_level(const std::string& item_id) {
    // Checked before the file is read, so a max_level in the record has no effect on these items.
    if (PermanentModeConfig::is_infinite_item_id(item_id)) return PERMANENT_ITEM_MAX_LEVEL;
    // The cap comes from the item's own record, then the root max_level, then 3. With the built-in
    // records and no root setting, resin stops at 1, supplier_contract at 10 and the others at 3,
    // apart from items caught by the check above.
    return JsonReader::read_int(_item(item_id), "max_level", max_level(), 1, 100);
}

int64_t ItemConfig::item_min_field_index(const std::string& item_id) {
    // Unknown items and records without the key answer 0, the lowest index.
    return JsonReader::read_int(_item(item_id), "min_field_index", 0, 0, 100);
}

int64_t ItemConfig::max_level() { return JsonReader::read_int(_root(), "max_level", 3, 1, 100); }
bool ItemConfig::use_level_price() { return JsonReader::read_bool(_root(), "use_level_price", false); }
double ItemConfig::price_growth_per_level() {
    return JsonReader::read_real(_root(), "price_growth_per_level", 0.45, 0.0, 100.0);
}
int64_t ItemConfig::high_tier_threshold() { return JsonReader::read_int(_root(), "high_tier_threshold", 5, 1, 100); }
double ItemConfig::high_tier_growth_per_level() {
    return JsonReader::read_real(_root(), "high_tier_growth_per_level", 0.65, 0.0, 100.0);
}

// Compound growth in two stretches: one rate up to the threshold, a second beyond it. With default
// settings and a base price of 360, level 3 costs 360 * 1.45^2 = 756.9, rounded to 757, and level
// 7 costs 360 * 1.45^4 * 1.65^2, rounded to 4333. Levels below 1 are priced as level 1.
int64_t ItemConfig::price_for_level(int64_t base_price, int64_t level) {
    const double g = price_growth_per_level();
    const int64_t t = high_tier_threshold();
    const double h = high_tier_growth_per_level();
    const int64_t l = std::max<int64_t>(1, level);
    double factor = 0.0;
    // A high-tier growth of 0 means the ordinary rate carries on past the threshold; without this
    // test the price would stop rising there. At the threshold itself both formulas give the same
    // factor, so there is no jump.
    if (l <= t || h <= 0.0) {
        factor = std::pow(1.0 + g, static_cast<double>(l - 1));
    } else {
        factor = std::pow(1.0 + g, static_cast<double>(t - 1)) * std::pow(1.0 + h, static_cast<double>(l - t));
    }
    return std::max<int64_t>(0, eng::round_half_away(static_cast<double>(base_price) * factor));
}

int64_t ItemConfig::purchase_price(const RogueItemDef* item_def, const RogueItemState* owned_state) {
    if (!item_def) return 0;
    // Must come before the level-price test, so that these items keep a flat price however high
    // their level goes.
    if (PermanentModeConfig::is_infinite_item_id(item_def->item_id)) return std::max<int64_t>(0, item_def->base_price);
    if (!use_level_price()) return item_def->base_price;
    // Buying an owned item again costs the level it holds, not the level it reaches.
    return price_for_level(item_def->base_price, owned_state ? owned_state->level : 1);
}

// Half the base price by default, so 460 refunds 230. The level held plays no part, and a
// configured multiplier above 1 refunds more than the base price.
int64_t ItemConfig::duplicate_refund_amount(int64_t base_price) {
    const double mult = JsonReader::read_real(_root(), "duplicate_refund_multiplier", 0.5, 0.0, 100.0);
    return std::max<int64_t>(0, eng::round_half_away(static_cast<double>(base_price) * mult));
}

// Picks the entry for a level from the file, or from the table's defaults, then bounds it and
// shapes it as the table asks. Level zero or below returns at once, untouched by file values or
// bounds.
double ItemConfig::_level_value(const LevelTable& table, int64_t level) {
    if (level <= 0) return table.at_level_zero;
    std::vector<double> entries;
    const Json& effects = _effects(table.item);
    auto it = effects.find(table.key);
    if (it != effects.end() && it->is_array()) {
        for (const Json& v : *it) {
            if (table.whole) {
                int64_t n = 0;
                // An entry that does not convert is dropped and those after it move down one
                // level: if the second of three is refused, level 2 reads the third.
                if (JsonReader::to_int(v, n)) entries.push_back(static_cast<double>(n));
            } else {
                double d = 0.0;
                if (JsonReader::to_real(v, d)) entries.push_back(d);
            }
        }
    }
    // Defaults are used only when no configured entry survives; a short configured list is not
    // topped up from them.
    const std::vector<double>& list = entries.empty() ? table.defaults : entries;
    // Entry 0 belongs to level 1, and levels past the end repeat the last entry, so level 7 of a
    // three-entry list reads the third. The defaults must never be empty, since this index needs
    // at least one element.
    const size_t index = static_cast<size_t>(eng::clampi(level - 1, 0, static_cast<int64_t>(list.size()) - 1));
    const double entry = list[index];
    switch (table.answer) {
        case Answer::ONE_PLUS:
            // The bonus is bounded before 1 is added, so the bounds describe the bonus alone.
            return 1.0 + eng::clampf(entry, table.lo, table.hi);
        case Answer::ONE_MINUS:
            // Bounded after the subtraction, so here the bounds describe the result.
            return eng::clampf(1.0 - entry, table.lo, table.hi);
        case Answer::ENTRY:
            break;
    }
    return eng::clampf(entry, table.lo, table.hi);
}

double ItemConfig::_single_real(const char* item, const char* key, double fallback, double lo, double hi) {
    return JsonReader::read_real(_effects(item), key, fallback, lo, hi);
}

int64_t ItemConfig::_single_int(const char* item, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
    return JsonReader::read_int(_effects(item), key, fallback, lo, hi);
}

double ItemConfig::loupe_range_error(int64_t level) { return _level_value(_LOUPE_RANGE_ERROR, level); }
double ItemConfig::bargain_discount(int64_t level) { return _level_value(_BARGAIN_DISCOUNT, level); }
double ItemConfig::rent_coupon_discount(int64_t level) { return _level_value(_RENT_COUPON_DISCOUNT, level); }
double ItemConfig::master_craft_multiplier(int64_t level) { return _level_value(_MASTER_CRAFT_BONUS, level); }
int64_t ItemConfig::old_customer_extra_visits(int64_t level) {
    // The cast loses nothing, as the table accepts only integers and its defaults and bounds are
    // whole.
    return static_cast<int64_t>(_level_value(_OLD_CUSTOMER_EXTRA_VISITS, level));
}
double ItemConfig::old_customer_offer_max_bonus(int64_t level) {
    return _level_value(_OLD_CUSTOMER_OFFER_MAX_BONUS, level);
}
double ItemConfig::old_customer_lucky_chance(int64_t level) { return _level_value(_OLD_CUSTOMER_LUCKY_CHANCE, level); }
double ItemConfig::old_customer_lucky_offer_multiplier() {
    // The lower bound of 1 keeps a configured multiplier from reducing an offer.
    return _single_real("old_customer", "lucky_offer_multiplier", 2.0, 1.0, 100.0);
}
// Takes no level and answers the same whether or not resin is owned; resin_daily_uses() is where
// an unowned item yields 0.
double ItemConfig::resin_recovery() { return _single_real("resin", "crack_penalty_recovery", 1.0, 0.0, 1.0); }
int64_t ItemConfig::resin_daily_uses(int64_t level) {
    // Only owning the item matters: every level from 1 up gets the same configured count, 1 by
    // default.
    return level <= 0 ? 0 : _single_int("resin", "daily_uses", 1, 0, 100);
}
double ItemConfig::supplier_high_tier_multiplier(int64_t level) { return _level_value(_SUPPLIER_HIGH_TIER, level); }
// Falls as the level rises, by default from 0.85 at level 1 to 0.1 at level 10.
double ItemConfig::supplier_low_tier_multiplier(int64_t level) { return _level_value(_SUPPLIER_LOW_TIER, level); }
double ItemConfig::supplier_seed_water_bonus(int64_t level) { return _level_value(_SUPPLIER_SEED_WATER, level); }
double ItemConfig::supplier_color_band_bonus(int64_t level) { return _level_value(_SUPPLIER_COLOR_BAND, level); }
double ItemConfig::supplier_crack_discount(int64_t level) { return _level_value(_SUPPLIER_CRACK, level); }
double ItemConfig::supplier_featured_channel_discount(int64_t level) {
    return _level_value(_SUPPLIER_FEATURED, level);
}
double ItemConfig::collector_chance_bonus(int64_t level) { return _level_value(_COLLECTOR_CHANCE, level); }
int64_t ItemConfig::collector_daily_free_calls(int64_t level) {
    // As with resin, the count does not grow with level; a card at level 1 and one at level 3 get
    // the same number.
    return level <= 0 ? 0 : _single_int("collector_card", "daily_free_calls", 1, 0, 100);
}
double ItemConfig::collector_bid_min_bonus(int64_t level) { return _level_value(_COLLECTOR_BID_MIN, level); }
double ItemConfig::collector_bid_max_bonus(int64_t level) { return _level_value(_COLLECTOR_BID_MAX, level); }
double ItemConfig::collector_yield_multiplier(int64_t level) { return _level_value(_COLLECTOR_YIELD, level); }

}  // namespace lm
