// Rewarded and interstitial advertisements: the request flows, the ad result, the choice of ad unit, the
// contract with the host's ad objects and the rewarded-ad preparing mask.
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/object_db.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/node.h"
#include "engine/ui/scene_tree.h"
#include "platform/build_profile_service.h"
#include "platform/platform_service.h"
#include "platform/rewarded_ad_preparing_mask.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

// Runs the rewarded and interstitial requests, with one rewarded flow at a time and any number of
// interstitials side by side. A rewarded request opens a numbered flow, creates and subscribes a
// host ad, then waits frame by frame until a host event or the timeout check stores a result under
// the placement. The host handlers carry the flow number, so an event counts only while its own
// flow runs and its ad is still held. An interstitial request does not wait: it answers once
// loading has started, and later news goes out through signals. In both cases an ad is taken out
// of its live map before it is destroyed.
constexpr const char* EVENT_LOAD = "on_load";
constexpr const char* EVENT_ERROR = "on_error";
constexpr const char* EVENT_CLOSE = "on_close";

int64_t now_msec() { return eng::Clock::ticks_msec(); }

}  // namespace

// ---- Placements, results and ad units ------------------------------------------------------------

std::string PlatformService::normalize_placement_name(const std::string& placement_name) {
    // Names are not checked against AdPlacement, so a name the enum lacks still runs as its own
    // placement.
    std::string trimmed = RuleFile::trim(placement_name);
    return trimmed.empty() ? "UNKNOWN" : trimmed;
}

std::string PlatformService::placement_name(AdPlacement placement) {
    // There is no default branch, so compilers that check enum switches can point out a newly
    // added placement without a case here.
    switch (placement) {
        case AdPlacement::REVIVE: return "REVIVE";
        case AdPlacement::ITEM_BUY: return "ITEM_BUY";
        case AdPlacement::ITEM_REFRESH: return "ITEM_REFRESH";
        case AdPlacement::APPRAISAL: return "APPRAISAL";
        case AdPlacement::REPAIR: return "REPAIR";
        case AdPlacement::ENTRY_FEE: return "ENTRY_FEE";
        case AdPlacement::CALL_COLLECTOR: return "CALL_COLLECTOR";
        case AdPlacement::CLEARANCE_SALE: return "CLEARANCE_SALE";
        case AdPlacement::RENT_RESCUE: return "RENT_RESCUE";
        case AdPlacement::UNKNOWN: break;
    }
    return "UNKNOWN";
}

// The keys depend on the outcome: "reason" is present only on failure and "gm" only when true. A
// GM request for REVIVE gives {"ok": true, "placement": "REVIVE", "mock": true, "gm": true}.
Json PlatformService::_result(const std::string& placement, bool ok, bool mock, const std::string& reason, bool gm) {
    Json result{{"ok", ok}, {"placement", placement}, {"mock", mock}};
    if (gm) result["gm"] = true;
    if (!ok) result["reason"] = reason;
    return result;
}

std::string PlatformService::_rewarded_ad_unit_id() const {
    const BuildProfileService* profile = eng::find_service<BuildProfileService>();
    if (!profile) return DEFAULT_AD_UNIT_ID;
    const std::vector<std::string> units = profile->get_rewarded_ad_unit_ids();
    // Only the first unit of the profile is used, whatever the placement.
    return units.empty() ? DEFAULT_AD_UNIT_ID : units.front();
}

std::string PlatformService::_interstitial_ad_unit_id() const {
    const BuildProfileService* profile = eng::find_service<BuildProfileService>();
    if (!profile) return DEFAULT_AD_UNIT_ID;
    const std::vector<std::string> units = profile->get_interstitial_ad_unit_ids();
    if (!units.empty()) return units.front();
    // An interstitial section without units yields "", which the request turns into
    // "ad_unit_missing". A profile with no such section falls back to the default unit, as a
    // missing profile does.
    return profile->has_ad_config("interstitial") ? "" : DEFAULT_AD_UNIT_ID;
}

// ---- Host ad objects -----------------------------------------------------------------------------

HostValue PlatformService::_create_host_ad(const char* operation, const std::string& unit_id) const {
    const std::shared_ptr<HostObject> bridge = host_bridge();
    // A nil value stands for "no ad"; both request flows test the answer with is_object() and
    // report "ad_unavailable".
    if (!bridge || !bridge->has_method(operation)) return HostValue();
    return bridge->call(operation, {HostValue(Json{{"adUnitId", unit_id}})});
}

