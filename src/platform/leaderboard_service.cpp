/*
 * Keeps the best scores per field in memory, sends new bests to the host's ranking and opens the
 * host's ranking lists. A submission goes from submit_score through a deferred _upload to
 * _submission, and the save service records the score once the host confirms it. Showing a list
 * logs in first, then calls the host. Host answers arrive through shared callbacks that fill the
 * _submit and _login_pending slots, which _wait polls once per frame. Since the service may be
 * destroyed during a wait, coroutines check a weak _life before touching members again.
 */
#include "platform/leaderboard_service.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "platform/build_profile_service.h"
#include "platform/host_object.h"
#include "platform/host_options.h"
#include "platform/platform_environment.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

constexpr const char* TT = "tt";

}  // namespace

LeaderboardService::LeaderboardService(PlatformEnvironment& environment) : _env(environment) {}

// ---- Results and requests --------------------------------------------------------------------------

Json LeaderboardService::skip_result(const std::string& code, const std::string& message) {
    // A skip carries ok = true, so a caller that needs to know whether something was really sent
    // must test skipped as well, as _upload does.
    return Json{{"ok", true}, {"skipped", true}, {"code", code}, {"message", message}};
}

Json LeaderboardService::failure_result(const std::string& code, const std::string& message) {
    return Json{{"ok", false}, {"code", code}, {"message", message}};
}

// Returns the failure and keeps it in last_error. Skips do not pass through here, so they leave
// last_error as it was.
Json LeaderboardService::_fail(const std::string& code, const std::string& message) {
    last_error = failure_result(code, message);
    return last_error;
}

Json LeaderboardService::build_set_rank_data_payload(int64_t score, const std::string& board_id) {
    // The score travels as a string, so 42 is sent as "42". zoneId is left out when there is no
    // board, rather than sent empty.
    Json payload{{"dataType", DATA_TYPE}, {"value", std::to_string(score)}, {"priority", PRIORITY}};
    if (!board_id.empty()) payload["zoneId"] = board_id;
    return payload;
}

Json LeaderboardService::build_rank_list_payload(const std::string& board_id) {
    // The permanent mode's board counts days instead of score, so it gets its own suffix and
    // title; other boards share the default pair.
    const bool days = board_id == PermanentModeConfig::RANK_BOARD_ID;
    Json payload{{"dataType", DATA_TYPE},
                 {"relationType", RELATION_TYPE},
                 {"rankType", RANK_TYPE},
                 {"suffix", days ? PERMANENT_SUFFIX : SUFFIX},
                 {"rankTitle", days ? PERMANENT_RANK_TITLE : RANK_TITLE}};
    if (!board_id.empty()) payload["zoneId"] = board_id;
    return payload;
}

Json LeaderboardService::login_answer(const HostValue& answer) {
    if (answer.is_dictionary()) return answer.data();
    Json out = Json::object();
    if (!answer.is_object()) return out;
    // An object cannot be listed through HostObject, so known names are probed in both spellings.
    // Nil members and those that are not plain data are dropped, which keeps the result pure JSON.
    for (const char* key : {"code", "anonymousCode", "anonymous_code", "isLogin", "is_login", "errMsg", "err_msg"}) {
        const HostValue value = answer.member(key);
        if (!value.is_nil() && value.is_data()) out[key] = value.data();
    }
    return out;
}

std::string LeaderboardService::error_message(const HostValue& answer) {
    // The first spelling that holds something wins. A structured answer without a message gives
    // "", which lets _submission use its own default text; a plain string is the message itself.
    if (answer.is_dictionary() || answer.is_object()) {
        for (const char* key : {"errMsg", "err_msg"}) {
            const HostValue value = answer.member(key);
            if (!value.is_nil()) return value.text();
        }
        return "";
    }
    return answer.is_nil() ? "" : answer.text();
}

// ---- Switches, host and boards ---------------------------------------------------------------------

bool LeaderboardService::is_enabled() const {
    const BuildProfileService* profile = eng::find_service<BuildProfileService>();
    // Without a build profile service the leaderboard counts as disabled.
    return profile && profile->is_public_surface_enabled(BuildProfileService::SURFACE_LEADERBOARD);
}

