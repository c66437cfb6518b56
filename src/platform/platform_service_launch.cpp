// Launch info, the host's shows and the navigation to the host sidebar with its return watch.
#include <utility>

#include "engine/core/scheduler.h"
#include "platform/launch_info.h"
#include "platform/platform_service.h"

namespace lm {

using eng::Json;

namespace {

constexpr const char* SHOW_EVENT = "on_show";

// What a finished host task said: its outcome and the err_msg of its result object.
struct HostTaskOutcome {
    // Stays false when there was no task object, the loop stopped or the service went away;
    // success is then false too.
    bool finished = false;  // the host answered at all
    bool success = false;
    HostValue result;
};

// Call it once "is_done" is true, since it marks the outcome as finished without checking.
// "is_success" picks the getter, and a task object without that getter leaves the result a default
// HostValue.
HostTaskOutcome read_task(const HostValue& task) {
    HostTaskOutcome outcome;
    outcome.finished = true;
    outcome.success = task.member("is_success").truthy();
    const std::shared_ptr<HostObject> object = task.object();
    const char* getter = outcome.success ? "get_result_success" : "get_result_fail";
    if (object && object->has_method(getter)) outcome.result = object->call(getter);
    return outcome;
}

// A host task finishes when its "is_done" property turns true. Waits frame by frame; with no frames
// (the loop stopped) or a service gone, the host can no longer answer.
eng::Task<HostTaskOutcome> await_host_task(HostValue task, std::weak_ptr<char> life) {
    if (!task.is_object()) co_return HostTaskOutcome{};
    eng::Scheduler& scheduler = eng::Scheduler::main();
    // Tested before the first wait, so a task that is already done is read without losing a frame.
    while (!task.member("is_done").truthy()) {
        if (life.expired() || !scheduler.loop_running()) co_return HostTaskOutcome{};
        co_await scheduler.next_frame();
    }
    // The service can go in the same frame in which the task finishes; the loop then ends on
    // "is_done" without having looked at life again.
    if (life.expired()) co_return HostTaskOutcome{};
    co_return read_task(task);
}

}  // namespace

// A connection id of 0 means not subscribed. Each early return for a missing host or event leaves
// it at 0, so a later call can try again, while a call after success does nothing.
void PlatformService::_subscribe_host_shows() {
    if (_platform_id != DOUYIN || _show_connection != 0) return;
    std::shared_ptr<HostObject> tt = _env.root_host_object(DOUYIN_ROOT_NAME);
    if (!tt || !tt->has_event(SHOW_EVENT)) return;
    // The handler holds a raw this, and the host may outlive the service. The weak token is tested
    // before this is used.
    const std::weak_ptr<char> life = _life;
    _show_connection = tt->connect(SHOW_EVENT, [this, life](const HostArgs& args) {
        if (!life.expired()) _on_host_show(args);
    });
    // The source is stored only along with a real connection, so the id and the object it belongs
    // to are set together.
    if (_show_connection != 0) _show_source = std::move(tt);
}

// The startup info is the fallback and the host's launch options replace it when they can be had.
// This emits app_shown directly instead of going through _on_host_show, so it cannot use up a
// pending sidebar return.
void PlatformService::_announce_startup_show() {
    Json info = LaunchInfo::startup_info();
    if (_platform_id == DOUYIN) {
        const std::shared_ptr<HostObject> tt = _env.root_host_object(DOUYIN_ROOT_NAME);
        if (tt && tt->has_method("get_launch_options_sync")) {
            info = LaunchInfo::from_host(tt->call("get_launch_options_sync"));
        }
    }
    app_shown.emit(info);
}

// Every show is announced through app_shown; sidebar_returned follows only if a navigation is
// pending and this show is a sidebar launch. A show without arguments is read from a default
// HostValue, as front() on an empty list would be undefined.
void PlatformService::_on_host_show(const HostArgs& args) {
    const Json info = LaunchInfo::from_host(args.empty() ? HostValue() : args.front());
    app_shown.emit(info);
    if (!_sidebar_return_pending) return;
    // The first show after a navigation decides.
    _sidebar_return_pending = false;
    // The watch has ended by now, so a show from elsewhere uses it up and a later sidebar launch
    // is not credited to the old navigation. Clearing it before the emit also lets a handler start
    // a new navigation whose watch stays armed.
    if (!LaunchInfo::is_sidebar_launch(info)) return;
    Json returned = info;
    returned["initiated_by_navigation"] = true;
    // This is the newest ticket: if navigations 4 and 5 both started before the show, the return
    // carries 5.
    returned["sidebar_return_ticket"] = _sidebar_return_ticket;
    returned["sidebar_return_source"] = SIDEBAR_RETURN_SOURCE;
    // Stored before the emit, so a handler that asks for the last return sees this one.
    _last_sidebar_return_info = returned;
    sidebar_returned.emit(returned);
}

bool PlatformService::is_sidebar_return_info(const Json& info) {
    if (!info.is_object()) return false;
    const auto it = info.find("initiated_by_navigation");
    // The type is checked first because get<bool>() throws on a value of another type, such as the
    // string "true".
    const bool navigated = it != info.end() && it->is_boolean() && it->get<bool>();
    return navigated && LaunchInfo::is_sidebar_launch(info);
}

// Off Douyin, and when the host cannot navigate, on_done runs before this returns; otherwise it
// runs from the spawned task. An empty callback is allowed.
void PlatformService::navigate_to_sidebar(HostResultCallback on_done) {
    if (_platform_id != DOUYIN) {
        // The mock advances its count and the ticket but arms no watch and emits no return;
        // simulate_sidebar_return_for_tests supplies that part.
        _mock_sidebar_navigation_count += 1;
        _sidebar_return_ticket += 1;
        const Json result{{"success", true},
                          {"scene", SIDEBAR_SCENE},
                          {"mock", true},
                          {"navigation_count", _mock_sidebar_navigation_count},
                          {"sidebar_return_ticket", _sidebar_return_ticket}};
        if (on_done) on_done(result);
        return;
    }
    std::shared_ptr<HostObject> tt = _env.root_host_object(DOUYIN_ROOT_NAME);
    if (!tt || !tt->has_method("navigate_to_scene")) {
        if (on_done) on_done(Json{{"success", false}, {"scene", SIDEBAR_SCENE}, {"reason", "tt_unavailable"}});
        return;
    }
    // Armed before the host is asked, so a show that comes while its task is open is caught.
    _sidebar_return_ticket += 1;
    _sidebar_return_pending = true;
    eng::Scheduler::main().spawn(_navigate_on_host(std::move(tt), _sidebar_return_ticket, std::move(on_done)));
}

// The ticket is a copy from the time of the call, so the task can tell later whether its
// navigation is still the newest.
eng::Task<void> PlatformService::_navigate_on_host(std::shared_ptr<HostObject> tt, int64_t ticket,
                                                   HostResultCallback on_done) {
    const std::weak_ptr<char> life = _life;
    const HostValue task = tt->call("navigate_to_scene", {HostValue(Json{{"scene", SIDEBAR_SCENE}})});
    const HostTaskOutcome outcome = co_await await_host_task(task, life);
    // With the service gone no member may be touched, and on_done is not called either.
    if (life.expired()) co_return;
    Json result{{"success", outcome.success}, {"scene", SIDEBAR_SCENE}, {"sidebar_return_ticket", ticket}};
    // An unfinished task gives success false and no "err_msg" key, which sets it apart from a
    // failure the host reported.
    if (outcome.finished) result["err_msg"] = outcome.result.member("err_msg").text();
    // A later navigation keeps its own watch.
    if (!outcome.success && _sidebar_return_ticket == ticket) _sidebar_return_pending = false;
    if (on_done) on_done(result);
}

// The mock answer reports only SIDEBAR_SCENE as existing. As with the navigation, on_done runs at
// once unless a host task is spawned.
void PlatformService::check_scene(const std::string& scene, HostResultCallback on_done) {
    if (_platform_id != DOUYIN) {
        if (on_done) {
            on_done(Json{{"success", true}, {"is_exist", scene == SIDEBAR_SCENE}, {"scene", scene}, {"mock", true}});
        }
        return;
    }
    std::shared_ptr<HostObject> tt = _env.root_host_object(DOUYIN_ROOT_NAME);
    if (!tt || !tt->has_method("check_scene")) {
        if (on_done) on_done(Json{{"success", false}, {"is_exist", false}, {"scene", scene}});
        return;
    }
    eng::Scheduler::main().spawn(_check_scene_on_host(std::move(tt), scene, std::move(on_done)));
}

eng::Task<void> PlatformService::_check_scene_on_host(std::shared_ptr<HostObject> tt, std::string scene,
                                                      HostResultCallback on_done) {
    const std::weak_ptr<char> life = _life;
    const HostValue task = tt->call("check_scene", {HostValue(Json{{"scene", scene}})});
    const HostTaskOutcome outcome = co_await await_host_task(task, life);
    if (life.expired()) co_return;
    // Unlike the navigation result, this one has "err_msg" in every case, even when the task never
    // finished.
    Json result{{"success", outcome.success},
                {"is_exist", outcome.result.member("is_exist").truthy()},
                {"scene", scene},
                {"err_msg", outcome.result.member("err_msg").text()}};
    if (on_done) on_done(result);
}

// Fills in what the given info lacks and keeps what it has, so a test can pass
// "initiated_by_navigation" as false and see it unchanged. The return is emitted whether or not a
// watch was armed.
void PlatformService::simulate_sidebar_return_for_tests(const Json& info) {
    Json returned = info.is_object() && !info.empty()
                        ? info
                        : LaunchInfo::from_host(HostValue(Json{{"scene", "021036"}, {"launch_from", "homepage"}}));
    if (!returned.contains("initiated_by_navigation")) returned["initiated_by_navigation"] = true;
    const auto ticket = returned.find("sidebar_return_ticket");
    // A missing, non-integer or zero ticket is replaced by a new one. With the counter at 7, an
    // info without a ticket gets 8, while a given 3 stays 3 and leaves the counter at 7.
    if (ticket == returned.end() || !ticket->is_number_integer() || ticket->get<int64_t>() == 0) {
        _sidebar_return_ticket += 1;
        returned["sidebar_return_ticket"] = _sidebar_return_ticket;
    }
    if (!returned.contains("sidebar_return_source")) returned["sidebar_return_source"] = SIDEBAR_RETURN_SOURCE;
    _sidebar_return_pending = false;
    _last_sidebar_return_info = returned;
    sidebar_returned.emit(returned);
}

}  // namespace lm