void PlatformService::_subscribe(LiveAd& live, const std::map<std::string, HostEventHandler>& handlers) {
    for (const auto& [event, handler] : handlers) {
        // An ad may lack some of the events. Only real connections are recorded, because
        // _destroy_ad disconnects exactly what is listed here.
        if (!live.ad->has_event(event)) continue;
        const eng::ConnectionId id = live.ad->connect(event, handler);
        if (id != 0) live.connections.emplace_back(event, id);
    }
}

void PlatformService::_destroy_ad(LiveAd& live) {
    if (!live.ad) return;
    // The handlers go first, so whatever the ad reports from inside "destroy" no longer reaches
    // this service.
    for (const auto& [event, id] : live.connections) live.ad->disconnect(event, id);
    live.connections.clear();
    if (live.ad->has_method("destroy")) live.ad->call("destroy");
    // The node is queued rather than deleted on the spot because this often runs inside one of the
    // ad's own event handlers.
    if (eng::Node* node = eng::ObjectDB::get_as<eng::Node>(live.ad->tree_node_id())) node->queue_free();
}

// Decides whether the reward was earned. Hosts spell the flag "is_ended" or "isEnded", and the
// first spelling wins when present: {"is_ended": false, "isEnded": true} counts as not ended.
// Missing or unrecognised close info also counts as not ended, so the flow ends as
// "user_canceled".
bool PlatformService::_close_info_says_ended(const HostArgs& args) {
    if (args.empty()) return false;
    const HostValue& info = args.front();
    if (info.is_dictionary()) {
        return info.member(info.data().contains("is_ended") ? "is_ended" : "isEnded").truthy();
    }
    if (info.is_object()) {
        const HostValue snake = info.member("is_ended");
        return (snake.is_nil() ? info.member("isEnded") : snake).truthy();
    }
    return false;
}

// ---- Rewarded ads --------------------------------------------------------------------------------

eng::Task<Json> PlatformService::show_rewarded_ad(AdPlacement placement) {
    co_return co_await show_rewarded_ad_by_name(placement_name(placement));
}

