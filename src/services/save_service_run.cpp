// The run saves: writing the run snapshot, judging whether a file holds a usable run of a mode, rebuilding
// the run state from it, and deleting. Every query reads the file anew.
#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

namespace {

// Turns a RunState into a JSON snapshot and back, with one file for normal runs and one for the
// endless mode. Saving either writes at once or queues a job whose stone lists become JSON on the
// writer's thread, from copies made beforehand. Reading waits for outstanding writes, checks the
// numeric ranges, checks that the data fits the wanted mode, and then rebuilds the state. Writing
// and deleting cancel queued work for their path first, so that an older snapshot cannot reappear.
// The keys written by _run_snapshot and those read by _state_from_dict and load_run_snapshot must
// stay in step.
Json int_list(const std::vector<int64_t>& values) {
    Json out = Json::array();
    for (int64_t v : values) out.push_back(v);
    return out;
}

Json count_map(const RunState::CountMap& counts) {
    Json out = Json::object();
    for (const auto& [key, value] : counts) out[key] = value;
    return out;
}

// Null pieces are left out, so the saved list can be shorter than the one in the state.
Json jewelry_list(const RunState::JewelryList& pieces) {
    Json out = Json::array();
    for (const auto& piece : pieces)
        if (piece) out.push_back(piece->to_dict());
    return out;
}

// Integer list rule: number entries only, as whole numbers; anything but a list is empty.
std::vector<int64_t> int_list_from(const Json& data, const char* key) {
    std::vector<int64_t> out;
    auto list = data.find(key);
    if (list == data.end() || !list->is_array()) return out;
    for (const Json& entry : *list) {
        int64_t value = 0;
        // An entry that does not convert is dropped rather than stored as 0, so the entries after
        // it move up.
        if (JsonReader::to_int(entry, value)) out.push_back(value);
    }
    return out;
}

// Map rule: a saved object's entries as counts; anything but an object is empty.
RunState::CountMap count_map_from(const Json& data, const char* key) {
    RunState::CountMap out;
    auto it = data.find(key);
    if (it == data.end() || !it->is_object()) return out;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        // A value that is no number becomes 0, but its key stays in the map.
        out[entry.key()] = SaveService::_whole_value(entry.value(), 0);
    }
    return out;
}

// Appends to the list it is given and skips entries that are not objects; a missing key leaves the
// list as it was.
void jewelry_from(const Json& data, const char* key, RunState::JewelryList& out) {
    auto it = data.find(key);
    if (it == data.end() || !it->is_array()) return;
    for (const Json& entry : *it)
        if (entry.is_object()) out.push_back(std::make_shared<JewelryData>(JewelryData::from_dict(entry)));
}

// The result points into the given vector, so that vector must outlive it. Callers therefore keep
// the definitions in a local while they use the pointer. An unknown id gives null.
const RogueItemDef* lookup_item_def(const std::vector<RogueItemDef>& defs, const std::string& item_id) {
    for (const RogueItemDef& def : defs)
        if (def.item_id == item_id) return &def;
    return nullptr;
}

}  // namespace

// ---- Writing ----------------------------------------------------------------------------------------

std::string SaveService::_save_path_for_state(const RunState& state) const {
    // The field decides the file, so a state whose field changed between the two kinds is written
    // to the other path.
    return PermanentModeConfig::is_permanent_field(state.field) ? permanent_save_file() : run_save_file();
}

Json SaveService::_selected_stone_ref_for_state(const RunState& state, const StoneData* selected) {
    if (!selected) return Json::object();
    // By identity; indices count the entries as written, so a missing entry cannot shift them.
    for (const auto& [pool, list] : {std::pair<const char*, const RunState::StoneList*>{"owned", &state.owned_stones},
                                     std::pair<const char*, const RunState::StoneList*>{"generated", &state.generated_stones}}) {
        int64_t index = 0;
        for (const auto& stone : *list) {
            if (!stone) continue;
            // With owned stones A, null, B and B selected, the index is 1, its place in the
            // written list, not 2.
            if (stone.get() == selected) return Json{{"pool", pool}, {"index", index}};
            ++index;
        }
    }
    // A selected stone found in neither pool is written like no selection at all.
    return Json::object();
}

