// Installing the presentation services: found by their names (the sound effects where the run
// controller looks), and gone again after the exit step.
#include <gtest/gtest.h>

#include "data/character_db.h"
#include "engine/core/utf8.h"
#include "engine/platform/audio_server.h"
#include "engine/platform/null_audio_backend.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/sfx_service.h"
#include "services_fixture.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/localization_service.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/services/music_service.h"
#include "ui/services/pc_window_service.h"
#include "ui/services/presentation_services.h"

namespace {

class PresentationServicesInstall : public presentation_testing::ServicesTest {};

// The language preference goes into the save service before install runs, so the locale check
// below reads back "en" even though the fixture fixes the system locale to none. The body then
// follows the life of the services in order: install, use, exit step, gone.
TEST_F(PresentationServicesInstall, RegistersEveryServiceOnceAndTheExitStepRemovesThem) {
    install_save_service();
    ASSERT_TRUE(save->set_language_preference("en"));
    eng::AudioServer audio(true);
    ASSERT_TRUE(lm::PresentationServices::install(tree, nullptr, &audio));
    // The second call is refused as a whole; the lookups below still find the services of the
    // first one.
    EXPECT_FALSE(lm::PresentationServices::install(tree, nullptr, &audio));  // names taken

    auto* l10n = eng::find_service<lm::LocalizationService>();
    ASSERT_NE(l10n, nullptr);
    EXPECT_EQ(l10n->get_locale(), "en");
    EXPECT_NE(eng::find_service<lm::MiniGameLayoutService>(), nullptr);
    EXPECT_NE(eng::find_service<lm::MusicService>(), nullptr);
    EXPECT_NE(eng::find_service<lm::PcWindowService>(), nullptr);
    // The run controller's seam finds the sound effects; the wallets' pay sound plays through them.
    auto* sfx = dynamic_cast<lm::AudioSfxService*>(eng::find_service<lm::SfxService>());
    ASSERT_NE(sfx, nullptr);
    lm::EconomyService economy;
    // The override is declared after the economy it registers, so it is destroyed first and the
    // registry never holds a dangling wallet.
    eng::ServiceRegistry::Override economy_scope(eng::ServiceRegistry::main(), lm::EconomyService::SERVICE_NAME, economy);
    lm::RunState state;
    state.cash = 100;
    // Spending 40 of the 100 cash succeeds, and that single payment is expected to leave exactly
    // one PLAY record.
    ASSERT_TRUE(economy.spend(&state, 40));
    const auto plays = audio.null_backend()->records_of(eng::AudioRecord::Action::PLAY);
    // An ASSERT, because the next line indexes plays[0] and must not run on an empty list.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "assets/audio/sfx/Pay.ogg");
    // Roster lines come out translated.
    const eng::Json zhou = lm::CharacterDb::character_by_id("collector_lao_zhou");
    const std::string line = lm::CharacterDb::pick_catchphrase(zhou, "first_offer", 120, 1);
    EXPECT_FALSE(eng::Utf8::contains_han(line)) << line;

    lm::PresentationServices::before_exit();
    for (const char* name : {"LocalizationService", "MiniGameLayoutService", "MusicService", "PcWindowService",
                             "SfxService"}) {
        EXPECT_FALSE(eng::ServiceRegistry::main().has(name)) << name;
    }
    // The same call with the same arguments gave a line without Han characters while the services
    // were installed. Getting Han text now shows that the translation came from them and that the
    // roster row itself was not changed.
    EXPECT_TRUE(eng::Utf8::contains_han(lm::CharacterDb::pick_catchphrase(zhou, "first_offer", 120, 1)));
}

}  // namespace
