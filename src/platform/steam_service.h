// Ties the desktop storefront build to Steam through the Steamworks binding's native object "Steam":
// initialises the Steam API for the demo build's application number when it is made (and again at
// each later operation until one initialisation succeeds), opens web pages in the Steam overlay and
// answers the current game language, keeping the text of its last error. On builds without the
// binding the start logs one warning and every operation answers false or "". Registered as
// "SteamService".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/service_registry.h"
#include "platform/host_object.h"
#include "platform/native_singletons.h"

namespace lm {

class SteamService : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "SteamService";
    static constexpr const char* STEAM_SINGLETON_NAME = "Steam";
    static constexpr int64_t DEMO_STEAM_APP_ID = 3516020;
    static constexpr int64_t STEAM_INIT_OK = 0;

    // Tries the first initialisation at once.
    explicit SteamService(NativeSingletons& singletons = NativeSingletons::main());

    // True when the page was handed to the Steam overlay.
    bool open_web_page_in_overlay(const std::string& url);
    // The game language Steam reports, lower-cased; "" when it cannot be learned.
    std::string get_current_game_language();
    bool is_initialized() const { return _initialized; }
    // Whether the binding registered its "Steam" object at all (without it every operation fails).
    bool has_binding() const { return _singletons.has_singleton(STEAM_SINGLETON_NAME); }
    const std::string& get_last_error() const { return _last_error; }

private:
    bool _initialize();
    bool _ensure_initialized() { return _initialized || _initialize(); }
    bool _api_valid() const { return _api && _api->is_valid(); }
    // Sets the last error and logs it as "[SteamService] <message>"; answers false.
    bool _fail(const std::string& message);

    NativeSingletons& _singletons;
    std::shared_ptr<HostObject> _api;
    bool _initialized = false;
    std::string _last_error;
};

}  // namespace lm
