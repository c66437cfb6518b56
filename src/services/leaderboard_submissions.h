// Where the run controller hands finished scores to the leaderboards: the best score of a normal run
// per field and the endless mode's highest day. The platform layer's LeaderboardService implements it
// under the name "LeaderboardService" (submitting only while the build profile switches leaderboards
// on); with none registered, as in tools and most tests, nothing is submitted.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/service_registry.h"

namespace lm {

class LeaderboardSubmissions : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "LeaderboardService";

    // A score of 0 or less is ignored by the implementation.
    virtual void submit_score(const std::string& field_id, int64_t score) = 0;
    virtual void submit_permanent_day(int64_t day) = 0;
};

}  // namespace lm
