// The bucket keys under which the offline pack builders file market stones: the stone mode, the
// eight-piece key of a stone, the merge wildcards, and the key profiles that rewrite a staging key
// into the key of a direct pack's target bucket. Static; only the offline pack builders call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/json_reader.h"
#include "systems/runtime/stone_metric_record.h"

namespace lm {

class StonePackBucketKeys {
public:
    StonePackBucketKeys() = delete;

    // ---- Keys of a stone ----------------------------------------------------------------------------
    // "featured" (badge text), "early" (is_early_playable) or "normal".
    static std::string mode_for_stone(const StoneData* stone, int64_t day, const StoneValueTuning* tuning,
                                      const eng::Json& field);
    static bool is_early_playable(const StoneData* stone, int64_t day, const StoneValueTuning* tuning,
                                  const eng::Json& field);
    // mode|bt%d|seed:%s|color%d|theme:%s|crack:%s|price%d|value%d
    static std::string bucket_key_for_stone(const StoneData& stone, const std::string& mode,
                                            const eng::Json& field = eng::Json::object());

    // Key pieces.
    static std::string _seed_bucket_key(int64_t bo_count, int64_t nuo_count, int64_t dou_count);
    static std::string _seed_structure_key(int64_t bo_count, int64_t nuo_count, int64_t dou_count);
    static int64_t _color_count_bucket(int64_t color_band_count);
    static std::string _color_theme_key(const std::string& color_profile_id);
    static std::string _crack_bucket_key(int64_t small_crack_count, int64_t big_crack_count);
    static int64_t _price_ratio_bucket(double ratio);
    static int64_t _value_ratio_bucket(double ratio);
    // The entry of a per-day list: index day - 1 clamped into the list, the fallback when empty.
    static double _day_value(const std::vector<double>& values, int64_t day, double fallback);

    // ---- Merging --------------------------------------------------------------------------------
    // The key with every piece of the kinds of levels 0..merge_level replaced by its wildcard; the
    // mode piece never changes.
    static std::string _parent_bucket_key(const std::string& bucket_key, int64_t merge_level);

    // ---- Key profiles (bucket_key_mode of the direct builder) -------------------------------------------
    static bool _direct_mode_splits_source_records(const std::string& bucket_key_mode);
    static std::string _bucket_key_for_direct_mode(const std::string& bucket_key, const std::string& bucket_key_mode);
    static std::string _bucket_key_for_direct_record_mode(const std::string& bucket_key,
                                                          const std::string& bucket_key_mode,
                                                          const StoneMetricRecord& record);
    static std::string _perceived_v4_bucket_key(const std::string& bucket_key);
    static std::string _singleton_v5_bucket_key(const std::string& bucket_key);
    static std::string _singleton_v5_economy_bucket_key(const std::string& bucket_key,
                                                        const StoneMetricRecord& record);
    static std::string _singleton_v5_ultra_bucket_key(const std::string& bucket_key,
                                                      const StoneMetricRecord& record);

    // Splits at "|" and drops empty pieces.
    static std::vector<std::string> _split_key(std::string_view key);
    static std::string _join_key(const std::vector<std::string>& pieces);
    // The decimal digits of a piece after its prefix, every other character ignored; 0 without digits.
    static int64_t _number_in_piece(std::string_view piece, size_t prefix_length);
};

}  // namespace lm
