/*
 * Puts the run controller's services into the main registry at start-up and drains their pending
 * saves at exit. Registration and starting are separate passes, and before_exit looks the services
 * up again, so it copes with any that were not installed.
 */
#include "services/logic_services.h"

#include <memory>

#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "services/stone_pack_market_source.h"

namespace lm {

bool LogicServices::install(bool save_files) {
    eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
    // The save service's name is checked even when save files are off, and all checks come before
    // the first add.
    if (registry.has(SaveService::SERVICE_NAME) || registry.has(EconomyService::SERVICE_NAME) ||
        registry.has(EventBus::SERVICE_NAME) || registry.has(GameService::SERVICE_NAME)) {
        return false;
    }
    // First, so the wallets find the diamond balance and the other services the settings as they start.
    if (save_files) registry.add(SaveService::SERVICE_NAME, std::make_unique<SaveService>());
    EconomyService* economy = registry.add(EconomyService::SERVICE_NAME, std::make_unique<EconomyService>());
    registry.add(EventBus::SERVICE_NAME, std::make_unique<EventBus>());
    GameService* game = registry.add(GameService::SERVICE_NAME, std::make_unique<GameService>());
    game->set_pack_market_source(&StonePackMarketSource::shared());
    economy->start();
    game->start();
    return true;
}

bool LogicServices::before_exit() {
    // This goes first because it can hand the writer one more run save, which flush_writes then
    // waits for.
    if (GameService* game = eng::find_service<GameService>()) game->flush_pending_autosave();
    SaveService* saves = eng::find_service<SaveService>();
    return !saves || saves->flush_writes();
}

}  // namespace lm
