// What a script step points at, as a script writes it: name:NODE (a node by name), text:"…" (a control
// showing the text), either with #K for the K-th match, or at:X,Y (a point in logical pixels).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/vec2f.h"

namespace eng {

struct UiTarget {
    enum class Kind { NAME, TEXT, POINT };

    Kind kind = Kind::POINT;
    std::string value;  // the node name or the text
    int index = 1;      // the K-th match, from 1
    Vec2f point;        // for POINT

    // Reads one target; nullopt with a reason for anything else.
    static std::optional<UiTarget> parse(std::string_view token, std::string& error);
    // Back in script form, for messages.
    std::string describe() const;
};

// Reads a double-quoted string with \" and \\ escapes starting at pos (which must be at the quote) and moves
// pos past the closing quote; nullopt with a reason when it does not close or escapes anything else.
std::optional<std::string> read_quoted(std::string_view text, size_t& pos, std::string& error);

}  // namespace eng
