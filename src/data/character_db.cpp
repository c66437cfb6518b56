/*
 * Loads the character config and an optional affinity pack into one roster, then answers from it:
 * characters by multiplier, role or id, and the lines and art of a record. The first lookup that
 * needs the roster loads it. Records sit in one vector, and the lists and maps hold indices into
 * it. A seed is wrapped over the candidate list, so the same seed and data give the same pick. Art
 * has its own caches, which a reload leaves alone.
 */
#include "data/character_db.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/pc_meta_config.h"

namespace lm {

namespace {

using eng::Json;

// Character files are small; anything near this size is not one of ours.
constexpr uint64_t MAX_CONFIG_BYTES = 64ull << 20;
constexpr std::string_view FALLBACK_PREFIX = "_fallback_";
// Follows the number of tier names, so the tiers run from 0 to this value.
constexpr int64_t LAST_TIER = static_cast<int64_t>(PcMetaConfig::TIER_NAMES.size()) - 1;

// Covers multipliers from min up to, but not including, max.
struct Bin {
    std::string id;
    double min = 0.0;
    double max = 0.0;
    std::string label;
};

// Lists of record indices keyed by a name, kept in the order the names first received an entry
// (the nearest-character rule walks them in that order).
using NamedLists = std::vector<std::pair<std::string, std::vector<size_t>>>;

// bin_lists and role_lists are two views of the same records. A bin list may also hold a character
// borrowed from another bin, see fill_empty_bins.
struct Faction {
    std::vector<Bin> bins;  // ascending min
    NamedLists bin_lists;
    NamedLists role_lists;
};

struct Roster {
    // Also true after a failed load, so a broken config is not read again at every lookup.
    bool loaded = false;
    std::vector<Json> records;  // every loaded object in load order, replaced ids included
    // Holds the record loaded last under an id; earlier ones keep their places in the faction
    // lists.
    std::map<std::string, size_t, std::less<>> by_id;
    std::map<std::string, Faction, std::less<>> factions;
    Json personalities = Json::object();
};

// Art that was found, and keys whose file was absent or refused. A key in neither is tried afresh.
struct ArtCache {
    std::map<std::string, CharacterDb::Art> loaded;
    std::set<std::string> missing;
};

Roster& roster() {
    static Roster r;
    return r;
}
ArtCache& portrait_cache() {
    static ArtCache c;
    return c;
}
ArtCache& standing_cache() {
    static ArtCache c;
    return c;
}
CharacterDb::Translator& translator() {
    static CharacterDb::Translator t;
    return t;
}
CharacterDb::ArtLoader& art_loader() {
    static CharacterDb::ArtLoader l;
    return l;
}

// Strips spaces and control characters, that is bytes up to 32. The unsigned cast in the loops
// keeps UTF-8 bytes from reading as negative and being cut off.
std::string trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return std::string(s.substr(b, e - b));
}

// Strings as they are, numbers as their text; anything else has no text.
std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return "";
}

// A missing key, or an obj that is no object, gives a shared null, so calls can be nested without
// checks. The result otherwise points into obj, which must outlive it.
const Json& member(const Json& obj, std::string_view key) {
    static const Json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(std::string(key));
    return it == obj.end() ? none : *it;
}

// Ids written as 12 and as " 12 " both come out as "12".
std::string key_text(const Json& obj, std::string_view key) { return trim(text_of(member(obj, key))); }

bool is_empty_record(const Json& character) { return !character.is_object() || character.empty(); }

bool is_core(const std::string& id) {
    return std::find(PcMetaConfig::CORE_CHARACTER_IDS.begin(), PcMetaConfig::CORE_CHARACTER_IDS.end(), id) !=
           PcMetaConfig::CORE_CHARACTER_IDS.end();
}

// The pointer holds only until list_for adds a new name to the same lists.
const std::vector<size_t>* find_list(const NamedLists& lists, std::string_view name) {
    for (const auto& [key, list] : lists) {
        if (key == name) return &list;
    }
    return nullptr;
}

