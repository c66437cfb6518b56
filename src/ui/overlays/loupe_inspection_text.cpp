/*
 * Turns a stone's counts, tier and appraisal range into sentences whose wording depends on the
 * lamp level. The summary picks one verdict by first match, while the line builder asks one helper
 * per topic and pairs the answer with a dot colour. Both go through the same small count
 * functions, so they agree on what counts as a crack. Nothing is kept between calls and the stone
 * is only read.
 */
#include "ui/overlays/loupe_inspection_text.h"

#include "data/stone_data.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/item_config.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Log;

int64_t LoupeInspectionText::crack_count(const StoneData& stone) {
    return stone.small_crack_count + stone.big_crack_count;
}

int64_t LoupeInspectionText::seed_count(const StoneData& stone) {
    return stone.bo_count + stone.nuo_count + stone.dou_count;
}

// Weighs the seeds 3, 2 and 1, so one bo, one nuo and two dou score 3 + 2 + 2 = 7. The verdict
// thresholds in the summary are set on this scale, so a changed weight shifts them too.
int64_t LoupeInspectionText::material_score(const StoneData& stone) {
    return stone.bo_count * 3 + stone.nuo_count * 2 + stone.dou_count;
}

// Both ends become double before the sum, which keeps the half: 100 and 105 give 102.5, shown as
// 103.
int64_t LoupeInspectionText::estimate(const StoneData& stone) {
    return eng::round_half_away((static_cast<double>(stone.appraisal_min_value) +
                                 static_cast<double>(stone.appraisal_max_value)) * 0.5);
}

int64_t LoupeInspectionText::shown_level(int64_t level) { return eng::clampi(level, 0, ItemConfig::max_level()); }

// Within a level the first matching test wins, and the last sentence catches whatever is left. At
// level 1 a cracked stone with a single dou scores 1 and gets the risk verdict, while a crackless
// one with one bo and one dou scores 4 and gets the good one.
std::string LoupeInspectionText::_loupe_summary_text(const StoneData& stone, int64_t level) {
    const int64_t cracks = crack_count(stone);
    const int64_t material = material_score(stone);
    if (level <= 0) {
        if (cracks > 0 && stone.base_tier >= 3) return "灯下透光偏弱，又能看到明显裂相，先当高风险料看。";
        if (stone.base_tier <= 1 && cracks == 0) return "灯下透光较好，暂时没有看到明显裂相。";
        return "只能看个大概：先看透光和明显裂相，细节还要开窗确认。";
    }
    if (level == 1) {
        if (cracks > 0 && material <= 1) return "灯下结构偏松，且能看到裂相，风险较高。";
        if (material >= 4 && cracks == 0) return "灯下有透感，暂未见明显裂相。";
        return "能看出大致结构倾向和裂相，精细料性还要继续判断。";
    }
    if (level == 2) {
        // From here on a crack decides the verdict whatever the material score is.
        if (cracks > 0) return "种水和裂相已经比较清楚，注意避开裂路。";
        if (material >= 5) return "结构较细，水头不错，适合继续观察色带。";
        return "结构表现中等，适合按价格谨慎入手。";
    }
    // Levels of 3 and above quote the error, a fraction turned into a whole percentage: 0.08
    // becomes "8%".
    const std::string error =
        Log::format("%lld%%", eng::lld(eng::round_half_away(ItemConfig::loupe_range_error(level) * 100.0)));
    if (cracks > 0) return Log::format("可见结构、色带和裂相，估值误差约 %s。", error.c_str());
    return Log::format("结构和种色表现较完整，估值误差约 %s。", error.c_str());
}