eng::Task<Json> PlatformService::show_rewarded_ad_by_name(std::string placement_name) {
    const std::string placement = normalize_placement_name(placement_name);
    rewarded_ad_requested.emit(placement);
    // Stamped before any branch, so mock, refused and failed requests move this time too.
    _last_rewarded_ad_msec = now_msec();

    // Tested before the in-flight check, so a GM or mock request never gets "ad_in_flight". It
    // answers without opening a flow, showing the mask or emitting rewarded_ad_result_ready.
    if (is_gm_access_enabled() || !has_host_ads()) {
        const bool gm = is_gm_access_enabled();
        _mock_ad_count += 1;
        rewarded_ad_shown.emit(placement);
        rewarded_ad_completed.emit(placement);
        co_return _result(placement, true, true, "", gm);
    }
    // The refusal leaves the running flow untouched: its ad, mask and timers go on.
    if (_rewarded_flow_active) {
        rewarded_ad_failed.emit(placement, "ad_in_flight");
        co_return _result(placement, false, false, "ad_in_flight");
    }

    const std::string unit_id = _rewarded_ad_unit_id();
    _begin_rewarded_flow(placement);
    // Copied because the member moves on with the next flow; this request must keep comparing
    // against its own number.
    const int64_t flow_id = _rewarded_flow_id;
    const HostValue created = _create_host_ad("create_rewarded_video_ad", unit_id);
    // The flow is already open here, so it has to be ended by hand, or the mask would stay and
    // later requests would be refused.
    if (!created.is_object()) {
        rewarded_ad_failed.emit(placement, "ad_unavailable");
        _end_rewarded_flow();
        co_return _result(placement, false, false, "ad_unavailable");
    }

    const std::shared_ptr<HostObject> ad = created.object();
    LiveAd& live = _live_rewarded_ads[placement];
    if (live.ad && live.ad != ad) _destroy_ad(live);
    live = LiveAd{ad, {}, flow_id};
    // The handlers hold a bare this, and the ad can outlive the service. They test this token
    // before touching any member.
    const std::weak_ptr<char> life = _life;
    _subscribe(live, {
        {EVENT_LOAD, [this, life, placement, flow_id](const HostArgs&) {
             if (!life.expired()) _on_rewarded_loaded(placement, flow_id);
         }},
        {EVENT_ERROR, [this, life, placement, flow_id](const HostArgs&) {
             if (!life.expired()) _on_rewarded_error(placement, flow_id);
         }},
        {EVENT_CLOSE, [this, life, placement, flow_id](const HostArgs& args) {
             if (!life.expired()) _on_rewarded_closed(placement, flow_id, args);
         }},
    });

    // Results are keyed by placement alone, so one left from an earlier request would be taken for
    // this flow's outcome.
    _finished_rewarded_results.erase(placement);
    // The ad may report every event from inside load; its result is then stored before the wait.
    if (ad->has_method("load")) {
        ad->call("load");
    } else {
        // An ad without "load" is treated as loaded already and shown at once.
        _on_rewarded_loaded(placement, flow_id);
    }

    eng::Scheduler& scheduler = eng::Scheduler::main();
    while (true) {
        // Must come first after each wait: if the service is gone, only locals and the static
        // _result may be used.
        if (life.expired()) co_return _result(placement, false, false, "ad_unavailable");
        auto stored = _finished_rewarded_results.find(placement);
        // Looked up before the flow state, because a finished flow is closed before its result is
        // stored. With the order reversed, an earned reward would be answered as "ad_unavailable".
        if (stored != _finished_rewarded_results.end()) {
            Json result = std::move(stored->second);
            _finished_rewarded_results.erase(stored);
            co_return result;
        }
        const bool flow_running = _rewarded_flow_active && _rewarded_flow_id == flow_id;
        // Torn down without an outcome (the exit step): nothing will come.
        if (!flow_running) co_return _result(placement, false, false, "ad_unavailable");
        if (!scheduler.loop_running()) {
            // No frames will pass, so the host can never answer.
            _drop_rewarded_ad_and_finish(placement, false, "ad_timeout");
            // The call above has stored a result, so the next pass returns it.
            continue;
        }
        co_await scheduler.next_frame();
    }
}

void PlatformService::_begin_rewarded_flow(const std::string& placement) {
    _rewarded_flow_active = true;
    // A fresh number makes late events of earlier flows fail the comparison: a close carrying 3 is
    // ignored while flow 4 runs.
    _rewarded_flow_id += 1;
    _rewarded_flow_placement = placement;
    _rewarded_flow_started_msec = now_msec();
    _rewarded_flow_shown_msec = -1;
    _show_mask();
    // The timeout check is connected to the frame callbacks only while a flow runs; 0 means not
    // connected.
    if (_timeout_connection == 0) {
        _timeout_connection =
            eng::Scheduler::main().process_callbacks().connect(*this, [this](double) { _check_rewarded_timeout(); });
    }
}

void PlatformService::_end_rewarded_flow() {
    _rewarded_flow_active = false;
    _remove_mask();
    if (_timeout_connection != 0) {
        eng::Scheduler::main().process_callbacks().disconnect(_timeout_connection);
        _timeout_connection = 0;
    }
}

// The gate for the host's rewarded events. Both the running flow and the held ad must carry the
// number, so once an outcome has removed the ad, a further event for it does nothing.
bool PlatformService::_is_current_rewarded_ad(const std::string& placement, int64_t flow_id) const {
    if (!_rewarded_flow_active || _rewarded_flow_id != flow_id) return false;
    auto it = _live_rewarded_ads.find(placement);
    return it != _live_rewarded_ads.end() && it->second.flow_id == flow_id;
}

void PlatformService::_on_rewarded_loaded(const std::string& placement, int64_t flow_id) {
    if (!_is_current_rewarded_ad(placement, flow_id)) return;
    const std::shared_ptr<HostObject> ad = _live_rewarded_ads[placement].ad;
    if (!ad->has_method("show")) {
        _drop_rewarded_ad_and_finish(placement, false, "ad_unavailable");
        return;
    }
    // Switches the timeout check from the load limit to the show limit. It is set before "show"
    // because the ad may report its close from inside that call.
    _rewarded_flow_shown_msec = now_msec();
    ad->call("show");
    rewarded_ad_shown.emit(placement);
}