// Appending a name may move the other lists, so a reference from an earlier call must not be kept
// across this one.
std::vector<size_t>& list_for(NamedLists& lists, const std::string& name) {
    for (auto& [key, list] : lists) {
        if (key == name) return list;
    }
    lists.emplace_back(name, std::vector<size_t>{});
    return lists.back().second;
}

// Trimmed, non-blank entries of a list; a value that is not a list gives none.
std::vector<std::string> lines_of(const Json& v) {
    std::vector<std::string> out;
    if (!v.is_array()) return out;
    for (const Json& e : v) {
        std::string line = trim(text_of(e));
        if (!line.empty()) out.push_back(std::move(line));
    }
    return out;
}

std::string translate(const std::string& source) { return translator() ? translator()(source) : source; }

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text would match at every position and the loop might never end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Moves past the inserted text, so a value that contains its own placeholder is not
        // expanded again.
        pos += to.size();
    }
}

// Has a blank portrait and no lines, so the line and portrait lookups give empty results for it
// instead of needing a special case.
Json fallback_record(std::string_view faction) {
    Json r = Json::object();
    r["id"] = std::string(FALLBACK_PREFIX) + std::string(faction);
    r["faction"] = std::string(faction);
    r["name"] = faction == CharacterDb::FACTION_COLLECTOR ? "藏家" : "顾客";
    r["portrait"] = "";
    r["bin"] = "";
    r["personality"] = "";
    r["catchphrases"] = Json::object();
    return r;
}

