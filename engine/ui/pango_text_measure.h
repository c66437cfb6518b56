// The game's text measurer: widths, font metrics and line breaking from the same Pango layouts the canvas
// draws, so measured and drawn text agree to the pixel. Install it once before layout runs.
#pragma once

#include <map>
#include <tuple>

#include "engine/ui/text_layout.h"
#include "engine/ui/text_measure.h"

namespace eng {

class PangoTextMeasure : public TextMeasure {
public:
    // Makes the process-wide Pango measurer current (idempotent) and answers it.
    static PangoTextMeasure& install();

    float string_width(const Font& font, int font_size, std::string_view text) override;
    FontMetrics metrics(const Font& font, int font_size) override;
    std::vector<TextLine> break_lines(const Font& font, int font_size, std::string_view text, float width,
                                      bool wrap) override;

    // The style every single-line measurement and draw of this font and size uses.
    static TextStyle line_style(const Font& font, int font_size);

private:
    std::map<std::tuple<int64_t, int, uint64_t>, FontMetrics> _metrics;  // by font id, size, font generation
};

}  // namespace eng
