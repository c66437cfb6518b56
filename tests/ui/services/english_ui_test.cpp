// With the language set to English, no screen shows Chinese. Every registered screen is built and
// walked; until the run's screens exist, the board of everything the run controller and the roster
// hand the screens to show (toasts, loading steps, names, offers and lines, from three played days)
// stands in for them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/character_db.h"
#include "data/phase.h"
#include "engine/core/json_reader.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "english_ui_walker.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services_fixture.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/pc_meta_config.h"
#include "ui/services/localization_service.h"

namespace {

using presentation_testing::EnglishUiWalker;

// ---- The run's messages board ---------------------------------------------------------------------

constexpr float BRUSH_RADIUS = 0.05f;
// Slightly under 0.05 * sqrt(2) = 0.0707, so circles of BRUSH_RADIUS on a square grid of this step
// leave no gap between four neighbours. A larger step needs a larger radius.
constexpr float BRUSH_STEP = 0.07f;

// Opens the selected stone with the brush, answering bids at the checkpoints: every other bid taken.
void scratch_open(lm::GameService& game, const std::shared_ptr<lm::StoneData>& stone, int& bids) {
    // Clears whatever bid is up and returns at once when there is none. It loops until no bid or
    // no selected stone is left, so it relies on both answers ending the bid they respond to.
    auto answer = [&] {
        while (game.last_bid_price > 0 && game.selected_stone) {
            // The counter belongs to play_days and runs on across stones and days: bid 1 is
            // declined, bid 2 accepted, bid 3 declined. Restarting it per stone would decline the
            // first bid on each one.
            if (++bids % 2 == 0) {
                game.accept_collector_bid();
            } else {
                game.decline_collector_bid();
            }
        }
    };
    // Stamp centres run 0.035, 0.105 and so on up to 0.945, which is 14 per axis and at most 196
    // stamps. Both loops stop early once the stone counts as fully open.
    for (float v = BRUSH_STEP * 0.5f; v < 1.0f && stone->opened_ratio < 1.0; v += BRUSH_STEP) {
        for (float u = BRUSH_STEP * 0.5f; u < 1.0f && stone->opened_ratio < 1.0; u += BRUSH_STEP) {
            stone->stamp_scratch_detailed({u, v}, BRUSH_RADIUS, 16);
            // Asks for a bid until one comes up or no checkpoint is left. The selection is
            // compared too, because the evaluation acts on the game's selected stone rather than
            // on the parameter. Each call has to raise a bid or use up a checkpoint, otherwise
            // this would not end.
            while (game.last_bid_price <= 0 && game.selected_stone == stone && stone->next_bid_checkpoint_index() >= 0) {
                game.evaluate_collector_bid();
            }
            answer();
            // An accepted bid can sell the stone, and a sold one must not be scratched or forced
            // open.
            if (stone->sold) return;
        }
    }
    // The grid may end short of a full opening, and the processing step of play_days skips stones
    // below 1.0, so the rest is opened here. The last answer leaves no bid pending for the next
    // stone.
    if (stone->opened_ratio < 1.0) stone->force_open();
    answer();
}

// Plays three days on a fixed seed, trying the refusals too, and collects every text meant for the
// player in the order it came.
std::vector<std::string> play_days(lm::GameService& game, lm::EventBus& bus) {
    std::vector<std::string> texts;
    // Both listeners are connected before the run starts, so messages sent during the start are
    // collected as well.
    eng::ConnectionId toasts = bus.toast_requested.connect([&](const std::string& t) { texts.push_back(t); });
    eng::ConnectionId steps = game.day_assets_progress_changed.connect(
        [&](double, const std::string& status) { texts.push_back(status); });
    game.start_new_run(424242);
    int bids = 0;
    for (int day = 0; day < 3 && game.phase != lm::Phase::RESULT; ++day) {
        game.use_loupe_on_market_stone(0);
        // The index moves on only after a refusal. A bought stone is expected to leave the list,
        // which puts the next one at the same index: after buying 0 of three, the former 1 is the
        // new 0.
        for (size_t i = 0; i < game.state.generated_stones.size();) {
            const lm::StoneData* stone = game.state.generated_stones[i].get();
            if (!game.buy_stone(static_cast<int64_t>(i), stone)) ++i;
        }
        texts.push_back(lm::phase_title(game.phase));
        game.continue_phase();
        game.produce_selected_stone_shapes();  // refused before the stone is open
        // A copy, because a bid accepted in scratch_open can change the owned list during the
        // loop. The shared pointers also keep each stone alive until its turn is over.
        std::vector<std::shared_ptr<lm::StoneData>> owned = game.state.owned_stones;
        for (const auto& stone : owned) {
            if (!stone || stone->sold || stone->opened_ratio >= 1.0) continue;
            game.select_stone(stone);
            texts.push_back(stone->display_name);
            scratch_open(game, stone, bids);
        }
        texts.push_back(lm::phase_title(game.phase));
        game.continue_phase();
        game.use_resin_on_selected_stone();
        // Copied again, since producing pieces may change the owned list. Only fully open stones
        // that are neither sold nor processed get this far.
        for (const auto& stone : std::vector<std::shared_ptr<lm::StoneData>>(game.state.owned_stones)) {
            if (!stone || stone->sold || stone->processed || stone->opened_ratio < 1.0) continue;
            game.select_stone(stone);
            // The status is read before and after the shapes are placed, to catch the reason given
            // for an empty stone as well as the one for a filled one.
            texts.push_back(game.selected_stone_craft_status(true).reason);
            for (const auto& blueprint : lm::CraftBlueprintLibrary::all_blueprints()) {
                // A blueprint for which no position is found on this stone is left out.
                if (const auto placement = stone->auto_craft_position(blueprint->id)) {
                    stone->add_craft_shape(blueprint->id, *placement);
                }
            }
            texts.push_back(game.selected_stone_craft_status(true).reason);
            for (const auto& piece : game.produce_selected_stone_shapes()) texts.push_back(piece->jewelry_name);
        }
        texts.push_back(lm::phase_title(game.phase));
        // The phase is looked up afresh before each step, so a run already selling is not pushed
        // past it, and one still in SCRATCH is moved on by finish_processing.
        if (game.phase != lm::Phase::SELL) game.continue_phase();
        if (game.phase == lm::Phase::SCRATCH) game.finish_processing();
        texts.push_back(lm::phase_title(game.phase));
        // Offers 0, 3, 6 and 9 are countered twice, 1, 4, 7 and 10 declined, 2, 5, 8 and 11
        // accepted. The cap of 12 ends the loop even if a new offer follows every answer.
        for (int offers = 0; offers < 12 && game.state.current_customer_offer > 0; ++offers) {
            if (offers % 3 == 0) {
                game.counter_customer_offer();
                game.counter_customer_offer();
            } else if (offers % 3 == 1) {
                game.decline_customer_offer();
            } else {
                game.accept_customer_offer();
            }
        }
        game.sell_available_jewelry();
        game.request_customer_offer();
        game.continue_phase();
        texts.push_back(lm::phase_title(game.phase));
        // Unpaid rent ends the play early. The break still reaches the disconnects below, and the
        // texts gathered so far are returned.
        if (!game.pay_rent()) break;
        texts.push_back(lm::phase_title(game.phase));
        for (size_t i = 0; i < game.state.shop_items.size(); ++i) {
            // Name and description are taken before the purchase, which may change the entry.
            texts.push_back(game.state.shop_items[i].display_name);
            texts.push_back(game.state.shop_items[i].description);
            game.buy_shop_item(static_cast<int64_t>(i));
        }
        game.cash_refresh_shop();
        game.continue_phase();
    }
    // The listeners hold a reference to the local list of texts, so they must be gone before this
    // function returns. Bus and game outlive it and would otherwise write into a destroyed vector.
    bus.toast_requested.disconnect(toasts);
    game.day_assets_progress_changed.disconnect(steps);
    return texts;
}

// Every line of the roster, filled as the offers fill them.
std::vector<std::string> roster_lines(const std::string& stone_name, const std::string& jewelry_name) {
    std::vector<std::string> texts;
    const eng::Json roster = lm::CharacterDb::roster_snapshot();
    const eng::Json names = {{"stone_name", stone_name}, {"jewelry_name", jewelry_name}};
    for (const auto& character : roster["characters"]) {
        texts.push_back(eng::JsonReader::read_string(character, "name", ""));
        texts.push_back(lm::CharacterDb::personality_label(character));
        // Each character gives 30 texts: name and personality, 6 buckets of 3 variants, then 5
        // affinity tiers of 2 variants.
        for (const char* bucket : {"first_offer", "premium", "low", "stone_lover", "lucky_buyer", "chosen_one"}) {
            for (int variant = 0; variant < 3; ++variant) {
                texts.push_back(lm::CharacterDb::pick_catchphrase(character, bucket, 1280 + variant, variant, names));
            }
        }
        for (int tier = 0; tier < 5; ++tier) {
            for (int variant = 0; variant < 2; ++variant) texts.push_back(lm::CharacterDb::affinity_line(character, tier, variant));
        }
    }
    for (const auto& [faction, bins] : roster["bins"].items()) {
        for (const auto& bin : bins) texts.push_back(eng::JsonReader::read_string(bin, "label", ""));
    }
    for (int tier = 0; tier < 5; ++tier) texts.push_back(lm::PcMetaConfig::affinity_tier_name(tier));
    for (const auto& field : lm::FieldConfig::fields()) texts.push_back(eng::JsonReader::read_string(field, "name", ""));
    for (const auto& blueprint : lm::CraftBlueprintLibrary::all_blueprints()) texts.push_back(blueprint->display_name);
    return texts;
}

// Returns void because ASSERT_TRUE needs that. The services come from the registry, since a
// builder is handed nothing but the root, so the fixture's overrides must be in place before it
// runs.
void build_run_messages(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* bus = eng::find_service<lm::EventBus>();
    ASSERT_TRUE(game && bus);
    std::vector<std::string> texts = play_days(*game, *bus);
    // Chinese fallbacks for a run that leaves no stone or jewelry behind. Otherwise the last
    // non-null entry of each list supplies the name.
    std::string stone_name = "原石";
    std::string jewelry_name = "无事牌";
    for (const auto& stone : game->state.generated_stones) {
        if (stone) stone_name = stone->display_name;
    }
    for (const auto& piece : game->state.display_jewelry) {
        if (piece) jewelry_name = piece->jewelry_name;
    }
    for (std::string& line : roster_lines(stone_name, jewelry_name)) texts.push_back(std::move(line));

    auto* column = root.make_child<eng::VBoxContainer>("RunMessages");
    // Blank and repeated texts get no label, so the number of labels is the number of distinct
    // messages.
    std::set<std::string> seen;
    for (const std::string& text : texts) {
        if (!text.empty() && seen.insert(text).second) column->make_child<eng::Label>("", text);
    }
}

// Initialising this constant is what registers the board, before any test body runs.
const int run_messages_registered = EnglishUiWalker::add("run messages", build_run_messages);

// ---- The check ------------------------------------------------------------------------------------

class EnglishUi : public presentation_testing::ServicesTest {
protected:
    void SetUp() override {
        lm::SaveService& saves = install_save_service();
        // Stored before the test creates the localization service, which reads its preference when
        // constructed.
        saves.set_language_preference("en");
        scopes.push_back(std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                          lm::EconomyService::SERVICE_NAME, economy));
        scopes.push_back(std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                          lm::EventBus::SERVICE_NAME, bus));
        scopes.push_back(std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                          lm::GameService::SERVICE_NAME, game));
        // Started only after all three overrides are in place, so a lookup made while starting
        // finds this fixture's instances.
        economy.start();
        game.start();
    }
    void TearDown() override {
        // The translator is static state and would outlive this test. It is cleared before the
        // localization service goes, and the overrides are then undone newest first.
        lm::CharacterDb::set_translator(nullptr);
        l10n.reset();
        while (!scopes.empty()) scopes.pop_back();
    }

    lm::EconomyService economy;
    lm::EventBus bus;
    lm::GameService game;
    // Declared after the services, so the overrides are destroyed before the objects they refer
    // to.
    std::vector<std::unique_ptr<eng::ServiceRegistry::Override>> scopes;
    std::unique_ptr<lm::LocalizationService> l10n;
};