// Refuses paths that could climb out of assets/: "assets/../x" fails on the ".." segment and
// "assets/a//b" on the empty one.
bool is_safe_art_path(const std::string& path) {
    if (path.rfind("assets/", 0) != 0) return false;
    if (path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The <= lets the loop see the empty segment after a trailing slash, so "assets/a/" is refused
    // as well.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view segment(path.data() + start, end - start);
        if (segment.empty() || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Reads the file at a resource path whole; nothing when it is absent, unreadable or oversized.
std::optional<Json> read_object(const std::string& path) {
    auto text = eng::FileSystem::read_file(path, MAX_CONFIG_BYTES);
    if (!text) return std::nullopt;
    Json parsed = eng::JsonReader::parse(*text);
    // Valid JSON of another type, such as a list, counts as a failure too.
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

void load_bins(Roster& r, const Json& bins) {
    if (!bins.is_object()) return;
    for (const auto& [faction_name, list] : bins.items()) {
        if (!list.is_array()) continue;
        // Creates the faction even if its list is empty, so a faction can exist without bins or
        // characters.
        Faction& faction = r.factions[faction_name];
        for (const Json& entry : list) {
            if (!entry.is_object()) continue;
            Bin bin;
            bin.id = key_text(entry, "id");
            bin.min = eng::JsonReader::read_real(entry, "min", 0.0);
            bin.max = eng::JsonReader::read_real(entry, "max", 0.0);
            bin.label = text_of(member(entry, "label"));
            faction.bins.push_back(std::move(bin));
        }
        // Equal minimums keep their file order.
        std::stable_sort(faction.bins.begin(), faction.bins.end(),
                         [](const Bin& a, const Bin& b) { return a.min < b.min; });
    }
}

void load_personalities(Roster& r, const Json& personalities) {
    if (!personalities.is_object()) return;
    for (const auto& [id, value] : personalities.items()) {
        // An id that comes again replaces the earlier personality, so the pack can override the
        // main config.
        if (value.is_object()) r.personalities[id] = value;
    }
}

void load_character(Roster& r, const Json& obj) {
    const std::string faction = key_text(obj, "faction");
    const std::string bin = key_text(obj, "bin");
    const std::string id = key_text(obj, "id");
    // The bin is not checked against the faction's bins. A character with an unknown bin is still
    // stored and can be reached by id or role.
    if (faction.empty() || bin.empty() || id.empty()) return;
    // Only characters with art to show, and the core characters, whose art follows the stage folders.
    if (!is_core(id) && key_text(obj, "standing").empty()) return;

    const size_t index = r.records.size();
    r.records.push_back(obj);
    // A repeated id moves to the newest record, while the older index stays in the lists it was
    // added to.
    r.by_id[id] = index;
    Faction& f = r.factions[faction];
    list_for(f.bin_lists, bin).push_back(index);
    const Json& roles = member(obj, "roles");
    if (!roles.is_array()) return;
    for (const Json& role_value : roles) {
        const std::string role = trim(text_of(role_value));
        if (!role.empty()) list_for(f.role_lists, role).push_back(index);
    }
}

void load_characters(Roster& r, const Json& characters) {
    if (!characters.is_array()) return;
    for (const Json& obj : characters) {
        if (obj.is_object()) load_character(r, obj);
    }
}

std::optional<size_t> bin_index(const Faction& f, const std::string& bin_id) {
    for (size_t i = 0; i < f.bins.size(); ++i) {
        if (f.bins[i].id == bin_id) return i;
    }
    return std::nullopt;
}

// posmod keeps negative seeds in range: with 3 entries, seed -1 takes entry 2 and seed 4 takes
// entry 1. The list must not be empty.
size_t at_seed(const std::vector<size_t>& list, int64_t seed) {
    return list[static_cast<size_t>(eng::posmod(seed, static_cast<int64_t>(list.size())))];
}

// The character of the bin closest by index to the target bin; nothing when the faction has none.
std::optional<size_t> nearest_character(const Roster& r, const Faction& f, const std::string& bin_id, int64_t seed) {
    std::vector<size_t> candidates;
    for (const auto& entry : f.bin_lists) candidates.insert(candidates.end(), entry.second.begin(), entry.second.end());
    if (candidates.empty()) return std::nullopt;
    const std::optional<size_t> target = bin_index(f, bin_id);
    // Without a known target there is no distance to compare, so the seed picks from the whole
    // faction.
    if (!target) return at_seed(candidates, seed);

    std::vector<size_t> closest;
    size_t best = 0;
    for (size_t candidate : candidates) {
        // Uses the bin written in the record, so a character borrowed by an empty bin is still
        // measured from its own.
        const std::optional<size_t> own = bin_index(f, key_text(r.records[candidate], "bin"));
        if (!own) continue;
        // Positions are unsigned, so the smaller is taken from the larger to avoid wrapping round.
        const size_t distance = *own > *target ? *own - *target : *target - *own;
        // A closer bin restarts the list and an equal one adds to it. With the target at position
        // 2 and characters at 0, 1 and 3, the distances 2, 1 and 1 leave those at 1 and 3, and the
        // seed decides between them.
        if (closest.empty() || distance < best) {
            closest.clear();
            best = distance;
        }
        if (distance == best) closest.push_back(candidate);
    }
    // Reached when none of the candidates has a known bin.
    if (closest.empty()) return at_seed(candidates, seed);
    return at_seed(closest, seed);
}

// After loading, every bin with an id serves someone as long as its faction has any character.
void fill_empty_bins(Roster& r) {
    for (auto& [name, f] : r.factions) {
        for (const Bin& bin : f.bins) {
            if (bin.id.empty()) continue;
            const std::vector<size_t>* list = find_list(f.bin_lists, bin.id);
            if (list && !list->empty()) continue;
            // The fixed seed 0 makes the borrowed character the same after every load of the same
            // data.
            const std::optional<size_t> nearest = nearest_character(r, f, bin.id, 0);
            if (!nearest) continue;
            std::vector<size_t>& target = list_for(f.bin_lists, bin.id);
            target.assign(1, *nearest);
        }
    }
}

void load_roster() {
    Roster& r = roster();
    // Starts empty, so a load that fails leaves nothing of the previous roster behind.
    r = Roster{};
    r.loaded = true;

    const std::string config_path = eng::FileSystem::resource_path(std::string(CharacterDb::CONFIG_PATH));
    if (!eng::FileSystem::resource_exists(std::string(CharacterDb::CONFIG_PATH))) {
        eng::Log::error("[CharacterDb] missing config: " + config_path);
        return;
    }
    const std::optional<Json> config = read_object(config_path);
    if (!config) {
        eng::Log::error("[CharacterDb] malformed JSON");
        return;
    }
    load_bins(r, member(*config, "bins"));
    load_personalities(r, member(*config, "personalities"));
    load_characters(r, member(*config, "characters"));

    std::string read_from = config_path;
    // The pack is optional: without it nothing is logged, and a malformed one costs a warning
    // while the main config stays in use.
    if (eng::FileSystem::resource_exists(std::string(CharacterDb::AFFINITY_PACK_PATH))) {
        const std::string pack_path = eng::FileSystem::resource_path(std::string(CharacterDb::AFFINITY_PACK_PATH));
        const std::optional<Json> pack = read_object(pack_path);
        if (!pack) {
            eng::Log::warning("[CharacterDb] malformed affinity pack");
        } else {
            load_personalities(r, member(*pack, "_personalities_to_add"));
            // Loaded after the main config, so for an id in both files character_by_id answers
            // with the pack's record.
            load_characters(r, member(*pack, "characters"));
            read_from += " and " + pack_path;
        }
    }
    if (r.records.empty()) {
        eng::Log::error("[CharacterDb] no usable character in " + read_from +
                        ": each needs an id, a faction and a bin, and standing art unless it is a core character");
    }
    // Has to wait for both files, or a bin that the pack serves would already have been given a
    // borrowed character.
    fill_empty_bins(r);
}

Roster& loaded_roster() {
    if (!roster().loaded) load_roster();
    return roster();
}

// The pointer leads into the roster and is good until the next reload.
const Faction* faction_of(const Roster& r, std::string_view faction) {
    auto it = r.factions.find(faction);
    return it == r.factions.end() ? nullptr : &it->second;
}

const Bin* bin_for_multiplier(const Faction& f, double multiplier) {
    if (f.bins.empty()) return nullptr;
    // Where ranges overlap, the bin with the lower minimum wins. With bins 0 to 1 and 1.5 to 2, a
    // multiplier of 1.2 falls in the gap and gets the bottom bin, while 2.5 gets the top one.
    for (const Bin& bin : f.bins) {
        if (bin.min <= multiplier && multiplier < bin.max) return &bin;
    }
    // Outside every range: the top bin from its minimum up, the bottom bin otherwise (gaps included).
    if (multiplier >= f.bins.back().min) return &f.bins.back();
    return &f.bins.front();
}

Json pick_by_multiplier(const std::string& faction, double multiplier, int64_t stable_seed) {
    const Roster& r = loaded_roster();
    const Faction* f = faction_of(r, faction);
    if (!f) return fallback_record(faction);
    const Bin* bin = bin_for_multiplier(*f, multiplier);
    // A bin without an id is skipped by fill_empty_bins as well, so it is answered with the
    // fallback record.
    if (!bin || bin->id.empty()) return fallback_record(faction);
    const std::vector<size_t>* list = find_list(f->bin_lists, bin->id);
    if (list && !list->empty()) return r.records[at_seed(*list, stable_seed)];
    const std::optional<size_t> nearest = nearest_character(r, *f, bin->id, stable_seed);
    return nearest ? r.records[*nearest] : fallback_record(faction);
}

// A null result, from the loader or for want of one, is not remembered, so the next request tries
// again.
CharacterDb::Art load_art(ArtCache& cache, const std::string& key, const std::string& path) {
    CharacterDb::Art art = art_loader() ? art_loader()(path) : nullptr;
    if (art) cache.loaded[key] = art;
    return art;
}

// True for a shipped file under assets/; otherwise marks the key missing (refused paths too) and warns.
// Callers check the mark first, so each missing file is warned about once.
bool art_present(ArtCache& cache, const std::string& key, const std::string& path, const char* what) {
    // The path is tested first, so a refused one never reaches the file system.
    if (is_safe_art_path(path) && eng::FileSystem::resource_exists(path)) return true;
    cache.missing.insert(key);
    eng::Log::warning(eng::Log::format("[CharacterDb] %s missing: %s", what, path.c_str()));
    return false;
}

std::string portrait_path(const Json& character) {
    const std::string name = key_text(character, "portrait");
    return name.empty() ? "" : std::string(CharacterDb::PORTRAIT_BASE_PATH) + name;
}

}  // namespace

Json CharacterDb::pick_collector(double multiplier, int64_t stable_seed) {
    return pick_by_multiplier(std::string(FACTION_COLLECTOR), multiplier, stable_seed);
}

Json CharacterDb::pick_customer(double multiplier, int64_t stable_seed) {
    return pick_by_multiplier(std::string(FACTION_CUSTOMER), multiplier, stable_seed);
}

Json CharacterDb::pick_by_role(std::string_view faction, std::string_view role, int64_t stable_seed) {
    const Roster& r = loaded_roster();
    const Faction* f = faction_of(r, faction);
    const std::vector<size_t>* list = f ? find_list(f->role_lists, role) : nullptr;
    // An unknown faction, an unknown role and an empty list all end here, and the record carries
    // the faction name as asked.
    if (!list || list->empty()) return fallback_record(faction);
    return r.records[at_seed(*list, stable_seed)];
}

Json CharacterDb::character_by_id(std::string_view character_id) {
    const Roster& r = loaded_roster();
    // Trimmed because the stored ids are. An unknown id gives an empty object, not a fallback
    // record, and the line and art methods take that as nothing to show.
    auto it = r.by_id.find(trim(character_id));
    return it == r.by_id.end() ? Json::object() : r.records[it->second];
}

std::vector<Json> CharacterDb::pc_core_characters() {
    const Roster& r = loaded_roster();
    std::vector<Json> out;
    // The result follows the order of the configured ids and is shorter when some of them were not
    // loaded.
    for (std::string_view id : PcMetaConfig::CORE_CHARACTER_IDS) {
        auto it = r.by_id.find(std::string(id));
        if (it != r.by_id.end()) out.push_back(r.records[it->second]);
    }
    return out;
}

std::string CharacterDb::personality_label(const Json& character) {
    const Roster& r = loaded_roster();
    if (is_empty_record(character)) return "";
    const std::string id = key_text(character, "personality");
    if (id.empty()) return "";
    // An unknown personality id passes through both lookups as null and ends as an empty text.
    return text_of(member(member(r.personalities, id), "label"));
}

std::string CharacterDb::affinity_line(const Json& character, int64_t tier, int64_t variant_seed) {
    if (is_empty_record(character)) return "";
    const Json& lines_by_tier = member(character, "affinity_lines");
    if (!lines_by_tier.is_object()) return "";
    // Tiers outside the range use the nearest end: -3 reads "L0". A tier without lines gives an
    // empty text; no other tier is tried.
    const std::string key = "L" + std::to_string(eng::clampi(tier, 0, LAST_TIER));
    const std::vector<std::string> lines = lines_of(member(lines_by_tier, key));
    if (lines.empty()) return "";
    return translate(lines[static_cast<size_t>(eng::posmod(variant_seed, static_cast<int64_t>(lines.size())))]);
}

std::string CharacterDb::pick_catchphrase(const Json& character, std::string_view bucket, int64_t price,
                                          int64_t variant_seed, const Json& replacements) {
    if (is_empty_record(character)) return "";
    const Json& buckets = member(character, "catchphrases");
    if (!buckets.is_object()) return "";
    std::vector<std::string> lines = lines_of(member(buckets, bucket));
    // A bucket that is missing or has only blank lines falls back to first_offer, which is not
    // looked up twice when it was the one asked for.
    if (lines.empty() && bucket != "first_offer") lines = lines_of(member(buckets, "first_offer"));
    if (lines.empty()) return "";

    // Translated before the placeholders are filled, so the translator gets the line as it stands
    // in the config, with {price} still in it.
    std::string line =
        translate(lines[static_cast<size_t>(eng::posmod(variant_seed, static_cast<int64_t>(lines.size())))]);
    // Filled before the caller's replacements, so one keyed "price" does not override this number.
    replace_all(line, "{price}", std::to_string(price));
    if (replacements.is_object()) {
        // Each key works on the whole line as it stands by then, so a placeholder inside an
        // inserted value can be filled by a later key.
        for (const auto& [key, value] : replacements.items()) {
            const std::string text =
                value.is_string() || value.is_number() ? text_of(value) : eng::JsonReader::dump_compact(value);
            replace_all(line, "{" + key + "}", text);
        }
    }
    return line;
}

std::string CharacterDb::standing_path(const Json& character, int64_t tier) {
    if (is_empty_record(character)) return "";
    const std::string standing = key_text(character, "standing");
    if (!standing.empty()) {
        // A value that starts with assets/ is a full path; anything else is a name under the
        // standing folder. Either way the tier plays no part.
        return standing.rfind("assets/", 0) == 0 ? standing : std::string(STANDING_BASE_PATH) + standing;
    }
    const std::string id = key_text(character, "id");
    if (!is_core(id)) return "";
    // Core characters have one picture per stage: tiers 0 and 1 use stage 0, 2 and 3 use stage 2,
    // and 4 and up use stage 4.
    const int stage = tier >= 4 ? 4 : (tier >= 2 ? 2 : 0);
    // The leading %s takes the base path and "core8" is literal text, so the id x at tier 3 gives
    // the base path followed by core8/l2/x_l2.png.
    return eng::Log::format("%score8/l%d/%s_l%d.png", std::string(STANDING_BASE_PATH).c_str(), stage, id.c_str(), stage);
}

CharacterDb::Art CharacterDb::portrait_texture(const Json& character) {
    if (is_empty_record(character)) return nullptr;
    const std::string name = key_text(character, "portrait");
    if (name.empty()) return nullptr;
    ArtCache& cache = portrait_cache();
    auto it = cache.loaded.find(name);
    if (it != cache.loaded.end()) return it->second;
    // Checked before art_present, which would warn again for a file already known to be missing.
    if (cache.missing.count(name)) return nullptr;
    const std::string path = portrait_path(character);
    if (!art_present(cache, name, path, "portrait")) return nullptr;
    return load_art(cache, name, path);
}

// Each way of failing, from no path to a loader that returns null, ends in the portrait, so null
// comes back only when that has no art either.
CharacterDb::Art CharacterDb::standing_texture(const Json& character, int64_t tier) {
    if (is_empty_record(character)) return nullptr;
    const std::string path = standing_path(character, tier);
    if (path.empty()) return portrait_texture(character);
    ArtCache& cache = standing_cache();
    auto it = cache.loaded.find(path);
    if (it != cache.loaded.end()) return it->second;
    if (cache.missing.count(path)) return portrait_texture(character);
    if (!art_present(cache, path, path, "standing")) return portrait_texture(character);
    Art art = load_art(cache, path, path);
    return art ? art : portrait_texture(character);
}

// Reads the files again at once. The art caches with their missing marks, the translator and the
// art loader stay as they are.
void CharacterDb::reload() {
    roster().loaded = false;
    load_roster();
}

int64_t CharacterDb::bin_count(std::string_view faction) {
    const Faction* f = faction_of(loaded_roster(), faction);
    return f ? static_cast<int64_t>(f->bins.size()) : 0;
}

// Adds up the lists of the defined bins, so a borrowed character counts once for each bin it
// serves: two bins sharing one character give 2. Characters whose bin is not defined are left out
// unless borrowed.
int64_t CharacterDb::character_count(std::string_view faction) {
    const Faction* f = faction_of(loaded_roster(), faction);
    if (!f) return 0;
    int64_t total = 0;
    for (const Bin& bin : f->bins) {
        const std::vector<size_t>* list = find_list(f->bin_lists, bin.id);
        if (list) total += static_cast<int64_t>(list->size());
    }
    return total;
}

Json CharacterDb::roster_snapshot() {
    const Roster& r = loaded_roster();
    auto ids_of = [&r](const std::vector<size_t>& list) {
        Json ids = Json::array();
        for (size_t index : list) ids.push_back(key_text(r.records[index], "id"));
        return ids;
    };

    Json bins = Json::object();
    Json roles = Json::object();
    Json counts = Json::object();
    for (const auto& [name, f] : r.factions) {
        Json faction_bins = Json::array();
        for (const Bin& bin : f.bins) {
            const std::vector<size_t>* list = find_list(f.bin_lists, bin.id);
            faction_bins.push_back({{"id", bin.id},
                                    {"min", bin.min},
                                    {"max", bin.max},
                                    {"label", bin.label},
                                    {"characters", list ? ids_of(*list) : Json::array()}});
        }
        bins[name] = std::move(faction_bins);
        Json faction_roles = Json::object();
        for (const auto& [role, list] : f.role_lists) faction_roles[role] = ids_of(list);
        roles[name] = std::move(faction_roles);
        // Both calls go through loaded_roster again, but the roster is already loaded by then, so
        // r and the running loop stay valid.
        counts[name] = {{"bins", bin_count(name)}, {"characters", character_count(name)}};
    }

    // Each id once, as character_by_id answers it.
    Json characters = Json::array();
    Json art = Json::object();
    for (size_t i = 0; i < r.records.size(); ++i) {
        const Json& record = r.records[i];
        const std::string id = key_text(record, "id");
        // Passes only the record that by_id points at, which drops replaced ones. at finds every
        // id, since load_character stores the id along with the record.
        if (r.by_id.at(id) != i) continue;
        characters.push_back(record);
        Json standing = Json::array();
        for (int64_t tier = 0; tier <= LAST_TIER; ++tier) {
            const std::string path = standing_path(record, tier);
            // Several tiers can share one picture, so a path is added only once: a fixed standing
            // file gives one entry, a core character one for each stage.
            if (!path.empty() && std::find(standing.begin(), standing.end(), path) == standing.end()) {
                standing.push_back(path);
            }
        }
        art[id] = {{"portrait", portrait_path(record)}, {"standing", std::move(standing)}};
    }

    Json out = Json::object();
    out["bins"] = std::move(bins);
    out["roles"] = std::move(roles);
    out["counts"] = std::move(counts);
    out["personalities"] = r.personalities;
    out["characters"] = std::move(characters);
    out["art"] = std::move(art);
    return out;
}

// Lines are translated at every request and not stored, so a new translator takes effect with the
// next line.
void CharacterDb::set_translator(Translator t) { translator() = std::move(t); }

// Art already in the caches is kept; only later loads use the new loader.
void CharacterDb::set_art_loader(ArtLoader loader) { art_loader() = std::move(loader); }

void CharacterDb::reset_for_tests() {
    // Also clears the loaded flag, so the next lookup reads the files again.
    roster() = Roster{};
    portrait_cache() = ArtCache{};
    standing_cache() = ArtCache{};
    translator() = nullptr;
    art_loader() = nullptr;
}

}  // namespace lm
