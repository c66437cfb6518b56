// Roster of the collectors and customers who trade with the stall: price bins, deterministic picks,
// lines and art. Static, loaded on first use from the two character files and kept for the process;
// the run controller picks characters through it and the screens read their names, lines and art.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class CharacterDb {
public:
    static constexpr std::string_view CONFIG_PATH = "config/character_db.json";
    static constexpr std::string_view AFFINITY_PACK_PATH = "config/character_db_affinity_pack.json";
    static constexpr std::string_view PORTRAIT_BASE_PATH = "assets/ui/portraits/";
    static constexpr std::string_view STANDING_BASE_PATH = "assets/ui/standing/";
    static constexpr std::string_view FACTION_COLLECTOR = "collector";
    static constexpr std::string_view FACTION_CUSTOMER = "customer";

    // Art as the registered loader made it (a texture in the game); empty for none.
    using Art = std::shared_ptr<const void>;
    // Gets a resource path relative to the resource root ("assets/ui/portraits/x.png").
    using ArtLoader = std::function<Art(const std::string& resource_path)>;
    // Translates a player-facing text by its source text.
    using Translator = std::function<std::string(const std::string& source)>;

    // Picks. Every pick answers a record with at least "id", "faction" and "name" (the faction's
    // fallback record when nothing fits); the same arguments always answer the same record.
    static eng::Json pick_collector(double multiplier, int64_t stable_seed);
    static eng::Json pick_customer(double multiplier, int64_t stable_seed);
    static eng::Json pick_by_role(std::string_view faction, std::string_view role, int64_t stable_seed);
    // The loaded record of the trimmed id, or an empty object.
    static eng::Json character_by_id(std::string_view character_id);
    // The loaded core characters in their display order.
    static std::vector<eng::Json> pc_core_characters();

    // Lines. "" when the record has nothing; callers then show lines of their own.
    static std::string personality_label(const eng::Json& character);
    static std::string affinity_line(const eng::Json& character, int64_t tier, int64_t variant_seed = 0);
    // Fills "{price}" with the price and "{key}" with each value of `replacements` (an object).
    static std::string pick_catchphrase(const eng::Json& character, std::string_view bucket, int64_t price,
                                        int64_t variant_seed, const eng::Json& replacements = eng::Json::object());

    // Art. Missing files are warned about once per process and not looked for again.
    static Art portrait_texture(const eng::Json& character);
    // The standing art of the tier's stage, else the portrait.
    static Art standing_texture(const eng::Json& character, int64_t tier = 0);
    // The resource path standing_texture looks for; "" when the record has none.
    static std::string standing_path(const eng::Json& character, int64_t tier);

    // Roster.
    static void reload();
    static int64_t bin_count(std::string_view faction);
    static int64_t character_count(std::string_view faction);
    // The loaded roster for inspection: bins with their characters, roles, personalities,
    // characters by id and the art paths each one looks for.
    static eng::Json roster_snapshot();

    // Hooks registered by the presentation services; with none, texts stay as written and no art loads.
    static void set_translator(Translator translator);
    static void set_art_loader(ArtLoader loader);

    // Forgets the roster, the art caches and both hooks.
    static void reset_for_tests();
};

}  // namespace lm