std::shared_ptr<HostObject> LeaderboardService::_host() const {
    // The SDK binding's root node first: unless it says the game runs outside the host, its script
    // object serves.
    if (const std::shared_ptr<HostObject> root = _env.root_host_object(TT); root && root->is_valid()) {
        // Bindings may offer is_outside_host as a method or as a property; a missing one reads as
        // false, meaning inside the host.
        const bool outside = root->has_method("is_outside_host") ? root->call("is_outside_host").truthy()
                                                                  : root->get("is_outside_host").truthy();
        if (!outside && root->has_method("get_script_object")) {
            const HostValue script = root->call("get_script_object");
            if (script.is_object()) return script.object();
        }
    }
    // The page interface is a fallback for web builds alone; elsewhere a missing script object
    // means no host.
    if (!_env.is_web_build()) return nullptr;
    std::shared_ptr<HostObject> page = _env.web_bridge().get_interface(TT);
    return page && page->is_valid() ? page : nullptr;
}

bool LeaderboardService::is_supported_platform() const { return is_enabled() && _host() != nullptr; }

std::string LeaderboardService::rank_board_id_for_field(const std::string& field_id) {
    const std::string id = RuleFile::trim(field_id);
    // An id that starts with "Rank" is taken as a board id already and returned trimmed, with no
    // look at the field configuration. An unknown field gives "", which callers treat as having no
    // board.
    if (id.rfind("Rank", 0) == 0) return id;
    if (id == PermanentModeConfig::FIELD_ID) return PermanentModeConfig::RANK_BOARD_ID;
    const Json field = FieldConfig::field_by_id(id);
    if (!field.is_object() || field.empty()) return "";
    return FieldConfig::rank_board_id(field);
}

std::vector<int64_t> LeaderboardService::top_scores(const std::string& field_id) const {
    const std::string id = RuleFile::trim(field_id);
    // A blank id reads the shared list under GLOBAL_SCORE_KEY, the same key submit_score writes
    // for it. The caller gets a copy.
    const auto it = _local_scores.find(id.empty() ? GLOBAL_SCORE_KEY : id);
    return it == _local_scores.end() ? std::vector<int64_t>() : it->second;
}

// ---- Submitting --------------------------------------------------------------------------------------

void LeaderboardService::submit_score(const std::string& field_id, int64_t score) {
    if (!is_enabled()) {
        last_submit_result = skip_result("leaderboard_disabled", "排行榜暂未开放");
        return;
    }
    // Zero and negative scores are dropped without a trace: neither the local list nor
    // last_submit_result changes.
    if (score <= 0) return;
    const std::string id = RuleFile::trim(field_id);
    std::vector<int64_t>& scores = _local_scores[id.empty() ? GLOBAL_SCORE_KEY : id];
    scores.push_back(score);
    // Highest first, so the cut below drops the lowest. Equal scores are kept as separate entries,
    // and a low new score may be cut at once when the list is full.
    std::stable_sort(scores.begin(), scores.end(), std::greater<int64_t>());
    if (scores.size() > LOCAL_SCORES_KEPT) scores.resize(LOCAL_SCORES_KEPT);

    const std::string board = rank_board_id_for_field(id);
    // A field without a board still has its local scores; it just sends nothing.
    if (board.empty()) return;
    SaveService* saves = eng::find_service<SaveService>();
    // Counts as 0 without a field id or save service, so a positive score goes on. With 120
    // already recorded, 120 is skipped and 121 is sent.
    const int64_t previous = id.empty() || !saves ? 0 : saves->field_rank_submitted_score(id);
    if (previous >= score) {
        last_submit_result = skip_result("not_new_best", "排行榜成绩未超过历史提交分");
        return;
    }
    // The upload starts after this call has returned, so last_submit_result does not yet hold its
    // outcome. Board, id and score are captured by value because the caller's strings may be gone
    // by then.
    eng::Scheduler::main().call_deferred(*this, [this, board, id, score] {
        eng::Scheduler::main().spawn(_upload(board, id, score));
    });
}

