// The customer's half portrait on the haggle card: the character's standing picture for an affinity tier
// in a framed stage (a question mark when there is none) over a name plate; larger on the desktop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/json_reader.h"

namespace eng {
class Control;
}

namespace lm {

class SellCustomerPortrait {
public:
    SellCustomerPortrait() = delete;

    static std::unique_ptr<eng::Control> build(const eng::Json& character, const std::string& display_name, int64_t tier,
                                               bool pc_landscape);
};

}  // namespace lm
