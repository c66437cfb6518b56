// Fixed game constants: stone picture and scratch grid sizes, brush limits, outline resolution and
// the six jewelry types. None of these is configurable; every stone's geometry follows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lm {

class GameConfig {
public:
    // Stone picture and masks.
    static constexpr int64_t STONE_TEXTURE_WIDTH = 512;
    static constexpr int64_t STONE_TEXTURE_HEIGHT = 384;
    static constexpr int64_t SCRATCH_MASK_WIDTH = 256;
    static constexpr int64_t SCRATCH_MASK_HEIGHT = 192;
    static constexpr int64_t SCRATCH_BLOCK_SIZE = 4;
    static constexpr int64_t SCRATCH_BLOCKS_X = (SCRATCH_MASK_WIDTH + SCRATCH_BLOCK_SIZE - 1) / SCRATCH_BLOCK_SIZE;  // 64
    static constexpr int64_t SCRATCH_BLOCKS_Y = (SCRATCH_MASK_HEIGHT + SCRATCH_BLOCK_SIZE - 1) / SCRATCH_BLOCK_SIZE; // 48
    static constexpr int64_t SCRATCH_BLOCK_COUNT = SCRATCH_BLOCKS_X * SCRATCH_BLOCKS_Y;
    static constexpr int64_t RENDER_MASK_WIDTH = 512;
    static constexpr int64_t RENDER_MASK_HEIGHT = 384;

    // Brush stamping.
    static constexpr int64_t SCRATCH_MAX_STAMPS_PER_FRAME = 32;
    static constexpr int64_t SCRATCH_EMIT_INTERVAL_MSEC = 150;
    static constexpr double BRUSH_RADIUS_MIN = 0.02;
    static constexpr double BRUSH_RADIUS_MAX = 0.1;
    static constexpr double BRUSH_RADIUS_DEFAULT = 0.035;
    static constexpr double BRUSH_WHEEL_STEP = 0.005;

    // Outlines.
    static constexpr int64_t OUTLINE_SEGMENTS = 192;
    static constexpr int64_t OUTLINE_CONTROL_MIN = 12;
    static constexpr int64_t OUTLINE_CONTROL_MAX = 16;

    // Jewelry types 0..5 (a blueprint id serves as the type index).
    static constexpr int64_t JEWELRY_TYPE_COUNT = 6;
    static const std::array<std::string, 6> JEWELRY_NAMES;
    static constexpr std::array<double, 6> WORKMANSHIP_FEES = {1.5, 1.2, 1.3, 2.0, 1.8, 1.4};

    // Declared constants that no computation reads (the tuning and rule tables hold the live values).
    static constexpr int64_t MAX_DAYS = 12;
    static constexpr int64_t INITIAL_CASH = 3666;
    static constexpr double BASE_AREA_PRICE = 1000.0;
    static constexpr double PRICE_SCALE = 1.0;
    static constexpr double BLOCK_VALUE_NORMALIZER = 1.0;
    static constexpr double LOWER_BOUND = 0.8;
    static constexpr double UPPER_BOUND = 1.5;
    static constexpr double COEFFICIENT_FLOOR = 0.1;
    static constexpr double RISK_AVG_DIVISOR = 5.0;
    static constexpr double RISK_AREA_BASE = 2.0;
    static constexpr double SMALL_CRACK_PENALTY = 0.017;
    static constexpr double BIG_CRACK_PENALTY = 0.034;
    static constexpr double AUTO_OPEN_RATIO = 0.962;
    static constexpr double BID_CHANCE = 0.2;
    static constexpr double BID_MIN_MULTIPLIER = 0.85;
    static constexpr double BID_MAX_MULTIPLIER = 1.4;
    static constexpr double ZHONG_SHUI_BO_COEFF = 2.0;
    static constexpr double ZHONG_SHUI_NUO_COEFF = 0.72;
    static constexpr double ZHONG_SHUI_DOU_COEFF = 0.011;
    static constexpr std::array<double, 5> COLOR_BAND_BASE_VALUES = {1.1, 1.8, 2.7, 3.8, 5.2};
    static constexpr std::array<double, 15> COLOR_BAND_WEIGHTS = {0.8, 1.0, 0.5, 0.4, 3.0, 5.0, 5.0, 4.0,
                                                                  2.0, 1.8, 1.7, 1.2, 1.2, 1.2, 1.2};
    static constexpr std::array<int64_t, 12> RENT_BY_DAY = {300, 450, 650, 900, 1200, 1600,
                                                            2100, 2700, 3400, 4300, 5400, 6800};
    static constexpr std::array<double, 3> BRUSH_RADII = {0.05, 0.1, 0.19};
    static constexpr std::array<double, 8> BID_CHECKPOINTS = {0.2, 0.25, 0.35, 0.45, 0.6, 0.7, 0.8, 0.9};
    static const std::array<std::string, 8> ROGUE_ITEM_IDS;

    // Brush slider mapping.
    static double brush_radius_from_slider(double value);
    static double slider_from_brush_radius(double radius);
    static std::string brush_label_from_radius(double radius);

    // Jewelry types (index clamped into 0..5).
    static double workmanship_for_type(int64_t jewelry_type);
    static std::string jewelry_name(int64_t jewelry_type);

    // Economy values answered by the economy rules, unchanged and uncached.
    static std::vector<double> bid_checkpoints();
    static int64_t rent_for_day(int64_t day);
    static int64_t max_days();
    static int64_t initial_cash();
};

}  // namespace lm