void LeaderboardService::submit_permanent_day(int64_t day) {
    // A negative day becomes 0, which submit_score then ignores when the leaderboard is enabled.
    submit_score(PermanentModeConfig::FIELD_ID, std::max<int64_t>(0, day));
}

// Takes its strings by value: the coroutine outlives the call that spawned it, and its frame must
// own them.
eng::Task<void> LeaderboardService::_upload(std::string board, std::string field_id, int64_t score) {
    const std::weak_ptr<char> life = _life;
    Json result = co_await _submission(score, board);
    if (life.expired()) co_return;
    last_submit_result = result;
    // Skipped and failed results leave the recorded score alone, so the same score can be sent
    // again later.
    const bool uploaded = result.value("ok", false) && !result.value("skipped", false);
    if (!uploaded || field_id.empty()) co_return;
    if (SaveService* saves = eng::find_service<SaveService>()) saves->record_field_rank_submitted_score(field_id, score);
}

void LeaderboardService::_make_callbacks() {
    // The callbacks are built once and reused for later requests. Each holds a weak _life, so an
    // answer that comes after the service is destroyed does nothing.
    if (_callbacks_made) return;
    _callbacks_made = true;
    const std::weak_ptr<char> life = _life;
    auto answer = [](const HostArgs& args) { return args.empty() ? HostValue() : args.front(); };
    _submit_success = HostValue(HostCallback([this, life](const HostArgs&) {
        // The Pending values are done, ok, message and answer, in that order. Replacing the whole
        // slot sets done together with its result, so _wait cannot see one without the other.
        if (!life.expired()) _submit = Pending{true, true, "", Json::object()};
        return HostValue();
    }));
    _submit_fail = HostValue(HostCallback([this, life, answer](const HostArgs& args) {
        if (!life.expired()) _submit = Pending{true, false, error_message(answer(args)), Json::object()};
        return HostValue();
    }));
    _login_success = HostValue(HostCallback([this, life, answer](const HostArgs& args) {
        if (!life.expired()) _login_pending = Pending{true, true, "", login_answer(answer(args))};
        return HostValue();
    }));
    _login_fail = HostValue(HostCallback([this, life, answer](const HostArgs& args) {
        if (!life.expired()) _login_pending = Pending{true, false, error_message(answer(args)), Json::object()};
        return HostValue();
    }));
    // The list callbacks write last_error directly, because show_field_rank does not wait for
    // them.
    _list_success = HostValue(HostCallback([this, life](const HostArgs&) {
        if (!life.expired()) last_error = Json::object();
        return HostValue();
    }));
    _list_fail = HostValue(HostCallback([this, life, answer](const HostArgs& args) {
        if (!life.expired()) last_error = failure_result("rank_show_failed", error_message(answer(args)));
        return HostValue();
    }));
}

eng::Task<bool> LeaderboardService::_wait(const Pending& pending, double timeout_sec) {
    const std::weak_ptr<char> life = _life;
    eng::Scheduler& scheduler = eng::Scheduler::main();
    // Seconds become milliseconds: a timeout of 2.5 gives a deadline 2500 ms from now.
    const int64_t deadline = eng::Clock::ticks_msec() + static_cast<int64_t>(timeout_sec * 1000.0);
    // Life is tested before pending, because pending refers to a member of the service and must
    // not be read once the service is gone. An answer already present ends the loop at once, even
    // past the deadline.
    while (!life.expired() && !pending.done) {
        // No frames will pass, so the host can never answer.
        if (!scheduler.loop_running() || eng::Clock::ticks_msec() >= deadline) co_return false;
        co_await scheduler.next_frame();
    }
    co_return !life.expired() && pending.done;
}

