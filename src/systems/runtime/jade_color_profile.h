// One jade colour family: its pick weight, the value factor of its colour and the colour ranges the
// gradient generator draws from. Records come from the built-in table or config/jade_color_profiles.json.
#pragma once

#include <optional>
#include <string>

#include "engine/core/json_reader.h"

namespace lm {

class JadeColorProfile {
public:
    // A (min, max) pair; min may exceed max, draws then fall between the two all the same.
    struct Range {
        double min = 0.0;
        double max = 0.0;
        bool operator==(const Range&) const = default;
    };

    std::string id;                 // stored on stones as color_profile_id
    double weight = 0.0;            // relative pick weight; table entries are above 0
    double value_multiplier = 1.0;  // 0 or more; factor on the colour-band part of jade value

    // Absent ranges make each colour draw use its own fallback range.
    std::optional<Range> base_h;  // degrees
    std::optional<Range> base_s;
    std::optional<Range> base_v;
    std::optional<Range> accent_h;  // degrees
    std::optional<Range> accent_s;
    std::optional<Range> accent_v;
    std::optional<Range> base_influence;
    std::optional<Range> dirty;

    // A configuration entry: an object with a non-empty id (text, or a number written as text) and a
    // weight above 0. value_multiplier becomes max(0, value) (1.0 when absent); a range is an array of at
    // least two numbers (further elements ignored), anything else leaves the range absent.
    static std::optional<JadeColorProfile> from_json(const eng::Json& entry);
    // An id as read from a file: text as it is, a number as its JSON text, anything else empty.
    static std::string id_text(const eng::Json& value);

    bool operator==(const JadeColorProfile&) const = default;
};

}  // namespace lm
