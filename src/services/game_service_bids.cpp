// Collector bids: natural bids at opened-ratio checkpoints, the scratch-entry offer for blank opened
// stones, the collector card's maximum bid, and accepting or declining a pending bid.
#include <algorithm>

#include "data/character_db.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/sfx_service.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/item_config.h"

namespace lm {

namespace {

constexpr const char* COLLECTOR_CARD_ITEM_ID = "collector_card";

// A processed stone stays in the owned list, so being owned is not enough to show that a stone can
// still take a bid.
bool usable(const StoneData* stone) { return stone && !stone->sold && !stone->processed; }

// Text made only of whitespace gives an empty string; the early return is needed because there is
// no last character to measure to.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A bid at a fixed multiplier, without the card's yield: the chosen-one and lucky buyers.
int64_t fixed_multiplier_price(const StoneData& stone, double multiplier) {
    // The floor of 1 matters because a pending bid is recognised by a price above 0.
    return std::max<int64_t>(1, eng::round_half_away(stone.raw_current_appraisal_value() * multiplier));
}

}  // namespace

// ---- Multipliers and chance ----------------------------------------------------------------------

double GameService::_collector_bid_min_multiplier() const {
    const int64_t card = state.item_level(COLLECTOR_CARD_ITEM_ID);
    // The card's bonus is added before the permanent factor, so the factor scales both: 0.8 plus
    // 0.1 under a factor of 1.5 gives 1.35.
    return (EconomyConfig::collector_bid_min_multiplier() + ItemConfig::collector_bid_min_bonus(card)) *
           _permanent_infinite_item_multiplier("permanent_collector_mult");
}

double GameService::_collector_bid_max_multiplier() const {
    const int64_t card = state.item_level(COLLECTOR_CARD_ITEM_ID);
    const double max = (EconomyConfig::collector_bid_max_multiplier() + ItemConfig::collector_bid_max_bonus(card)) *
                       _permanent_infinite_item_multiplier("permanent_collector_mult");
    // Never falls below the minimum, so the random draws between the two always get an ordered
    // range, whatever the tuning and the card bonuses are.
    return std::max(_collector_bid_min_multiplier(), max);
}

double GameService::_collector_bid_chance(const StoneData& stone) const {
    const int64_t card = state.item_level(COLLECTOR_CARD_ITEM_ID);
    return EconomyConfig::collector_bid_chance_for_stone(&stone, ItemConfig::collector_chance_bonus(card));
}

// ---- Natural checkpoint bids ---------------------------------------------------------------------

int64_t GameService::evaluate_collector_bid() {
    StoneData* stone = selected_stone.get();
    // Either tutorial flag is enough to stop natural bids, and it does so before a checkpoint is
    // spent.
    if (!usable(stone) || tutorial_run_active || state.tutorial_run) return 0;
    const int64_t index = stone->next_bid_checkpoint_index();
    // A negative index means that no checkpoint is waiting at the present opened ratio.
    if (index < 0) return 0;
    // Spent at once, so a failed roll or a price under the threshold never comes back for this mark.
    stone->mark_bid_checkpoint(index);

    // The stream depends only on the stone, the checkpoint and the day, so reloading a save does
    // not give a new roll. Checkpoint 2 on day 3 adds 166 + 1497 = 1663 to the stone's seed. The
    // wrapping helpers let large seeds overflow in a defined way.
    eng::RandomStream rng(eng::wrap_add(stone->seed, eng::wrap_add(eng::wrap_mul(index, 83), eng::wrap_mul(state.day, 499))));
    // This roll takes the first number of the stream and the multiplier the second; swapping them
    // would change the bids that existing seeds give.
    if (rng.next_u01() > _collector_bid_chance(*stone)) return 0;
    const double multiplier = rng.next_real(_collector_bid_min_multiplier(), _collector_bid_max_multiplier());
    const int64_t price =
        EconomyConfig::collector_bid_price(stone, multiplier, state.item_level(COLLECTOR_CARD_ITEM_ID));
    // The threshold is checked against the price before the affinity bonus, so affinity raises
    // what a bid pays but not whether it appears. A refused price also clears whatever bid was
    // pending.
    if (!EconomyConfig::collector_should_show_natural_bid(stone, price)) {
        last_bid_price = 0;
        return 0;
    }
    // Kept beside the price because accepting the bid works out the character again from this
    // multiplier and the stone's seed.
    last_bid_multiplier = multiplier;
    last_bid_price = _pc_collector_bid_with_trade_bonus(stone, multiplier, price);
    if (EventBus* bus = _bus()) bus->publish_bid(last_bid_price, stone);
    return last_bid_price;
}

// ---- Scratch-entry offer -------------------------------------------------------------------------

std::vector<std::shared_ptr<StoneData>> GameService::_collector_entry_bid_candidates() const {
    std::vector<std::shared_ptr<StoneData>> out;
    for (const auto& stone : state.owned_stones) {
        // Only fully opened stones qualify; natural bids cover the ratios on the way there.
        if (!usable(stone.get()) || stone->opened_ratio < 1.0) continue;
        // One count above zero in any of the four is enough to make the stone not blank.
        if (stone->bo_count != 0 || stone->nuo_count != 0 || stone->dou_count != 0 || stone->color_band_count != 0) {
            continue;
        }
        // A stone that has had its entry offer is left out, so coming back to the scratch phase
        // does not repeat it.
        if (state.collector_entry_offer_seen(stone.get())) continue;
        out.push_back(stone);
    }
    return out;
}

int64_t GameService::offer_collector_bid_on_scratch_entry() {
    // The last condition protects a pending bid: a new offer would overwrite its price and move
    // the selection to another stone.
    if (phase != Phase::SCRATCH || tutorial_run_active || state.tutorial_run || last_bid_price > 0) return 0;
    const auto candidates = _collector_entry_bid_candidates();
    if (candidates.empty()) return 0;

    const int64_t owned = static_cast<int64_t>(state.owned_stones.size());
    // Read before this offer is recorded, so it counts only earlier offers and gives successive
    // offers on one day different seeds.
    const int64_t offered = static_cast<int64_t>(state.collector_entry_offer_stone_seeds.size());
    // On day 2 with three owned stones and one earlier offer, the seed is the run seed plus 15838
    // + 1293 + 37 = 17168. The same state therefore gives the same stone and the same price.
    eng::RandomStream rng(eng::wrap_add(
        state.run_seed, eng::wrap_add(eng::wrap_mul(state.day, 7919),
                                      eng::wrap_add(eng::wrap_mul(owned, 431), eng::wrap_mul(offered, 37)))));
    // The empty check above keeps the upper bound from becoming -1.
    const int64_t pick = rng.next_int(0, static_cast<int64_t>(candidates.size()) - 1);
    const std::shared_ptr<StoneData>& stone = candidates[static_cast<size_t>(pick)];
    selected_stone = stone;
    // Recorded as soon as the stone is picked, so the offer is used up whether the player accepts
    // or declines.
    state.mark_collector_entry_offer_seen(stone.get());

    double multiplier = 0.0;
    int64_t price = 0;
    // Tested first and without a draw, so a chosen-one stone can never fall to the lucky buyer or
    // to an ordinary price.
    if (EconomyConfig::is_chosen_one_stone(stone.get())) {
        multiplier = EconomyConfig::collector_chosen_one_multiplier();
        price = fixed_multiplier_price(*stone, multiplier);
    } else if (rng.next_u01() < EconomyConfig::collector_lucky_buyer_chance()) {
        multiplier = EconomyConfig::collector_lucky_buyer_multiplier();
        price = fixed_multiplier_price(*stone, multiplier);
    } else {
        // Reached after the lucky-buyer draw has failed, so this multiplier is the third number of
        // the stream, after the pick and that draw.
        multiplier = rng.next_real(_collector_bid_min_multiplier(), _collector_bid_max_multiplier());
        price = EconomyConfig::collector_bid_price(stone.get(), multiplier, state.item_level(COLLECTOR_CARD_ITEM_ID));
    }
    last_bid_multiplier = multiplier;
    last_bid_price = _pc_collector_bid_with_trade_bonus(stone.get(), multiplier, price);

    EventBus* bus = _bus();
    // The selection, multiplier and price are all set by now, so a listener that reads them back
    // during these notices sees the complete offer.
    if (bus) bus->publish_stone_changed(stone.get());
    if (bus) bus->publish_bid(last_bid_price, stone.get());
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    if (bus) bus->publish_run_changed();
    return last_bid_price;
}

// ---- The collector card and the maximum bid ------------------------------------------------------

void GameService::_offer_max_collector_bid() {
    // Checks only for a missing stone; whether it may be sold and whether a bid is already pending
    // are left to the caller. Nothing is drawn at random, since the card always brings the top
    // multiplier.
    StoneData* stone = selected_stone.get();
    if (!stone) return;
    const double multiplier = _collector_bid_max_multiplier();
    last_bid_multiplier = multiplier;
    last_bid_price = _pc_collector_bid_with_trade_bonus(
        stone, multiplier, EconomyConfig::collector_bid_price(stone, multiplier, state.item_level(COLLECTOR_CARD_ITEM_ID)));
    if (EventBus* bus = _bus()) bus->publish_bid(last_bid_price, stone);
    if (SfxService* sfx = _sfx()) sfx->play_talk();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
}

bool GameService::use_collector_card_on_selected_stone() {
    // Each refusal returns before the daily use is counted, so a failed attempt costs nothing.
    if (!usable(selected_stone.get())) {
        _toast("没有能出价的原石");
        return false;
    }
    if (last_bid_price > 0) {
        _toast("藏家已经在出价");
        return false;
    }
    if (state.item_level(COLLECTOR_CARD_ITEM_ID) <= 0) {
        _toast("还没有藏家名片");
        return false;
    }
    if (collector_calls_left() <= 0) {
        _toast("今日名片次数已用完");
        return false;
    }
    // Counted before the offer is made, because the offer announces a run change and listeners
    // should see the use already spent.
    state.mark_item_used(COLLECTOR_CARD_ITEM_ID);
    _offer_max_collector_bid();
    return true;
}

int64_t GameService::collector_calls_left() const {
    const int64_t card = state.item_level(COLLECTOR_CARD_ITEM_ID);
    if (card <= 0) return 0;
    // The clamp covers a use count above the allowance, which would otherwise show as a negative
    // number of calls.
    return std::max<int64_t>(0, ItemConfig::collector_daily_free_calls(card) - state.item_used_today(COLLECTOR_CARD_ITEM_ID));
}

// ---- Accept and decline --------------------------------------------------------------------------

bool GameService::accept_collector_bid() {
    // A copy of the shared pointer, not a reference: the stone is taken off the owned list and
    // deselected below, yet its seed is still needed to find the character.
    const std::shared_ptr<StoneData> stone = selected_stone;
    if (!stone || last_bid_price <= 0) return false;
    // Only a stone the player owns and still holds can be sold to a collector.
    const auto& held = state.owned_stones;
    // Compared by pointer, so a market stone or an equal copy does not pass. The stale price is
    // cleared too, so the same bid cannot block later offers.
    if (stone->sold || std::find(held.begin(), held.end(), stone) == held.end()) {
        last_bid_price = 0;
        return false;
    }
    const int64_t bid = last_bid_price;
    // Cleared before the money moves, so a listener of the cash notice cannot accept the same bid again.
    last_bid_price = 0;
    // Set before the payment, so code reacting to the cash change already finds the stone
    // unusable.
    stone->sold = true;
    if (EconomyService* economy = _economy()) economy->earn(&state, bid);
    // Saturating addition keeps a huge day total at the limit instead of letting it overflow.
    state.cash_earned_today = eng::sat_add(state.cash_earned_today, bid);
    auto& owned = state.owned_stones;
    owned.erase(std::remove(owned.begin(), owned.end(), stone), owned.end());

    // Must run before the new offer at the end, which may overwrite the multiplier. This is the
    // multiplier that priced the bid, so the trade is credited to the character it was quoted for.
    const std::string affinity = _record_pc_character_trade(_collector_character_id_for(stone.get(), last_bid_multiplier));
    _toast(eng::Log::format("藏家收走原石，进账 %lld", static_cast<long long>(bid)) +
           (affinity.empty() ? "" : "；" + affinity));
    if (SfxService* sfx = _sfx()) sfx->play_open_store();
    selected_stone.reset();
    _select_first_open_stone();
    if (EventBus* bus = _bus()) bus->publish_run_changed();
    // Comes last, once the sale is complete and announced; it may select another blank stone and
    // leave a new bid pending when this returns.
    offer_collector_bid_on_scratch_entry();
    return true;
}

void GameService::decline_collector_bid() {
    // Clearing the price alone withdraws the bid; the multiplier may stay, as it is read only
    // together with a price above 0.
    last_bid_price = 0;
    _toast("继续自己开");
    if (SfxService* sfx = _sfx()) sfx->play_click_stone();
}

// ---- Collector characters ------------------------------------------------------------------------

std::string GameService::_collector_character_id_for(const StoneData* stone, double multiplier) const {
    if (!stone) return "";
    const std::string_view faction = CharacterDb::FACTION_COLLECTOR;
    eng::Json character;
    // Tested before the lucky buyer, so a multiplier that reaches both sentinels counts as the
    // chosen one. The special buyers are recognised by the size of the multiplier alone, so no
    // separate record of the kind of bid is needed.
    if (multiplier >= COLLECTOR_CHOSEN_ONE_SENTINEL_MULTIPLIER) {
        character = CharacterDb::pick_by_role(faction, "chosen_one_buyer", stone->seed);
    } else if (multiplier >= COLLECTOR_LUCKY_BUYER_SENTINEL_MULTIPLIER) {
        // Every branch passes the stone's seed instead of drawing a new number, so pricing and
        // accepting can ask separately for the same character.
        character = CharacterDb::pick_by_role(faction, "lucky_buyer", stone->seed);
    } else if (EconomyConfig::is_low_value_stone(stone)) {
        character = CharacterDb::pick_by_role(faction, "stone_lover", stone->seed);
    } else {
        character = CharacterDb::pick_collector(multiplier, stone->seed);
    }
    return _character_id_from_dict(character);
}

std::string GameService::_character_id_from_dict(const eng::Json& character) {
    // Anything but an object holding a text id gives an empty string, so a failed pick needs no
    // check by the caller.
    if (!character.is_object()) return "";
    const auto it = character.find("id");
    if (it == character.end() || !it->is_string()) return "";
    return trimmed(it->get<std::string>());
}

}  // namespace lm
