// The Steamworks binding's "Steam" object in tests: steamInitEx answers the queued statuses in turn
// (then success), the overlay can be switched off, and opened pages and language queries are recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "support/platform/fake_host_object.h"

namespace lm::platform_testing {

class FakeSteam : public FakeHostObject {
public:
    FakeSteam();

    // The answers of the next steamInitEx calls; a status of 0 is success. Later calls succeed.
    void queue_init_answer(eng::Json answer) { _init_answers.push_back(std::move(answer)); }
    void queue_init_status(int64_t status, const std::string& verbal);
    bool overlay_enabled = true;
    std::string language = "SChinese";

    const std::vector<std::string>& opened_pages() const { return _opened; }

private:
    std::deque<eng::Json> _init_answers;
    std::vector<std::string> _opened;
};

}  // namespace lm::platform_testing
