// Scores and leaderboards: keeps each field's ten best scores of this process, uploads a finished
// run's score to the field's board on the Douyin host when it beats the score uploaded before (the meta
// save keeps that one), and opens the host's ranking list of a field. Everything is gated by the build
// profile's "leaderboard" surface; while it is off every call answers a skip. Off the host (the desktop
// build) uploads and lists answer the skip "tt_unavailable". Registered as "LeaderboardService", the
// name under which the run controller hands it scores.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "platform/host_value.h"
#include "services/leaderboard_submissions.h"

namespace lm {

class HostObject;
class PlatformEnvironment;

class LeaderboardService : public LeaderboardSubmissions, public eng::Object {
public:
    static constexpr int64_t DATA_TYPE = 0;
    static constexpr int64_t PRIORITY = 0;
    static constexpr const char* RELATION_TYPE = "default";
    static constexpr const char* RANK_TYPE = "all";
    static constexpr const char* SUFFIX = "分";  // l10n:skip: the host draws its list
    static constexpr const char* RANK_TITLE = "排行榜";  // l10n:skip: the host draws its list
    static constexpr const char* PERMANENT_SUFFIX = "天";  // l10n:skip: the host draws its list
    static constexpr const char* PERMANENT_RANK_TITLE = "无限天数榜";  // l10n:skip: the host draws its list
    static constexpr double SUBMIT_TIMEOUT_SEC = 4.0;
    static constexpr double LOGIN_TIMEOUT_SEC = 4.0;
    static constexpr size_t LOCAL_SCORES_KEPT = 10;
    static constexpr const char* GLOBAL_SCORE_KEY = "_global";

    explicit LeaderboardService(PlatformEnvironment& environment);

    bool is_enabled() const;
    // Enabled and a host interface is present.
    bool is_supported_platform() const;
    // "" when the field has none; an id beginning with "Rank" is a board already.
    static std::string rank_board_id_for_field(const std::string& field_id);

    // Records the score and, when it is a new best for the field's board, uploads it at the end of the
    // frame (the caller does not wait).
    void submit_score(const std::string& field_id, int64_t score) override;
    void submit_permanent_day(int64_t day) override;
    // Opens the host's ranking list; answers once the list was asked for (not when it closes).
    eng::Task<eng::Json> show_field_rank(std::string field_id);
    eng::Task<eng::Json> show_permanent_rank();
    std::vector<int64_t> top_scores(const std::string& field_id = "") const;

    // The requests and results of the last calls.
    eng::Json last_error = eng::Json::object();
    eng::Json last_submit_payload = eng::Json::object();
    eng::Json last_submit_result = eng::Json::object();
    eng::Json last_show_payload = eng::Json::object();

    // The request bodies.
    static eng::Json build_set_rank_data_payload(int64_t score, const std::string& board_id);
    static eng::Json build_rank_list_payload(const std::string& board_id);
    // The leaderboard results.
    static eng::Json skip_result(const std::string& code, const std::string& message);
    static eng::Json failure_result(const std::string& code, const std::string& message);
    // The login answer as a dictionary, and the error message of a failure answer.
    static eng::Json login_answer(const HostValue& answer);
    static std::string error_message(const HostValue& answer);

private:
    struct Pending {
        bool done = false;
        bool ok = false;
        std::string message;
        eng::Json answer = eng::Json::object();
    };

    std::shared_ptr<HostObject> _host() const;
    eng::Json _fail(const std::string& code, const std::string& message);
    eng::Task<void> _upload(std::string board, std::string field_id, int64_t score);
    eng::Task<eng::Json> _submission(int64_t score, std::string board);
    eng::Task<eng::Json> _login(std::shared_ptr<HostObject> host);
    // Waits frame by frame until the pending request is done or the time is up; false on time-out.
    eng::Task<bool> _wait(const Pending& pending, double timeout_sec);
    void _make_callbacks();

    PlatformEnvironment& _env;
    std::map<std::string, std::vector<int64_t>> _local_scores;
    Pending _submit;
    Pending _login_pending;
    bool _callbacks_made = false;
    HostValue _submit_success, _submit_fail, _login_success, _login_fail, _list_success, _list_fail;
    // Expires with the service, so a host answer or a waiting request never reaches a freed one.
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace lm
