// The loupe card's wording: every row of the verdict, light, structure, colour and crack tables, and
// which result lines a level shows.
#include <gtest/gtest.h>

#include "data/stone_data.h"
#include "ui/overlays/loupe_inspection_text.h"
#include "ui/visual/paper_style.h"

namespace lm {
namespace {

// A bare {} is a clean, unappraised stone of middling light: tier 2 reads \"中\" at level 0, so it
// meets neither the strong nor the weak rows. Designated initialisers must keep the order of these
// fields, so a new field has to go where the tables below can still name theirs in order.
struct StoneFigures {
    int64_t tier = 2;
    int64_t bo = 0, nuo = 0, dou = 0;
    int64_t bands = 0;
    int64_t small = 0, big = 0;
    bool appraised = false;
    int64_t min = 0, max = 0;
};

// Copies just the figures that the wording is tested on; the rest of the StoneData keeps its
// defaults.
StoneData stone_with(const StoneFigures& f) {
    StoneData stone;
    stone.base_tier = f.tier;
    stone.bo_count = f.bo;
    stone.nuo_count = f.nuo;
    stone.dou_count = f.dou;
    stone.color_band_count = f.bands;
    stone.small_crack_count = f.small;
    stone.big_crack_count = f.big;
    stone.appraised = f.appraised;
    stone.appraisal_min_value = f.min;
    stone.appraisal_max_value = f.max;
    return stone;
}

// Each level band has its own ordered rows and the first that holds wins. At level 0, tier 3 with
// one small crack meets the high risk row, while tier 1 with the same crack misses both the risky
// and the clear row and lands on the general sentence.
TEST(LoupeText, SummaryTakesTheFirstRowOfTheLevelsBandThatHolds) {
    struct Case {
        int64_t level;
        StoneFigures stone;
        const char* sentence;
    };
    // Several cases pin the order or the band edges. At level 2 five bo with one small crack still
    // gives the crack sentence, so cracks are judged before fine structure. Level -2 uses the
    // level 0 rows and level 5 the level 3 rows.
    const Case cases[] = {
        {0, {.tier = 3, .small = 1}, "灯下透光偏弱，又能看到明显裂相，先当高风险料看。"},
        {-2, {.tier = 4, .big = 2}, "灯下透光偏弱，又能看到明显裂相，先当高风险料看。"},
        {0, {.tier = 1}, "灯下透光较好，暂时没有看到明显裂相。"},
        {0, {.tier = -1}, "灯下透光较好，暂时没有看到明显裂相。"},
        {0, {.tier = 1, .small = 1}, "只能看个大概：先看透光和明显裂相，细节还要开窗确认。"},
        {0, {.tier = 2}, "只能看个大概：先看透光和明显裂相，细节还要开窗确认。"},
        {1, {.dou = 1, .small = 1}, "灯下结构偏松，且能看到裂相，风险较高。"},
        {1, {.big = 1}, "灯下结构偏松，且能看到裂相，风险较高。"},
        {1, {.bo = 1, .dou = 1}, "灯下有透感，暂未见明显裂相。"},
        {1, {.nuo = 1, .small = 1}, "能看出大致结构倾向和裂相，精细料性还要继续判断。"},
        {1, {.bo = 1}, "能看出大致结构倾向和裂相，精细料性还要继续判断。"},
        {2, {.bo = 5, .small = 1}, "种水和裂相已经比较清楚，注意避开裂路。"},
        {2, {.bo = 1, .nuo = 1}, "结构较细，水头不错，适合继续观察色带。"},
        {2, {.bo = 1, .dou = 1}, "结构表现中等，适合按价格谨慎入手。"},
        {3, {.tier = 0, .big = 1}, "可见结构、色带和裂相，估值误差约 12%。"},
        {3, {.tier = 0, .bo = 2, .nuo = 1}, "结构和种色表现较完整，估值误差约 12%。"},
        {5, {}, "结构和种色表现较完整，估值误差约 12%。"},
    };
    for (const Case& c : cases) {
        // Both traces are needed to find a failing row, since some sentences occur at the same
        // level more than once and others span two levels.
        SCOPED_TRACE(c.sentence);
        SCOPED_TRACE(c.level);
        EXPECT_EQ(LoupeInspectionText::_loupe_summary_text(stone_with(c.stone), c.level), c.sentence);
    }
}

TEST(LoupeText, LightFollowsTheBaseTierAndTheLevel) {
    // One row for each level band, one column for each tier from -1 to 5. The outer columns repeat
    // their neighbours, which pins that a tier below 0 reads as 0 and one above 4 as 4.
    const char* const expected[3][7] = {
        // tiers -1, 0, 1, 2, 3, 4, 5
        {"强", "强", "强", "中", "弱", "弱", "弱"},
        {"透光较强", "透光较强", "透光较强", "透光一般", "几乎不透光", "几乎不透光", "几乎不透光"},
        {"冰透感强", "冰透感强", "细雾透光", "棉感偏重", "均匀但水短", "晶粗不透", "晶粗不透"},
    };
    for (int64_t level : {-1, 0, 1, 2, 3, 7}) {
        // Levels at or below 0 share row 0, level 1 has row 1, and anything higher uses row 2, so
        // levels 2, 3 and 7 must agree.
        const int band = level <= 0 ? 0 : (level == 1 ? 1 : 2);
        for (int64_t tier = -1; tier <= 5; ++tier) {
            SCOPED_TRACE(testing::Message() << "level " << level << " tier " << tier);
            // The +1 shifts tier -1 to column 0. Level 3 with tier 2 gives band 2, column 3:
            // \"棉感偏重\".
            EXPECT_EQ(LoupeInspectionText::_loupe_transparency_text(tier, level), expected[band][tier + 1]);
        }
    }
}

TEST(LoupeText, StructureColourAndCrackTables) {
    struct Case {
        int64_t level;
        StoneFigures stone;
        const char* structure;
        const char* colour;
        const char* crack;
    };
    // Exact counts appear from level 3. Nine bands at level 2 still get the vague colour sentence,
    // while four at level 3 are printed as 4. The structure total at level 2 adds all three kinds,
    // so 1 + 1 + 1 reads as about 3. A big crack outranks a small one in the level 1 wording, and
    // at level 3 both counts are given.
    const Case cases[] = {
        {1, {}, "未见明显好种", "灯下未见明显色带", "灯下未见明显裂隙"},
        {1, {.nuo = 1, .bands = 2, .small = 1}, "有细结构信号", "有色带信号，走向还不完全确定", "能看见裂相，走向不清"},
        {1, {.bo = 1, .big = 1}, "有细结构信号", "灯下未见明显色带", "有重裂风险，走向不清"},
        {1, {.dou = 3}, "颗粒感偏重", "灯下未见明显色带", "灯下未见明显裂隙"},
        {0, {.dou = 3, .small = 2}, "颗粒感偏重", "灯下未见明显色带", "能看到明显裂相"},
        {2, {.bo = 1, .nuo = 1, .dou = 1, .bands = 1, .small = 1},
         "玻璃/糯/豆信号约 3 处，种水较好", "有色带信号，走向还不完全确定", "可见裂隙走向，风险偏高"},
        {2, {.bo = 1, .dou = 1, .bands = 9}, "玻璃/糯/豆信号约 2 处，种水一般", "有色带信号，走向还不完全确定",
         "灯下未见明显裂隙"},
        {3, {.tier = 0, .bo = 2, .nuo = 1, .bands = 4, .small = 2, .big = 1}, "玻璃 2、糯 1、豆 0，底感 冰透感强",
         "可见 4 处色带，适合套型时避裂取色", "细裂 2、重裂 1，注意避开主要裂路"},
        {6, {.tier = 9, .dou = 1}, "玻璃 0、糯 0、豆 1，底感 晶粗不透", "灯下未见明显色带", "灯下未见明显裂隙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure);
        // Built once per case; the colour table takes only the band count, while the other two
        // read the whole stone.
        const StoneData stone = stone_with(c.stone);
        EXPECT_EQ(LoupeInspectionText::_loupe_structure_text(stone, c.level), c.structure);
        EXPECT_EQ(LoupeInspectionText::_loupe_color_text(stone.color_band_count, c.level), c.colour);
        EXPECT_EQ(LoupeInspectionText::_loupe_crack_text(stone, c.level), c.crack);
    }
}

TEST(LoupeText, LinesShownGrowWithTheLevelAndTheEstimateNeedsAnAppraisal) {
    using T = LoupeInspectionText;
    struct Case {
        int64_t level;
        StoneFigures stone;
        std::vector<std::string> texts;
        std::vector<eng::Color> dots;
    };
    // Light and cracks show from level 0, structure from 1 and colour from 2. The estimate needs
    // both an appraisal and at least level 1, and is the middle of the range with halves rounded
    // up: 100 and 201 give 150.5, shown as 151, and 0 and 1 give 1. Keep texts and dots the same
    // length in each row, as one index reads both.
    const Case cases[] = {
        {0, {.tier = 1}, {"透光：强", "裂相：灯下未见明显裂隙"}, {T::LIGHT_DOT, T::NO_CRACK_DOT}},
        {0, {.tier = 3, .small = 1, .appraised = true, .min = 10, .max = 20},
         {"透光：弱", "裂相：能看到明显裂相"}, {T::LIGHT_DOT, T::CRACK_DOT}},
        {1, {.dou = 1, .small = 1, .appraised = true, .min = 100, .max = 201},
         {"透光：透光一般", "结构：颗粒感偏重", "裂相：能看见裂相，走向不清", "粗估：151，误差较大"},
         {T::LIGHT_DOT, T::STRUCTURE_DOT, T::CRACK_DOT, PaperStyle::GOLD_DEEP}},
        {2, {.bo = 1, .appraised = true, .min = 300, .max = 500},
         {"透光：棉感偏重", "结构：玻璃/糯/豆信号约 1 处，种水较好", "色带：灯下未见明显色带", "裂相：灯下未见明显裂隙",
          "估值：400，适合配合开窗判断"},
         {T::LIGHT_DOT, T::STRUCTURE_DOT, T::COLOR_DOT, T::NO_CRACK_DOT, PaperStyle::GOLD_DEEP}},
        {3, {.tier = 0, .bo = 2, .nuo = 1, .appraised = false},
         {"透光：冰透感强", "结构：玻璃 2、糯 1、豆 0，底感 冰透感强", "色带：灯下未见明显色带", "裂相：灯下未见明显裂隙"},
         {T::LIGHT_DOT, T::STRUCTURE_DOT, T::COLOR_DOT, T::NO_CRACK_DOT}},
        {4, {.tier = 0, .appraised = true, .min = 0, .max = 1},
         {"透光：冰透感强", "结构：玻璃 0、糯 0、豆 0，底感 冰透感强",
          "色带：灯下未见明显色带", "裂相：灯下未见明显裂隙", "估值：1，仍需按开窗结果修正"},
         {T::LIGHT_DOT, T::STRUCTURE_DOT, T::COLOR_DOT, T::NO_CRACK_DOT, PaperStyle::GOLD_DEEP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const auto lines = T::_loupe_inspection_lines(stone_with(c.stone), c.level);
        // An assertion, not an expectation: with a different line count the loop below would read
        // past the end of the expected lists.
        ASSERT_EQ(lines.size(), c.texts.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.texts[i]);
            // The crack line changes its dot with the finding, so the colour is checked along with
            // the words.
            EXPECT_EQ(lines[i].color, c.dots[i]);
        }
    }
}

// Levels run from 0 to 3: -3 is raised to 0, 2 passes through and 5 is lowered to 3.
TEST(LoupeText, TitleLevelIsClampedToTheLoupesRange) {
    EXPECT_EQ(LoupeInspectionText::shown_level(-3), 0);
    EXPECT_EQ(LoupeInspectionText::shown_level(2), 2);
    EXPECT_EQ(LoupeInspectionText::shown_level(5), 3);
}

}  // namespace
}  // namespace lm
