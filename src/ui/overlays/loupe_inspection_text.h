// What the loupe card says about a stone at a lamp level: the one-sentence verdict and the coloured
// result lines (light, structure, colour bands, cracks, estimate), their wording growing more exact with
// the level. Pure text: the loupe card lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace lm {

class StoneData;

class LoupeInspectionText {
public:
    LoupeInspectionText() = delete;

    // Dot colours of the result lines.
    static constexpr eng::Color LIGHT_DOT{134 / 255.0, 191 / 255.0, 255 / 255.0, 1.0};
    static constexpr eng::Color STRUCTURE_DOT{126 / 255.0, 210 / 255.0, 111 / 255.0, 1.0};
    static constexpr eng::Color COLOR_DOT{255 / 255.0, 188 / 255.0, 73 / 255.0, 1.0};
    static constexpr eng::Color CRACK_DOT{245 / 255.0, 118 / 255.0, 82 / 255.0, 1.0};
    static constexpr eng::Color NO_CRACK_DOT = STRUCTURE_DOT;

    struct Line {
        eng::Color color;
        std::string text;
    };

    // Figures read off the stone.
    static int64_t crack_count(const StoneData& stone);
    static int64_t seed_count(const StoneData& stone);
    static int64_t material_score(const StoneData& stone);
    // The middle of the appraisal range, halves away from zero.
    static int64_t estimate(const StoneData& stone);
    // The level the title shows: clamped to 0 .. the loupe's maximum level.
    static int64_t shown_level(int64_t level);

    static std::string _loupe_summary_text(const StoneData& stone, int64_t level);
    static std::vector<Line> _loupe_inspection_lines(const StoneData& stone, int64_t level);
    static std::string _loupe_transparency_text(int64_t base_tier, int64_t level);
    static std::string _loupe_structure_text(const StoneData& stone, int64_t level);
    static std::string _loupe_color_text(int64_t color_band_count, int64_t level);
    static std::string _loupe_crack_text(const StoneData& stone, int64_t level);
};

}  // namespace lm