void PlatformService::_on_rewarded_error(const std::string& placement, int64_t flow_id) {
    if (!_is_current_rewarded_ad(placement, flow_id)) return;
    _drop_rewarded_ad_and_finish(placement, false, "ad_error");
}

void PlatformService::_on_rewarded_closed(const std::string& placement, int64_t flow_id, const HostArgs& args) {
    if (!_is_current_rewarded_ad(placement, flow_id)) return;
    const bool ended = _close_info_says_ended(args);
    _drop_rewarded_ad_and_finish(placement, ended, ended ? "" : "user_canceled");
}

void PlatformService::_drop_rewarded_ad_and_finish(const std::string& placement, bool ok, const std::string& reason) {
    auto it = _live_rewarded_ads.find(placement);
    if (it != _live_rewarded_ads.end()) {
        // Moved out and erased first, so an event raised during destruction finds no current ad
        // and cannot finish the flow twice.
        LiveAd live = std::move(it->second);
        _live_rewarded_ads.erase(it);
        _destroy_ad(live);
    }
    // Closed before the signals go out, so their listeners see the mask removed and no active
    // flow.
    _end_rewarded_flow();
    _finish_rewarded(placement, ok, reason);
}

// Stores the outcome for the waiting request, which picks it up on its next pass. The completed or
// failed signal comes first, rewarded_ad_result_ready last.
void PlatformService::_finish_rewarded(const std::string& placement, bool ok, const std::string& reason) {
    Json result = _result(placement, ok, false, reason);
    if (ok) {
        rewarded_ad_completed.emit(placement);
    } else {
        rewarded_ad_failed.emit(placement, reason);
    }
    _finished_rewarded_results[placement] = result;
    rewarded_ad_result_ready.emit(result);
}

void PlatformService::_check_rewarded_timeout() {
    if (!_rewarded_flow_active) return;
    const int64_t now = now_msec();
    // Only one limit applies at a time. A flow started at 1000 and not yet shown ends at 16000; if
    // its ad was shown at 5000, it ends at 185000 unless closed earlier.
    const bool load_overdue =
        _rewarded_flow_shown_msec < 0 && now - _rewarded_flow_started_msec >= REWARDED_AD_LOAD_TIMEOUT_MSEC;
    const bool show_overdue =
        _rewarded_flow_shown_msec >= 0 && now - _rewarded_flow_shown_msec >= REWARDED_AD_SHOW_TIMEOUT_MSEC;
    if (load_overdue || show_overdue) _drop_rewarded_ad_and_finish(_rewarded_flow_placement, false, "ad_timeout");
}

// ---- Interstitial ads ----------------------------------------------------------------------------

Json PlatformService::show_interstitial_ad_by_name(const std::string& placement_name) {
    const std::string placement = normalize_placement_name(placement_name);
    interstitial_ad_requested.emit(placement);
    _last_interstitial_ad_msec = now_msec();
    _last_interstitial_placement = placement;

    if (is_gm_access_enabled() || !has_host_ads()) {
        const bool gm = is_gm_access_enabled();
        _mock_interstitial_count += 1;
        interstitial_ad_shown.emit(placement);
        return _result(placement, true, true, "", gm);
    }
    auto fail = [this, &placement](const char* reason) {
        interstitial_ad_failed.emit(placement, reason);
        return _result(placement, false, false, reason);
    };
    // An interstitial must not cover a rewarded ad or its preparing mask.
    if (_rewarded_flow_active) return fail("rewarded_ad_active");
    const std::string unit_id = _interstitial_ad_unit_id();
    if (unit_id.empty()) return fail("ad_unit_missing");
    const HostValue created = _create_host_ad("create_interstitial_ad", unit_id);
    if (!created.is_object()) return fail("ad_unavailable");

    const std::shared_ptr<HostObject> ad = created.object();
    // A placement can hold several ads at once. This reference is valid only until the vector
    // changes, which an event raised inside "load" may cause, so the code after subscribing uses
    // ad instead.
    LiveAd& live = _live_interstitial_ads[placement].emplace_back(LiveAd{ad, {}, 0});
    const std::weak_ptr<char> life = _life;
    // The handlers are kept by the ad itself, so a strong pointer in them would make the ad keep
    // itself alive.
    const std::weak_ptr<HostObject> weak_ad = ad;
    _subscribe(live, {
        {EVENT_LOAD, [this, life, placement, weak_ad](const HostArgs&) {
             if (auto held = weak_ad.lock(); held && !life.expired()) _on_interstitial_loaded(placement, held);
         }},
        {EVENT_ERROR, [this, life, placement, weak_ad](const HostArgs&) {
             if (auto held = weak_ad.lock(); held && !life.expired()) _on_interstitial_error(placement, held);
         }},
        {EVENT_CLOSE, [this, life, placement, weak_ad](const HostArgs&) {
             if (auto held = weak_ad.lock(); held && !life.expired()) _on_interstitial_closed(placement, held);
         }},
    });
    if (ad->has_method("load")) {
        ad->call("load");
    } else {
        _on_interstitial_loaded(placement, ad);
    }
    // Even an error raised inside "load" does not change this answer; it is told only through
    // interstitial_ad_failed.
    return _result(placement, true, false);
}

