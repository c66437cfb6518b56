// Decibel conversion and pitch by resampling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/decibels.h"
#include "engine/platform/pcm_resampler.h"

using namespace eng;

TEST(Decibels, MixerVolumesFollowTheGainCurve) {
    struct Case { double db; int volume; };
    // The gain is 10^(dB / 20) times 128, rounded: -20 dB gives 12.8 and so 13, -6 dB gives 64.2
    // and so 64. Gains above 0 dB are capped at 128, and NAN counts as silence.
    const Case cases[] = {{0.0, 128}, {-6.0, 64}, {-12.0, 32}, {-20.0, 13}, {-80.0, 0}, {6.0, 128}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(Decibels::to_mix_volume(c.db), c.volume) << c.db;
    EXPECT_NEAR(Decibels::to_linear(-20.0), 0.1, 1e-12);
    EXPECT_NEAR(Decibels::from_linear(Decibels::to_linear(-14.0)), -14.0, 1e-9);
    EXPECT_TRUE(std::isinf(Decibels::from_linear(0.0)));
}

TEST(PcmResampler, PitchChangesLengthAndInterpolatesBetweenFrames) {
    // Stereo ramp: left 0, 100, 200, ...; right the negative.
    std::vector<int16_t> ramp;
    // Eleven frames span ten steps, so pitch 2 leaves 10 / 2 + 1 = 6 frames and pitch 0.5 makes 10
    // / 0.5 + 1 = 21.
    for (int i = 0; i < 11; ++i) {
        ramp.push_back(static_cast<int16_t>(i * 100));
        ramp.push_back(static_cast<int16_t>(-i * 100));
    }
    const std::vector<int16_t> up = PcmResampler::resample(ramp, 2, 2.0);
    ASSERT_EQ(up.size(), 6u * 2);
    // Samples are interleaved: index 2 is the left side of output frame 1, which is source frame
    // 2.
    EXPECT_EQ(up[2], 200);
    EXPECT_EQ(up[10], 1000);

    const std::vector<int16_t> down = PcmResampler::resample(ramp, 2, 0.5);
    ASSERT_EQ(down.size(), 21u * 2);
    EXPECT_EQ(down[2], 50);   // halfway between frames 0 and 1
    EXPECT_EQ(down[3], -50);
    EXPECT_EQ(down[40], 1000);

    // 0.9 makes a copy about 1 / 0.9 as long.
    std::vector<int16_t> second(44100 * 2, 7);
    const std::vector<int16_t> slow = PcmResampler::resample(second, 2, 0.9);
    EXPECT_NEAR(static_cast<double>(slow.size() / 2), 44100 / 0.9, 1.0);
    // The last frame keeps its level, so nothing past the end is blended in.
    EXPECT_EQ(slow.back(), 7);
}

TEST(PcmResampler, OddInputsStayBounded) {
    EXPECT_TRUE(PcmResampler::resample({}, 2, 1.5).empty());
    EXPECT_TRUE(PcmResampler::resample({1, 2, 3}, 0, 1.0).empty());
    EXPECT_EQ(PcmResampler::resample({5, 6, 7}, 2, 1.0), (std::vector<int16_t>{5, 6}));  // partial frame dropped
    EXPECT_DOUBLE_EQ(PcmResampler::clamp_pitch(0.0), PcmResampler::MIN_PITCH);
    EXPECT_DOUBLE_EQ(PcmResampler::clamp_pitch(NAN), PcmResampler::MIN_PITCH);
    EXPECT_DOUBLE_EQ(PcmResampler::clamp_pitch(1e9), PcmResampler::MAX_PITCH);
    // The pitch is clamped before the division; otherwise 1000 frames at 1e-9 would ask for 10^12.
    EXPECT_EQ(PcmResampler::resampled_frames(1000, 1e-9),
              PcmResampler::resampled_frames(1000, PcmResampler::MIN_PITCH));
}
