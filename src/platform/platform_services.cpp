#include "platform/platform_services.h"

#include <memory>

#include "engine/core/service_registry.h"
#include "platform/build_profile_service.h"
#include "platform/platform_environment.h"
#include "platform/platform_service.h"
#include "platform/steam_service.h"
#include "ui/services/localization_service.h"

namespace lm {

bool PlatformServices::install() { return install(PlatformEnvironment::system()); }

bool PlatformServices::install(PlatformEnvironment& environment) {
    eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
    if (registry.has(BuildProfileService::SERVICE_NAME) || registry.has(PlatformService::SERVICE_NAME) ||
        registry.has(SteamService::SERVICE_NAME)) {
        return false;
    }
    registry.add(BuildProfileService::SERVICE_NAME, std::make_unique<BuildProfileService>());
    PlatformService* platform =
        registry.add(PlatformService::SERVICE_NAME, std::make_unique<PlatformService>(environment));
    platform->start();
    registry.add(SteamService::SERVICE_NAME, std::make_unique<SteamService>(environment.native_singletons()));
    if (auto* l10n = eng::find_service<LocalizationService>()) {
        // Looked up at each question (the service may be gone), and asked only where the binding is
        // present, so a build without it logs its one start warning and no more.
        l10n->set_storefront_language_query([] {
            SteamService* steam = eng::find_service<SteamService>();
            return steam && steam->has_binding() ? steam->get_current_game_language() : std::string();
        });
    }
    return true;
}

void PlatformServices::before_exit() {
    if (PlatformService* platform = eng::find_service<PlatformService>()) platform->shut_down_ads();
}

}  // namespace lm