// Skips null stones just as the selected stone's index does. The two must agree, or a saved
// reference would name the wrong stone.
Json SaveService::_stones_to_data(const RunState::StoneList& stones) {
    Json out = Json::array();
    // The Json class offers no reserve of its own, so the underlying array is reached to avoid
    // repeated growth.
    out.get_ref<Json::array_t&>().reserve(stones.size());
    for (const auto& stone : stones)
        if (stone) out.push_back(stone->to_run_dict());
    return out;
}

// Writes names, description and price besides the id, so an item without a usable definition at
// load time can be rebuilt from the save.
Json SaveService::_shop_items_to_data(const std::vector<RogueItemDef>& items) {
    Json out = Json::array();
    for (const RogueItemDef& item : items) {
        out.push_back(Json{{"item_id", item.item_id},
                           {"display_name", item.display_name},
                           {"description", item.description},
                           {"base_price", item.base_price}});
    }
    return out;
}

SaveService::StoneCopies SaveService::_stone_copies(const RunState::StoneList& stones,
                                                   std::map<const StoneData*, BlockStatsCopy>& kept) const {
    // The two lists run in parallel: entry i of both belongs to the same stone, which is why a
    // null stone is skipped for both.
    StoneCopies out;
    out.stones.reserve(stones.size());
    out.block_stats.reserve(stones.size());
    for (const auto& stone : stones) {
        if (!stone) continue;
        out.stones.push_back(std::make_shared<StoneData>(stone->run_dict_copy_without_block_stats()));
        // Block stats change only when a stone is made or read; comparing costs far less than copying.
        const auto last = _block_stats_copies.find(stone.get());
        // The map is keyed by address, which a later stone may take over from a deleted one.
        // Comparing the contents makes that harmless, as a different stone with different stats
        // gets a new copy. Shared copies are const, because a queued job may still be reading one.
        BlockStatsCopy copy = last != _block_stats_copies.end() && *last->second == stone->block_stats
                                  ? last->second
                                  : std::make_shared<const std::vector<StoneBlockStats>>(stone->block_stats);
        kept[stone.get()] = copy;
        out.block_stats.push_back(std::move(copy));
    }
    return out;
}

// Joins each stone with its block stats again. The stones are copies belonging to this object, so
// filling them in on the writer's thread does not touch the running game's stones.
const RunState::StoneList& SaveService::StoneCopies::completed() {
    for (size_t i = 0; i < stones.size(); ++i) stones[i]->block_stats = *block_stats[i];
    return stones;
}

Json SaveService::run_snapshot(const RunState& state, int64_t phase, const StoneData* selected, int64_t last_bid_price,
                               double last_bid_multiplier, bool include_day_state) const {
    return _run_snapshot(state, phase, selected, last_bid_price, last_bid_multiplier, include_day_state, true);
}