// Light and cracks are reported at every level, structure joins at 1 and colour bands at 2, so
// level 0 yields two lines. The order of the pushes is the order of the result.
std::vector<LoupeInspectionText::Line> LoupeInspectionText::_loupe_inspection_lines(const StoneData& stone,
                                                                                    int64_t level) {
    std::vector<Line> lines;
    lines.push_back({LIGHT_DOT, Log::format("透光：%s", _loupe_transparency_text(stone.base_tier, level).c_str())});
    if (level >= 1) {
        lines.push_back({STRUCTURE_DOT, Log::format("结构：%s", _loupe_structure_text(stone, level).c_str())});
    }
    if (level >= 2) {
        lines.push_back({COLOR_DOT, Log::format("色带：%s", _loupe_color_text(stone.color_band_count, level).c_str())});
    }
    lines.push_back({crack_count(stone) > 0 ? CRACK_DOT : NO_CRACK_DOT,
                     Log::format("裂相：%s", _loupe_crack_text(stone, level).c_str())});
    // The estimate needs a stone that has been appraised as well as level 1; otherwise the list
    // ends with the cracks.
    if (level >= 1 && stone.appraised) {
        const auto value = eng::lld(estimate(stone));
        std::string text;
        if (level == 1) {
            text = Log::format("粗估：%lld，误差较大", value);
        } else if (level == 2) {
            text = Log::format("估值：%lld，适合配合开窗判断", value);
        } else {
            text = Log::format("估值：%lld，仍需按开窗结果修正", value);
        }
        lines.push_back({PaperStyle::GOLD_DEEP, text});
    }
    return lines;
}

// A lower tier lets more light through. Below level 2 the tiers fall into three grades, with 3 and
// up sharing the weakest; from level 2 each of the five has its own wording.
std::string LoupeInspectionText::_loupe_transparency_text(int64_t base_tier, int64_t level) {
    if (level <= 0) {
        if (base_tier <= 1) return "强";
        return base_tier == 2 ? "中" : "弱";
    }
    if (level == 1) {
        if (base_tier <= 1) return "透光较强";
        return base_tier == 2 ? "透光一般" : "几乎不透光";
    }
    static const char* const FINE[] = {"冰透感强", "细雾透光", "棉感偏重", "均匀但水短", "晶粗不透"};
    // The clamp keeps the index inside the five entries, so a tier of 7 reads the last one.
    return FINE[eng::clampi(base_tier, 0, 4)];
}

std::string LoupeInspectionText::_loupe_structure_text(const StoneData& stone, int64_t level) {
    if (level <= 1) {
        if (seed_count(stone) <= 0) return "未见明显好种";
        // Past the empty case, a stone without bo or nuo can only have dou, which is the coarse
        // answer below.
        if (stone.bo_count > 0 || stone.nuo_count > 0) return "有细结构信号";
        return "颗粒感偏重";
    }
    if (level == 2) {
        // A tie does not count as fine: one bo and one nuo against two dou is 2 > 2, so the text
        // says "一般".
        const bool fine = stone.bo_count + stone.nuo_count > stone.dou_count;
        return Log::format("玻璃/糯/豆信号约 %lld 处，种水%s", eng::lld(seed_count(stone)),
                           fine ? "较好" : "一般");
    }
    return Log::format("玻璃 %lld、糯 %lld、豆 %lld，底感 %s", eng::lld(stone.bo_count),
                       eng::lld(stone.nuo_count), eng::lld(stone.dou_count),
                       _loupe_transparency_text(stone.base_tier, level).c_str());
}

std::string LoupeInspectionText::_loupe_color_text(int64_t color_band_count, int64_t level) {
    if (color_band_count <= 0) return "灯下未见明显色带";
    if (level <= 2) return "有色带信号，走向还不完全确定";
    return Log::format("可见 %lld 处色带，适合套型时避裂取色", eng::lld(color_band_count));
}

std::string LoupeInspectionText::_loupe_crack_text(const StoneData& stone, int64_t level) {
    if (crack_count(stone) <= 0) return "灯下未见明显裂隙";
    if (level <= 0) return "能看到明显裂相";
    // One big crack is enough for the heavier warning, however many small ones there are.
    if (level == 1) return stone.big_crack_count > 0 ? "有重裂风险，走向不清" : "能看见裂相，走向不清";
    if (level == 2) return "可见裂隙走向，风险偏高";
    return Log::format("细裂 %lld、重裂 %lld，注意避开主要裂路", eng::lld(stone.small_crack_count),
                       eng::lld(stone.big_crack_count));
}

}  // namespace lm
