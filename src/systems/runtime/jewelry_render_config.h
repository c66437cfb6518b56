// Reader of config/jewelry_render_config.json, the look of the jewelry thumbnails: the fallback base slab
// and base remap of the snapshot bake, the light overlay and the normal and highlight outline profiles.
// Read once per process on first use. Unlike the rule readers it applies no ranges: the pixel functions
// that use the values bound them themselves.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/json_reader.h"

namespace lm {

class JewelryRenderConfig {
public:
    static constexpr const char* CONFIG_PATH = "config/jewelry_render_config.json";

    // Base slab of the snapshot bake.
    static std::string base_texture_path();           // "" (none)
    static std::string base_gradient_texture_path();  // "" (none)
    static double base_strength();                    // 1.2
    static double base_tier_tint_mix();               // 0.0

    // Light overlay.
    static double light_alpha();  // 0.58
    static double light_glow();   // 0.16

    // The "normal" profile with the chosen one's keys written over it (a new object each call); the
    // highlight profile inherits every key it does not set. Keys it lacks take the defaults below.
    static eng::Json outline_profile(bool highlighted);
    // Base texture and then gradient texture, each only when set.
    static std::vector<std::string> required_texture_paths();
    // Forgets the loaded file; the next call reads it again.
    static void reset_cache();

    // Outline profile keys and their defaults.
    struct ProfileDefaults {
        static constexpr double OUTLINE_ALPHA = 1.0;
        static constexpr double OUTLINE_GLOW = 1.0;
        static constexpr double OUTLINE_WIDTH = 0.011;
        static constexpr double OUTLINE_PIXEL_WIDTH = 24.96;
        static constexpr double SHADOW_ALPHA = 0.5;
        static constexpr double SHADOW_X = 0.1;
        static constexpr double SHADOW_Y = -0.05;
        static constexpr double INNER_OUTLINE_THICKNESS = 1.0;
        static constexpr double INNER_OUTLINE_GLOW = 4.0;
        static constexpr double GLOW = 10.0;
    };
    static const std::vector<std::string>& profile_color_keys();   // outline_color, shadow_color
    static const std::vector<std::string>& profile_number_keys();  // the ten numbers, in table order
    // The default of a profile key (colours: outline white, shadow black; unknown keys 0 / white).
    static double profile_number_default(const std::string& key);
    static eng::Color profile_color_default(const std::string& key);

    // Reading rules for profile values. A colour is an array of at least four numbers (red, green, blue,
    // alpha); any other value that is present reads as opaque white. A number may also be given as text
    // (the number it spells, 0 when none) or a boolean (1 / 0); null, arrays, objects and values that are
    // not finite take the fallback. A number beyond ±MAX_NUMBER is held there. Every value that is not a
    // plain number in range is logged once per key until the next reset_cache(), naming the key and what
    // was taken instead.
    static constexpr double MAX_NUMBER = 1e6;
    static eng::Color read_color(const eng::Json& object, const std::string& key, const eng::Color& fallback);
    static double read_number(const eng::Json& object, const std::string& key, double fallback);
    // The same rules for one value.
    static double number_value(const eng::Json& value, double fallback);

private:
    struct State {
        bool loaded = false;
        eng::Json data = eng::Json::object();
        std::set<std::string> warned_keys;
    };
    static State& _state();
    static const eng::Json& _root();
    static const eng::Json& _section(const char* name);
    static std::string _path_value(const char* section, const char* key);
};

}  // namespace lm
