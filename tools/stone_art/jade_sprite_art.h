// One jade sprite shape (a seed-water blob or a colour-band streak) and the two pictures baked from it:
// the 128x128 coverage mask that the game values blocks with, and the 256x256 grey sprite that the
// interior renderer colours. Both read one envelope function, so the visible sprite covers what the
// mask covers. The shape's parameters come from a stream seeded by FNV-1a 32 of its base name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/image.h"

namespace art {

class JadeSpriteArt {
public:
    enum class Family { BO_LI, NUO, DOU, SE };

    static constexpr int64_t SPRITE_SIZE = 256;
    static constexpr int64_t MASK_SIZE = 128;
    static constexpr int64_t COUNT = 8;  // sprites per family

    static const char* family_name(Family family);  // "BoLi", "Nuo", "Dou", "Se"
    static std::string base_name(Family family, int64_t index);  // "BoLi_03"

    JadeSpriteArt(Family family, int64_t index);

    Family family() const { return _family; }
    // Coverage of the shape at sprite UV (0..1 both ways, y down): 0 outside, 1 in the body.
    double envelope(double u, double v) const;
    // Mask texel (i, j) holds the envelope at sprite UV (i / 127, j / 127), where the mask library's
    // bilinear sampling reads it: white, alpha = coverage.
    eng::Image mask() const;
    // Grey sprite: red = green = blue = tone, alpha = density (see the catalogue's texel table).
    eng::Image sprite() const;

private:
    // One roughly round lobe: centre, radius and a few harmonics of its polar outline.
    struct Lobe {
        double cx = 0.5;
        double cy = 0.5;
        double radius = 0.3;
        double amp[4] = {0, 0, 0, 0};    // harmonics 2..5
        double phase[4] = {0, 0, 0, 0};
    };
    // One streak of a colour band, in the band's flow frame.
    struct Streak {
        double offset = 0.0;     // across the flow
        double half_width = 0.08;
        double peak = 1.0;       // density at its centre line
        double wave_amp = 0.0;
        double wave_freq = 5.0;
        double wave_phase = 0.0;
        double bend = 0.0;
        double width_phase = 0.0;
    };
    struct Fields {
        double envelope = 0.0;
        double inner = 0.0;  // 0 at the edge rising to 1 inside
        double core = 0.0;   // band streaks: 1 on a centre line
        double flow_s = 0.0; // band flow frame
        double flow_t = 0.0;
    };

    void make_blob(uint32_t seed);
    void make_band(uint32_t seed);
    double lobe_distance(const Lobe& lobe, double u, double v) const;
    Fields fields(double u, double v) const;
    void sprite_texel(double u, double v, double& tone, double& alpha) const;

    Family _family;
    int64_t _index;
    uint32_t _seed = 0;
    // Blobs.
    std::vector<Lobe> _lobes;
    double _feather = 0.03;
    double _highlight_angle = 0.0;
    // Bands.
    double _flow_cos = 1.0;
    double _flow_sin = 0.0;
    double _half_length = 0.4;
    std::vector<Streak> _streaks;
};

}  // namespace art