// With with_stones false, the stone lists are written as null placeholders that queue_run_save's
// job fills in later. Everything else is taken from the state at once.
Json SaveService::_run_snapshot(const RunState& state, int64_t phase, const StoneData* selected, int64_t last_bid_price,
                                double last_bid_multiplier, bool include_day_state, bool with_stones) const {
    Json d = Json::object();
    d["version"] = SAVE_VERSION;
    d["field"] = FieldConfig::canonical_field(state.field);
    d["phase"] = phase;
    // Tells the loader whether stones and shop items are to be read from this snapshot.
    d["has_day_state"] = include_day_state;
    d["selected_stone_ref"] = _selected_stone_ref_for_state(state, selected);
    d["last_bid_price"] = last_bid_price;
    d["last_bid_multiplier"] = last_bid_multiplier;
    d["day"] = state.day;
    d["cash"] = state.cash;
    d["rent_due"] = state.rent_due;
    d["final_score"] = state.final_score;
    d["run_seed"] = state.run_seed;
    d["tutorial_run"] = state.tutorial_run;
    d["reward_diamonds"] = state.reward_diamonds;
    d["reward_diamonds_claimed"] = state.reward_diamonds_claimed;
    d["pending_next_day_cash_bonus"] = state.pending_next_day_cash_bonus;
    d["cash_earned_today"] = state.cash_earned_today;
    d["cash_earned_yesterday"] = state.cash_earned_yesterday;
    d["jewelry_produced_today"] = state.jewelry_produced_today;
    d["next_stone_display_order"] = state.next_stone_display_order;
    d["is_finished"] = state.is_finished;
    d["customer_visits_remaining"] = state.customer_visits_remaining;
    d["customer_visits_today"] = state.customer_visits_today;
    d["current_customer_jewelry_index"] = state.current_customer_jewelry_index;
    d["current_customer_offer"] = state.current_customer_offer;
    d["current_customer_countered"] = state.current_customer_countered;
    d["current_customer_offer_multiplier"] = state.current_customer_offer_multiplier;
    d["current_customer_character_id"] = state.current_customer_character_id;
    d["shop_purchased_indices"] = int_list(state.shop_purchased_indices);
    d["item_daily_uses"] = count_map(state.item_daily_uses);
    d["ad_daily_uses"] = count_map(state.ad_daily_uses);
    d["ad_run_uses"] = count_map(state.ad_run_uses);
    d["collector_entry_offer_stone_seeds"] = int_list(state.collector_entry_offer_stone_seeds);
    if (include_day_state) {
        d["generated_stones"] = with_stones ? _stones_to_data(state.generated_stones) : Json();
        d["owned_stones"] = with_stones ? _stones_to_data(state.owned_stones) : Json();
        d["shop_items"] = _shop_items_to_data(state.shop_items);
    }
    d["display_jewelry"] = jewelry_list(state.display_jewelry);
    d["pending_jewelry"] = jewelry_list(state.pending_jewelry);
    Json items = Json::array();
    // The id and level are enough: loading looks the rest up in the item definitions.
    for (const RogueItemState& item : state.rogue_items) items.push_back(Json{{"item_id", item.item_id}, {"level", item.level}});
    d["rogue_items"] = std::move(items);
    return d;
}

bool SaveService::save_run_state(const RunState& state, int64_t phase, const StoneData* selected,
                                 int64_t last_bid_price, double last_bid_multiplier, bool include_day_state) {
    // With the endless mode switched off, skipping the write counts as success, so callers do not
    // treat it as a failed save.
    if (PermanentModeConfig::is_permanent_field(state.field) && !_infinite_mode_on) return true;
    const std::string path = _save_path_for_state(state);
    // An older snapshot still queued must not land after this one.
    _writer.cancel(path);
    // Writes still under way end before this one touches the file.
    wait_for_writes();
    const Json snapshot = run_snapshot(state, phase, selected, last_bid_price, last_bid_multiplier, include_day_state);
    if (_write_save_file(path, snapshot_text(snapshot))) return true;
    // The failure is remembered here as well as returned.
    _failed_since_flush = true;
    return false;
}

void SaveService::queue_run_save(const RunState& state, int64_t phase, const StoneData* selected,
                                 int64_t last_bid_price, double last_bid_multiplier, bool include_day_state) {
    // Runs before the early returns below, so results of earlier writes are gathered even when
    // this call queues nothing.
    _collect_write_outcomes();
    if (PermanentModeConfig::is_permanent_field(state.field) && !_infinite_mode_on) return;
    const std::string path = _save_path_for_state(state);
    if (!include_day_state) {
        // Without day state there are no stone lists to convert, so the finished snapshot is
        // handed over directly.
        _writer.submit(path, run_snapshot(state, phase, selected, last_bid_price, last_bid_multiplier, false));
        return;
    }
    // The frame copies the stones; their dictionaries are made on the writer's thread.
    auto snapshot = std::make_shared<Json>(
        _run_snapshot(state, phase, selected, last_bid_price, last_bid_multiplier, true, false));
    // Both pools share this map, which gathers the block stats copies used by the present
    // snapshot.
    std::map<const StoneData*, BlockStatsCopy> kept;
    auto generated = std::make_shared<StoneCopies>(_stone_copies(state.generated_stones, kept));
    auto owned = std::make_shared<StoneCopies>(_stone_copies(state.owned_stones, kept));
    // Replaced rather than merged, so copies for stones that have left both pools are not held
    // here any longer. Jobs already queued keep theirs through their own shared pointers.
    _block_stats_copies = std::move(kept);
    // The job holds shared pointers to its own data and neither the state nor this service, so the
    // game may change or drop the state while the job waits.
    _writer.submit(path, [snapshot, generated, owned] {
        (*snapshot)["generated_stones"] = _stones_to_data(generated->completed());
        (*snapshot)["owned_stones"] = _stones_to_data(owned->completed());
        // The snapshot is moved out, so the job gives its result once.
        return std::move(*snapshot);
    });
}

