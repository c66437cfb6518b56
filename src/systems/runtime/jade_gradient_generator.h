// The jade colour profiles and every colour drawn from them: the profile table (built in or configured),
// the supplier-shifted pick weights, the seeded profile pick, and the 256x1 colour ramps and flat tints
// that the jade renderers and thumbnails use. Static; the table loads on first use.
//
// Every draw comes from its own stream seeded by FNV-1a 32 of "<seed>:<salt>" plus 1, so colours replay
// from the seed alone. Calls that take a profile id use that profile (an unknown id means the table's
// first profile); with an empty id they use the seed's pick over the unshifted table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/image.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/jade_color_profile.h"

namespace lm {

class JadeGradientGenerator {
public:
    // How the supplier contract level moves weight toward rare and mid profiles.
    struct SupplierColorBias {
        struct Level {
            int64_t level = 0;
            double rare_total = 0.0;  // share of the total weight for the rare group
            double mid_total = 0.0;   // share for the mid group
            bool operator==(const Level&) const = default;
        };
        std::vector<std::string> rare_profile_ids;
        std::vector<std::string> mid_profile_ids;
        bool has_levels = false;    // false: no level bias at all
        std::vector<Level> levels;  // in file order

        bool operator==(const SupplierColorBias&) const = default;
    };

    static constexpr int64_t WIDTH = 256;
    static constexpr int64_t MIN_KEYS = 2;
    static constexpr int64_t MAX_KEYS = 4;
    static constexpr const char* CONFIG_PATH = "config/jade_color_profiles.json";
    static const std::vector<JadeColorProfile> DEFAULT_COLOR_PROFILES;
    static const SupplierColorBias DEFAULT_SUPPLIER_COLOR_BIAS;

    // Table.
    static void reset_cache();
    static std::vector<JadeColorProfile> color_profiles();
    static std::vector<JadeColorProfile> color_profiles_for_supplier_level(int64_t supplier_level);
    static SupplierColorBias supplier_color_bias();

    // Picks.
    static JadeColorProfile profile_for_id(const std::string& profile_id);
    static JadeColorProfile profile_for_seed(int64_t seed, const std::string& profile_id = "");
    static JadeColorProfile profile_for_seed_in_profiles(int64_t seed, const std::vector<JadeColorProfile>& profiles);
    static std::string profile_id_for_seed(int64_t seed, const std::string& profile_id = "");
    static std::string profile_id_for_seed_in_profiles(int64_t seed, const std::vector<JadeColorProfile>& profiles);
    static double value_multiplier_for_profile(const std::string& profile_id, int64_t fallback_seed = 0);

    // Colour ramps (256x1 RGBA8).
    static eng::Image generate(int64_t seed, const std::string& profile_id = "");
    static eng::Image generate_seed_water(int64_t seed, int64_t subtype, const std::string& profile_id = "");
    static eng::Image generate_accent(int64_t seed, int64_t accent_id, const std::string& profile_id = "");

    // Flat tints.
    static eng::Color base_tint(int64_t seed, int64_t base_tier, const eng::Color& neutral_tint,
                                const std::string& profile_id = "");
    static eng::Color seed_water_tint(int64_t seed, int64_t subtype, const std::string& profile_id = "");
    static eng::Color color_band_tint(int64_t seed, int64_t stamp_id);
    static eng::Color preview_base_color(int64_t seed, int64_t base_tier, const eng::Color& neutral_tint,
                                         const std::string& profile_id = "");
    static eng::Color preview_seed_water_color(int64_t seed, int64_t subtype, const std::string& profile_id = "");
    static eng::Color preview_color_band_color(int64_t seed, int64_t stamp_id, const std::string& profile_id = "");

    // The stream of one (seed, salt) pair; its seed is FNV-1a 32 of "<seed>:<salt>" plus 1.
    static uint64_t salted_seed(int64_t seed, int64_t salt);
    static eng::RandomStream salted_stream(int64_t seed, int64_t salt);
};

}  // namespace lm