eng::Task<Json> LeaderboardService::_submission(int64_t score, std::string board) {
    // Checked again, since the switch may have changed between submit_score and this deferred run.
    if (!is_enabled()) co_return skip_result("leaderboard_disabled", "排行榜暂未开放");
    const std::shared_ptr<HostObject> host = _host();
    if (!host) co_return skip_result("tt_unavailable", "");
    const char* operation = host->has("setImRankData")   ? "setImRankData"
                            : host->has("SetImRankData") ? "SetImRankData"
                                                         : nullptr;
    if (!operation) co_return _fail("rank_api_missing", "抖音排行榜写入接口不可用");
    _make_callbacks();
    // The slot must be cleared before the host is called: a host that answers inside the call
    // fills it immediately, and clearing it afterwards would lose that answer and end in a
    // timeout.
    _submit = Pending{};
    const Json payload = build_set_rank_data_payload(score, board);
    last_submit_payload = payload;
    auto options = std::make_shared<HostOptions>(payload);
    options->set("success", _submit_success).set("fail", _submit_fail);
    host->call(operation, {HostValue(options)});
    const std::weak_ptr<char> life = _life;
    const bool answered = co_await _wait(_submit, SUBMIT_TIMEOUT_SEC);
    // Comes before _fail and _submit are used, since both belong to the service. The empty object
    // has no ok member, so value("ok", false) reads it as not successful.
    if (life.expired()) co_return Json::object();
    if (!answered) co_return _fail("rank_submit_timeout", "排行榜成绩提交超时");
    if (!_submit.ok) {
        co_return _fail("rank_submit_failed", _submit.message.empty() ? "排行榜成绩提交失败" : _submit.message);
    }
    last_error = Json::object();
    co_return Json{{"ok", true}, {"action", "submit"}, {"payload", payload}};
}

// ---- Ranking lists and login -------------------------------------------------------------------------

eng::Task<Json> LeaderboardService::_login(std::shared_ptr<HostObject> host) {
    // A host without a login operation counts as logged in, so the ranking list can still open.
    if (!host->has("login")) co_return Json{{"ok", true}, {"login", "not_required"}};
    _make_callbacks();
    _login_pending = Pending{};
    auto options = std::make_shared<HostOptions>();
    options->set("success", _login_success).set("fail", _login_fail);
    host->call("login", {HostValue(options)});
    const std::weak_ptr<char> life = _life;
    const bool answered = co_await _wait(_login_pending, LOGIN_TIMEOUT_SEC);
    if (life.expired()) co_return Json::object();
    if (!answered) co_return _fail("tt_login_timeout", "抖音登录超时");
    if (!_login_pending.ok) co_return _fail("tt_login_failed", "抖音登录失败");
    last_error = Json::object();
    co_return Json{{"ok", true}, {"login", "success"}, {"value", _login_pending.answer}};
}

eng::Task<Json> LeaderboardService::show_field_rank(std::string field_id) {
    if (!is_enabled()) co_return skip_result("leaderboard_disabled", "排行榜暂未开放");
    const std::string board = rank_board_id_for_field(field_id);
    if (board.empty()) co_return _fail("rank_board_missing", "当前摊位没有配置排行榜");
    const std::shared_ptr<HostObject> host = _host();
    if (!host) co_return skip_result("tt_unavailable", "");
    const std::weak_ptr<char> life = _life;
    // The local shared pointer keeps the host object alive across this wait.
    Json login = co_await _login(host);
    if (life.expired()) co_return Json::object();
    // A failed login is returned unchanged, so the caller sees the login's own code rather than a
    // ranking one.
    if (!login.value("ok", false)) co_return login;
    const char* operation = host->has("getImRankList")   ? "getImRankList"
                            : host->has("GetImRankList") ? "GetImRankList"
                                                         : nullptr;
    if (!operation) co_return _fail("rank_api_missing", "抖音排行榜接口不可用");
    // Needed here too, because _login returns before making the callbacks when the host has no
    // login.
    _make_callbacks();
    const Json payload = build_rank_list_payload(board);
    last_show_payload = payload;
    auto options = std::make_shared<HostOptions>(payload);
    options->set("success", _list_success).set("fail", _list_fail);
    host->call(operation, {HostValue(options)});
    // ok means the request was handed to the host, not that the list appeared; a later failure
    // shows up in last_error as rank_show_failed.
    co_return Json{{"ok", true}, {"action", "show"}, {"payload", payload}};
}

eng::Task<Json> LeaderboardService::show_permanent_rank() {
    co_return co_await show_field_rank(PermanentModeConfig::FIELD_ID);
}

}  // namespace lm