// ---- Judging a saved snapshot -----------------------------------------------------------------------

namespace {

// Why the number under `key` lies outside lo..hi, or "" when it is inside or is no number (a reader
// takes its default for that).
std::string out_of_range(const Json& obj, const char* key, const std::string& where, double lo, double hi) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return "";
    const double value = it->get<double>();
    // Both bounds are allowed. The test asks for being inside rather than outside, so a NaN, which
    // fails every comparison, is reported as well.
    if (value >= lo && value <= hi) return "";
    return eng::Log::format("%s%s %s lies outside %.0f..%.0f", where.c_str(), key, it->dump().c_str(), lo, hi);
}

// The first entry of a list of records whose money field lies outside lo..RunState::MAX_MONEY.
std::string list_out_of_range(const Json& data, const char* list_key, std::initializer_list<const char*> keys,
                              double lo) {
    auto list = data.find(list_key);
    // A missing list, or a value that is no list, is no problem here; the loaders read it as
    // empty.
    if (list == data.end() || !list->is_array()) return "";
    const double money = static_cast<double>(RunState::MAX_MONEY);
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        if (!entry.is_object()) continue;
        // Names the entry in the message, for example owned_stones[2].true_value.
        const std::string where = eng::Log::format("%s[%zu].", list_key, i);
        for (const char* key : keys)
            if (std::string problem = out_of_range(entry, key, where, lo, money); !problem.empty()) return problem;
    }
    return "";
}

}  // namespace

// Returns the first problem found, or an empty text for acceptable numbers. It is handed to
// _read_save_object as the check for every run file read here. A missing value passes, because the
// loader has a default for it.
std::string SaveService::_run_snapshot_problem(const Json& d) {
    const double money = static_cast<double>(RunState::MAX_MONEY);
    for (const char* key : {"cash", "rent_due", "final_score", "reward_diamonds", "pending_next_day_cash_bonus",
                            "cash_earned_today", "cash_earned_yesterday", "current_customer_offer", "last_bid_price"}) {
        if (std::string problem = out_of_range(d, key, "", 0.0, money); !problem.empty()) return problem;
    }
    for (const char* list : {"generated_stones", "owned_stones"}) {
        if (std::string problem = list_out_of_range(d, list, {"purchase_price", "true_value"}, 0.0); !problem.empty()) {
            return problem;
        }
    }
    // Piece and shop prices are raised to their floor as they are read; only their top is judged here.
    const double no_floor = -std::numeric_limits<double>::infinity();
    for (const char* list : {"display_jewelry", "pending_jewelry"}) {
        if (std::string problem = list_out_of_range(d, list, {"sell_price", "region_value"}, no_floor);
            !problem.empty()) {
            return problem;
        }
    }
    if (std::string problem = list_out_of_range(d, "shop_items", {"base_price"}, no_floor); !problem.empty()) {
        return problem;
    }

    // The run's day count is that of its saved field merged over the configured one: it may not exceed
    // what the configuration gives the field, and the day lies within it.
    const Json field = _saved_field_from_data(d);
    // This limit stands for endless fields and for fields the configuration does not know; a
    // configured field replaces it with its own day count.
    int64_t most_days = FieldConfig::MAX_DAYS_LIMIT;
    if (!PermanentModeConfig::is_permanent_field(field)) {
        const Json configured = FieldConfig::field_by_id(RuleFile::value_text(field, "id"));
        if (!configured.empty()) most_days = FieldConfig::max_days(configured);
    }
    const Json& economy = JsonReader::section(field, "economy");
    if (std::string problem = out_of_range(economy, "max_days", "field economy ", 1.0, static_cast<double>(most_days));
        !problem.empty()) {
        // If the configuration gives a field 30 days, a save that claims 40 is refused here,
        // before the claimed count can be used as the limit for the day.
        return problem;
    }
    return out_of_range(d, "day", "", 1.0, static_cast<double>(FieldConfig::max_days(field)));
}

