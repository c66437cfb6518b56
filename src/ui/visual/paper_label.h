// The one label factory of the screens. Pick the layout by the label's role:
//   LINE     a single line, left, centred vertically in its row (row captions, amounts, values)
//   CENTRED  centred both ways (titles, badges, stamps, chip values on a card's axis)
//   WRAPPED  word-wrapped, taking the full width of its row (body text, hints, notes)
//   WRAPPED_CENTRED  as WRAPPED with every line centred (dialog bodies and subtitles)
// Every label passes the pointer through to what lies under it. Size and colour are the caller's:
// take them from PaperStyle's palette. The name, when given, is the label's node name.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/label.h"

namespace lm {

class PaperLabel {
public:
    PaperLabel() = delete;

    enum class Layout { LINE, CENTRED, WRAPPED, WRAPPED_CENTRED };

    static std::unique_ptr<eng::Label> make(const std::string& text, int font_size, const eng::Color& color,
                                            Layout layout = Layout::LINE, const std::string& name = {});
};

}  // namespace lm
