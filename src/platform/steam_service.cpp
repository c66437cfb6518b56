/*
 * Reaches Steam through a singleton looked up by name and called by method name, so a build
 * without the binding still runs. Initialization is first tried in the constructor, and the public
 * calls ask for it again through _ensure_initialized. Failures go through _fail, which keeps the
 * message and logs it.
 */
#include "platform/steam_service.h"

#include "engine/core/log.h"

namespace lm {

namespace {

// Changes only A to Z, whatever the locale, and leaves other bytes alone: "English" becomes
// "english".
std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Searching backwards from position 0 tests the prefix alone. The match is case-sensitive.
bool has_web_scheme(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

}  // namespace

SteamService::SteamService(NativeSingletons& singletons) : _singletons(singletons) { _initialize(); }

// Returns false so that a caller can report and leave in one statement.
bool SteamService::_fail(const std::string& message) {
    _last_error = message;
    eng::Log::warning("[SteamService] " + message);
    return false;
}

// Old state is dropped first, so a failed retry keeps no earlier object. _api is set before the
// init call is made, so a non-null _api does not mean initialized; _initialized tells that.
bool SteamService::_initialize() {
    _initialized = false;
    _api.reset();
    if (!_singletons.has_singleton(STEAM_SINGLETON_NAME)) {
        return _fail("The Steamworks binding registered no Steam object; Steam features are unavailable");
    }
    std::shared_ptr<HostObject> api = _singletons.get_singleton(STEAM_SINGLETON_NAME);
    if (!api || !api->is_valid()) return _fail("The Steamworks binding answered an invalid Steam object");
    _api = std::move(api);
    if (!_api->has_method("steamInitEx")) return _fail("Steam API does not expose steamInitEx");

    const HostValue answer =
        _api->call("steamInitEx", {HostValue(eng::Json(DEMO_STEAM_APP_ID)), HostValue(eng::Json(true))});
    if (!answer.is_dictionary()) return _fail("Steam API initialization returned an unexpected response");
    int64_t status = -1;
    // Set again because a failed read may have changed it; -1 marks a status that could not be
    // read.
    if (!eng::JsonReader::to_int(answer.member("status").data(), status)) status = -1;
    if (status != STEAM_INIT_OK) {
        const HostValue verbal = answer.member("verbal");
        const std::string detail = verbal.is_nil() ? "unknown error" : verbal.text();
        return _fail(eng::Log::format("Steam API initialization failed (status=%lld): %s",
                                      static_cast<long long>(status), detail.c_str()));
    }
    _initialized = true;
    _last_error.clear();
    return true;
}

// The URL is checked first, so a bad one is refused without touching Steam. Each method is looked
// up before it is called.
bool SteamService::open_web_page_in_overlay(const std::string& url) {
    if (!has_web_scheme(url)) return _fail("Steam Overlay URL must include an HTTP or HTTPS protocol");
    if (!_ensure_initialized()) return false;
    if (!_api_valid()) return _fail("Steam API singleton became unavailable");
    if (!_api->has_method("isOverlayEnabled")) return _fail("Steam API does not expose isOverlayEnabled");
    if (!_api->call("isOverlayEnabled").truthy()) return _fail("Steam Overlay is disabled or unavailable");
    if (!_api->has_method("activateGameOverlayToWebPage")) {
        return _fail("Steam API does not expose ActivateGameOverlayToWebPage");
    }
    // The answer is not read: true means that the request was handed over, not that a page opened.
    _api->call("activateGameOverlayToWebPage", {HostValue(eng::Json(url))});
    _last_error.clear();
    return true;
}

// An empty string means that the language could not be asked for. Success leaves an earlier
// _last_error in place.
std::string SteamService::get_current_game_language() {
    if (!_ensure_initialized()) return "";
    if (!_api_valid() || !_api->has_method("getCurrentGameLanguage")) {
        _fail("Steam API does not expose GetCurrentGameLanguage");
        return "";
    }
    return ascii_lower(_api->call("getCurrentGameLanguage").text());
}

}  // namespace lm