// ---- Finding a usable save --------------------------------------------------------------------------

Json SaveService::_saved_field_from_data(const Json& data) {
    auto it = data.find("field");
    if (it == data.end() || !it->is_object() || it->empty()) {
        const std::vector<Json> fields = FieldConfig::fields();
        if (fields.empty()) return Json::object();
        // Keeps a selected index beyond the list usable: 7 with three fields becomes 2. The list
        // was found not empty just before, so the upper bound is at least 0.
        const int64_t index = eng::clampi(FieldConfig::default_selected_index(), 0, static_cast<int64_t>(fields.size()) - 1);
        return fields[static_cast<size_t>(index)];
    }
    return FieldConfig::canonical_field(*it);
}

// Decides whether the data is a run of the wanted mode. An endless field fits the endless mode
// alone, and a normal run must name a configured field and lie within its days.
bool SaveService::_data_matches_mode(const Json& data, bool permanent_mode) const {
    if (!data.is_object() || data.empty()) return false;
    const int64_t day = _whole(data, "day", 0);
    // A missing day reads as 0 and is refused here, though the range check lets it pass.
    if (day <= 0) return false;
    auto it = data.find("field");
    // A field entry of the wrong type is refused, while a missing or empty one may still stand for
    // a normal run on the default field.
    if (it != data.end() && !it->is_object()) return false;
    const Json& field = it == data.end() ? JsonReader::empty_object() : *it;
    if (field.empty()) {
        if (permanent_mode) return false;
        const Json saved = _saved_field_from_data(data);
        return !saved.empty() && day <= FieldConfig::max_days(saved);
    }
    if (PermanentModeConfig::is_permanent_field(field)) return permanent_mode;
    if (permanent_mode) return false;
    const std::string id = RuleFile::value_text(field, "id");
    if (id.empty()) return false;
    const Json configured = FieldConfig::field_by_id(id);
    // The limit comes from the configured field, not the saved copy, so a run past the end of a
    // field that has since become shorter is not offered.
    return !configured.empty() && day <= FieldConfig::max_days(configured);
}

Json SaveService::_read_raw_for_mode(bool permanent_mode) {
    // A queued snapshot is newer than the file, so reading without this wait could return the
    // older run.
    wait_for_writes();
    Json own = _read_save_object(permanent_mode ? permanent_save_file() : run_save_file(), _run_snapshot_problem);
    if (_data_matches_mode(own, permanent_mode)) return own;
    // An endless run may also sit in the normal run file. That file is tried when the endless one
    // has nothing usable; a normal run is not looked for in the endless file.
    if (permanent_mode) {
        Json run = _read_save_object(run_save_file(), _run_snapshot_problem);
        if (_data_matches_mode(run, true)) return run;
    }
    return Json::object();
}

bool SaveService::has_save() { return !_read_raw_for_mode(false).empty(); }

// The switch is tested first, so no file is read while the mode is off.
bool SaveService::has_permanent_save() { return _infinite_mode_on && !_read_raw_for_mode(true).empty(); }

Json SaveService::saved_field() {
    const Json data = _read_raw_for_mode(false);
    return data.empty() ? Json::object() : _saved_field_from_data(data);
}

Json SaveService::permanent_saved_field() {
    const Json data = _read_raw_for_mode(true);
    return data.empty() ? Json::object() : _saved_field_from_data(data);
}

// Zero means no usable save, since an accepted one has a day of at least 1.
int64_t SaveService::saved_day() { return _whole(_read_raw_for_mode(false), "day", 0); }
int64_t SaveService::permanent_saved_day() { return _whole(_read_raw_for_mode(true), "day", 0); }

// ---- Deleting ---------------------------------------------------------------------------------------

bool SaveService::delete_save() {
    // Cancel and wait come before the removal; otherwise a write finishing later would bring the
    // file back.
    _writer.cancel(run_save_file());
    wait_for_writes();
    return _delete_save_file(run_save_file());
}

