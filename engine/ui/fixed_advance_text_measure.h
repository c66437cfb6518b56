// A text measurer without fonts: every character advances a fixed fraction of the font size (wide East
// Asian characters twice as far). The headless default and the measurer of layout tests.
#pragma once

#include "engine/ui/text_measure.h"

namespace eng {

class FixedAdvanceTextMeasure : public TextMeasure {
public:
    // Narrow characters advance narrow_ratio × size, wide ones twice that; ascent and descent are
    // 0.8 and 0.2 of the size.
    explicit FixedAdvanceTextMeasure(float narrow_ratio = 0.5f) : _narrow_ratio(narrow_ratio) {}

    float string_width(const Font& font, int font_size, std::string_view text) override;
    FontMetrics metrics(const Font& font, int font_size) override;

private:
    float _narrow_ratio;
};

}  // namespace eng