void PlatformService::_on_interstitial_loaded(const std::string& placement, const std::shared_ptr<HostObject>& ad) {
    if (!ad->has_method("show")) return;
    ad->call("show");
    interstitial_ad_shown.emit(placement);
}

void PlatformService::_on_interstitial_error(const std::string& placement, const std::shared_ptr<HostObject>& ad) {
    _forget_interstitial(placement, ad);
    interstitial_ad_failed.emit(placement, "ad_error");
}

void PlatformService::_on_interstitial_closed(const std::string& placement, const std::shared_ptr<HostObject>& ad) {
    _forget_interstitial(placement, ad);
}

// Finds the ad by identity, since one placement may hold several, and does nothing if it is no
// longer held.
void PlatformService::_forget_interstitial(const std::string& placement, const std::shared_ptr<HostObject>& ad) {
    auto it = _live_interstitial_ads.find(placement);
    if (it == _live_interstitial_ads.end()) return;
    std::vector<LiveAd>& ads = it->second;
    for (auto live = ads.begin(); live != ads.end(); ++live) {
        if (live->ad != ad) continue;
        LiveAd dropped = std::move(*live);
        ads.erase(live);
        // Erasing the map entry also ends the vector being looped over, so the function must
        // return without another step of the loop.
        if (ads.empty()) _live_interstitial_ads.erase(it);
        _destroy_ad(dropped);
        return;
    }
}

// ---- Shutting down -------------------------------------------------------------------------------

void PlatformService::shut_down_ads() {
    // Both maps are emptied before anything is destroyed, so events raised meanwhile find no live
    // ads.
    std::map<std::string, LiveAd> rewarded = std::move(_live_rewarded_ads);
    std::map<std::string, std::vector<LiveAd>> interstitial = std::move(_live_interstitial_ads);
    _live_rewarded_ads.clear();
    _live_interstitial_ads.clear();
    for (auto& [placement, live] : rewarded) _destroy_ad(live);
    for (auto& [placement, ads] : interstitial) {
        for (LiveAd& live : ads) _destroy_ad(live);
    }
    // No result is stored and no failure is emitted. A request still waiting sees its flow stopped
    // on the next pass and answers "ad_unavailable".
    if (_rewarded_flow_active) _end_rewarded_flow();
}

// ---- The preparing mask --------------------------------------------------------------------------

RewardedAdPreparingMask* PlatformService::preparing_mask() const { return _mask.get(); }

void PlatformService::_show_mask() {
    if (_mask.get()) return;
    eng::SceneTree* tree = _env.scene_tree();
    // Without a scene tree the flow simply runs without a mask.
    if (!tree || !tree->root()) return;
    auto mask = std::make_unique<RewardedAdPreparingMask>();
    // The weak reference is taken before ownership passes to the tree; it turns null if the tree
    // frees the mask first, which _remove_mask allows for.
    _mask = eng::WeakRef<RewardedAdPreparingMask>(mask.get());
    tree->root()->add(std::move(mask));
}

void PlatformService::_remove_mask() {
    if (RewardedAdPreparingMask* mask = _mask.get()) {
        if (eng::Node* parent = mask->parent()) parent->remove_child(mask);
    }
    _mask.reset();
}

}  // namespace lm