bool SaveService::delete_permanent_save() {
    _writer.cancel(permanent_save_file());
    wait_for_writes();
    bool removed = _delete_save_file(permanent_save_file());
    // The normal file is removed too when it holds an endless run, because _read_raw_for_mode
    // would otherwise find that run there again.
    if (_data_matches_mode(_read_save_object(run_save_file(), _run_snapshot_problem), true)) {
        // The call stands before && so that it runs even when the first removal failed.
        removed = delete_save() && removed;
    }
    return removed;
}

void SaveService::delete_run_save_for_state(const RunState& state) {
    if (PermanentModeConfig::is_permanent_field(state.field)) {
        delete_permanent_save();
    } else {
        delete_save();
    }
}

bool SaveService::delete_all_run_saves() {
    // Both deletions run before their results are combined, so a failure of the first does not
    // skip the second.
    const bool normal = delete_save();
    const bool permanent = delete_permanent_save();
    return normal && permanent;
}

// ---- Rebuilding -------------------------------------------------------------------------------------

void SaveService::_stones_from_data(const Json& list, RunState::StoneList& out) {
    // Anything but a list adds no stones, and entries that are no objects are skipped.
    if (!list.is_array()) return;
    for (const Json& entry : list)
        if (entry.is_object()) out.push_back(std::make_shared<StoneData>(StoneData::from_run_dict(entry)));
}

void SaveService::_shop_items_from_data(const Json& list, std::vector<RogueItemDef>& out) {
    if (!list.is_array()) return;
    const std::vector<RogueItemDef> defs = ItemConfig::rogue_item_defs();
    for (const Json& entry : list) {
        // An entry may be a bare id as well as an object. A bare id carries no text or price, so
        // an unknown one is dropped.
        if (entry.is_string()) {
            if (const RogueItemDef* def = lookup_item_def(defs, entry.get<std::string>())) out.push_back(*def);
            continue;
        }
        if (!entry.is_object()) continue;
        const std::string id = _text(entry, "item_id", "");
        if (id.empty()) continue;
        const RogueItemDef* def = lookup_item_def(defs, id);
        // A known ordinary item takes the present definition, and the name and price in the save
        // are ignored. Items of the endless mode, and ids without a definition, are rebuilt from
        // the saved values below.
        if (def && !PermanentModeConfig::is_infinite_item_id(id)) {
            out.push_back(*def);
            continue;
        }
        // A missing name falls back to the id, and a negative price becomes 0.
        out.push_back(RogueItemDef::create(id, _text(entry, "display_name", id), _text(entry, "description", ""),
                                           std::max<int64_t>(0, _whole(entry, "base_price", 0))));
    }
}

