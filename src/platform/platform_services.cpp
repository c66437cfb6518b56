#include "platform/platform_services.h"

#include <memory>

#include "engine/core/service_registry.h"
#include "platform/analytics_service.h"
#include "platform/build_profile_service.h"
#include "platform/leaderboard_service.h"
#include "platform/platform_environment.h"
#include "platform/platform_service.h"
#include "platform/steam_service.h"
#include "platform/taptap_apk_bridge.h"
#include "platform/taptap_mini_bridge.h"
#include "ui/services/localization_service.h"

namespace lm {

bool PlatformServices::install() { return install(PlatformEnvironment::system()); }

bool PlatformServices::install(PlatformEnvironment& environment) {
    eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
    for (const char* name : {BuildProfileService::SERVICE_NAME, TapTapMiniBridge::SERVICE_NAME,
                             TapTapApkBridge::SERVICE_NAME, PlatformService::SERVICE_NAME, AnalyticsService::SERVICE_NAME,
                             SteamService::SERVICE_NAME, LeaderboardService::SERVICE_NAME}) {
        if (registry.has(name)) return false;
    }
    registry.add(BuildProfileService::SERVICE_NAME, std::make_unique<BuildProfileService>());
    // The bridges before the platform service, so "lm_app_start" reaches a TapTap host.
    registry.add(TapTapMiniBridge::SERVICE_NAME, std::make_unique<TapTapMiniBridge>(environment));
    registry.add(TapTapApkBridge::SERVICE_NAME, std::make_unique<TapTapApkBridge>(environment));
    PlatformService* platform =
        registry.add(PlatformService::SERVICE_NAME, std::make_unique<PlatformService>(environment));
    platform->start();
    // After the platform service, so "lm_runtime_ready" reaches the host.
    registry.add(AnalyticsService::SERVICE_NAME, std::make_unique<AnalyticsService>())->start();
    registry.add(SteamService::SERVICE_NAME, std::make_unique<SteamService>(environment.native_singletons()));
    registry.add(LeaderboardService::SERVICE_NAME, std::make_unique<LeaderboardService>(environment));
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