TEST_F(EnglishUi, NoScreenShowsChinese) {
    // With no screens registered the loop below would check nothing and the test would pass.
    ASSERT_FALSE(EnglishUiWalker::screens().empty());
    (void)run_messages_registered;
    l10n = std::make_unique<lm::LocalizationService>(&tree);
    ASSERT_EQ(l10n->get_locale(), "en");
    // Roster lines translate as the game's presentation services have them.
    lm::CharacterDb::set_translator([](const std::string& source) { return lm::LocalizationService::translate(source); });
    // Found by name, as in the game: texts drawn or built piece by piece translate through it.
    eng::ServiceRegistry::Override l10n_scope(eng::ServiceRegistry::main(), lm::LocalizationService::SERVICE_NAME,
                                              *l10n);
    for (const auto& [name, build] : EnglishUiWalker::screens()) {
        auto* screen = tree.root()->make_child<eng::Control>(name);
        build(*screen);
        // Controls get their translation at the end of a frame or at a later refresh, so texts
        // read straight after the build would still be Chinese.
        frames_for(300);
        const std::vector<std::string> texts = EnglishUiWalker::readable_texts(*screen);
        // Guards against a screen that passes because it is nearly empty: 20 texts fail, 21 are
        // enough. As an EXPECT it lets the remaining screens be checked too.
        EXPECT_GT(texts.size(), 20u) << name;
        std::vector<std::string> chinese;
        for (const std::string& t : texts) {
            if (EnglishUiWalker::looks_chinese(t)) chinese.push_back(t);
        }
        std::string listed;
        for (const std::string& t : chinese) listed += "\n  " + t;
        EXPECT_TRUE(chinese.empty()) << name << " shows " << chinese.size() << " Chinese texts:" << listed;
        // The removal is queued, and the extra frame lets it happen before the next screen is
        // built.
        screen->queue_free();
        frame();
    }
}

}  // namespace