void SaveService::_state_from_dict(const Json& d, RunState& state) const {
    // The reset comes first because it sets up the run on the saved field; the saved values then
    // replace what it set.
    state.reset(_whole(d, "run_seed", -1), _saved_field_from_data(d));
    state.day = _whole(d, "day", 1);
    state.cash = _whole(d, "cash", 0);
    state.rent_due = _whole(d, "rent_due", 0);
    state.final_score = _whole(d, "final_score", 0);
    state.tutorial_run = _flag(d, "tutorial_run", false);
    state.reward_diamonds = _whole(d, "reward_diamonds", 0);
    state.reward_diamonds_claimed = _flag(d, "reward_diamonds_claimed", false);
    state.pending_next_day_cash_bonus = _whole(d, "pending_next_day_cash_bonus", 0);
    state.cash_earned_today = _whole(d, "cash_earned_today", 0);
    state.cash_earned_yesterday = _whole(d, "cash_earned_yesterday", 0);
    state.jewelry_produced_today = _whole(d, "jewelry_produced_today", 0);
    state.next_stone_display_order = _whole(d, "next_stone_display_order", 1);
    state.is_finished = _flag(d, "is_finished", false);
    state.customer_visits_remaining = _whole(d, "customer_visits_remaining", 0);
    // The default is the remaining count read just above, so the order of these two lines matters:
    // a save with 3 remaining and no count for today gives 3.
    state.customer_visits_today = _whole(d, "customer_visits_today", state.customer_visits_remaining);
    state.current_customer_jewelry_index = _whole(d, "current_customer_jewelry_index", -1);
    state.current_customer_offer = _whole(d, "current_customer_offer", 0);
    state.current_customer_countered = _flag(d, "current_customer_countered", false);
    state.current_customer_offer_multiplier = JsonReader::read_real(d, "current_customer_offer_multiplier", 1.0);
    state.current_customer_character_id = _text(d, "current_customer_character_id", "");
    state.shop_purchased_indices = int_list_from(d, "shop_purchased_indices");
    state.item_daily_uses = count_map_from(d, "item_daily_uses");
    state.ad_daily_uses = count_map_from(d, "ad_daily_uses");
    state.ad_run_uses = count_map_from(d, "ad_run_uses");
    state.collector_entry_offer_stone_seeds = int_list_from(d, "collector_entry_offer_stone_seeds");

    // Without day state the stone and shop lists stay as the reset left them.
    if (_flag(d, "has_day_state", false)) {
        if (auto it = d.find("generated_stones"); it != d.end()) _stones_from_data(*it, state.generated_stones);
        if (auto it = d.find("owned_stones"); it != d.end()) _stones_from_data(*it, state.owned_stones);
        if (auto it = d.find("shop_items"); it != d.end()) _shop_items_from_data(*it, state.shop_items);
    }
    jewelry_from(d, "display_jewelry", state.display_jewelry);
    jewelry_from(d, "pending_jewelry", state.pending_jewelry);

    // A customer index is used to index the shelf: one outside it (a hand-edited or mismatched save)
    // would name no piece, so the customer is dropped rather than kept pointing past the list.
    const int64_t shelf = static_cast<int64_t>(state.display_jewelry.size());
    // -1 means no customer and is accepted. With two pieces on the shelf, -1, 0 and 1 stay, while
    // 2 or -2 drops the customer. The test must come after the shelf has been read.
    if (state.current_customer_jewelry_index < -1 || state.current_customer_jewelry_index >= shelf) {
        state._reset_current_customer();
    }

    // Owned items come only from the save: the field's base levels were already granted when the run began.
    state.rogue_items.clear();
    if (auto it = d.find("rogue_items"); it != d.end() && it->is_array()) {
        const std::vector<RogueItemDef> defs = ItemConfig::rogue_item_defs();
        for (const Json& entry : *it) {
            if (!entry.is_object()) continue;
            const RogueItemDef* def = lookup_item_def(defs, _text(entry, "item_id", ""));
            // An item without a definition is dropped, as the save holds nothing but its id and
            // level.
            if (!def) continue;
            state.rogue_items.push_back(RogueItemState::from_def_with_level(*def, _whole(entry, "level", 1)));
        }
    }
}

// A null state in the result means there was nothing to load, so callers must test it before using
// the other values.
SaveService::LoadedRunSnapshot SaveService::load_run_snapshot(bool permanent_mode) {
    LoadedRunSnapshot loaded;
    if (permanent_mode && !_infinite_mode_on) return loaded;
    const Json data = _read_raw_for_mode(permanent_mode);
    if (data.empty()) return loaded;
    loaded.state = std::make_unique<RunState>();
    _state_from_dict(data, *loaded.state);
    // A missing phase is passed on as -1, which keeps it apart from a saved 0.
    loaded.phase = _whole(data, "phase", -1);
    loaded.has_day_state = _flag(data, "has_day_state", false);
    // Passed on as written; finding the stone that the pool and index name is left to the caller.
    if (auto it = data.find("selected_stone_ref"); it != data.end()) loaded.selected_stone_ref = *it;
    loaded.last_bid_price = _whole(data, "last_bid_price", 0);
    loaded.last_bid_multiplier = JsonReader::read_real(data, "last_bid_multiplier", 1.0);
    loaded.version = _whole(data, "version", 1);
    return loaded;
}

// Takes the state alone; the phase, the selected stone and the last bid are dropped with the
// temporary.
std::unique_ptr<RunState> SaveService::load_run_state() { return load_run_snapshot(false).state; }
std::unique_ptr<RunState> SaveService::load_permanent_run_state() { return load_run_snapshot(true).state; }

}  // namespace lm
