/*
 * Brings the run controller to its starting state, keeps the list of renderer hooks and wraps the
 * service lookups. Lookups ask the registry on each call and store no pointer.
 */
#include "services/game_service.h"

#include <algorithm>

#include "services/ad_platform.h"
#include "services/day_asset_presentation.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/leaderboard_submissions.h"
#include "services/save_store.h"
#include "services/sfx_service.h"

namespace lm {

GameService::GameService() = default;

GameService::~GameService() = default;

void GameService::start() {
    state.reset();
    state.start_new_day();
    _reset_day_asset_progress();
    in_lobby = true;
    // Connected last, so the autosave handler first runs with the fresh state and the lobby flag
    // in place.
    if (EventBus* bus = _bus()) bus->run_changed.connect(*this, [this] { _on_run_changed_for_autosave(); });
}

// Null and repeated pointers are ignored, so a renderer added twice is listed once and a single
// removal is enough.
void GameService::add_day_asset_presentation(DayAssetPresentation* presentation) {
    if (!presentation) return;
    if (std::find(_presentations.begin(), _presentations.end(), presentation) != _presentations.end()) return;
    _presentations.push_back(presentation);
}

// Removing a pointer that was not added changes nothing, and the others keep their order.
void GameService::remove_day_asset_presentation(DayAssetPresentation* presentation) {
    std::erase(_presentations, presentation);
}

EventBus* GameService::_bus() { return eng::find_service<EventBus>(); }
EconomyService* GameService::_economy() { return eng::find_service<EconomyService>(); }
SfxService* GameService::_sfx() { return eng::find_service<SfxService>(); }
SaveStore* GameService::_saves() { return eng::find_service<SaveStore>(); }
LeaderboardSubmissions* GameService::_leaderboard() { return eng::find_service<LeaderboardSubmissions>(); }
AdPlatform* GameService::_ad_platform() { return eng::find_service<AdPlatform>(); }

void GameService::_toast(const std::string& text) {
    if (EventBus* bus = _bus()) bus->publish_toast(text);
}

}  // namespace lm
