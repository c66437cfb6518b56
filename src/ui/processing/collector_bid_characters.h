// Who bids for a stone on the collector bid card and what they say: the collector chosen by the bid's
// multiplier and the stone (the same order the game service credits an accepted bid to), the quote
// bucket their line comes from, their display name, the affinity tier their standing art is drawn at,
// and the line itself with the stone's name in it. Reads only its arguments and the character roster.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/json_reader.h"

namespace lm {

class SaveService;
class StoneData;

class CollectorBidCharacters {
public:
    CollectorBidCharacters() = delete;

    static constexpr const char* FALLBACK_NAME = "藏家";
    static constexpr const char* FALLBACK_STONE_NAME = "这块料";

    // The collector of a bid at multiplier for the stone (a multiplier at or above the game service's
    // lucky or chosen-one sentinel picks those buyers); an empty record without a stone.
    static eng::Json collector_character_for(const StoneData* stone, double multiplier);
    // "first_offer", "chosen_one", "lucky_buyer", "stone_lover", "premium" or "low".
    static std::string collector_quote_bucket_for(const StoneData* stone, double multiplier);
    // The record's name, else "藏家".
    static std::string display_name(const eng::Json& character);
    // The tier the standing art is drawn at: 0 unless the meta surface is on and the record is a core
    // character, whose saved affinity tier it is then.
    static int64_t affinity_tier_for(const eng::Json& character, bool meta_visible, SaveService* saves);
    // The collector's line for the bid, ready for a rich-text label: the template's own colour markup
    // kept, the stone's name and the price shown literally; "%d 收了。" when the roster has no line.
    static std::string collector_description_for(const StoneData* stone, int64_t bid_price, double multiplier);
};

}  // namespace lm
