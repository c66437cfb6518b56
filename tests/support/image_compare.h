// Pixel comparison for rendering tests: two images within a per-channel tolerance, and golden files under
// tests/fixtures/golden/ that LUMATRA_UPDATE_GOLDEN=1 rewrites. A failed comparison leaves the actual
// picture and a diff picture in the test temp folder and names them in the message.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/image.h"

namespace testing_support {

struct ImageDiff {
    bool same_size = false;
    int64_t differing_pixels = 0;  // pixels where some channel differs by more than the tolerance
    int max_delta = 0;             // largest channel difference seen
    eng::Image diff;               // the expected picture faded to grey, differing pixels in red
};

class ImageCompare {
public:
    // Both pictures are compared as RGBA8 (L8 reads as opaque grey).
    static ImageDiff compare(const eng::Image& actual, const eng::Image& expected, int tolerance);

    // Passes when at most max_differing pixels differ by more than tolerance. On failure writes
    // <temp>/golden/<name>.actual.png and <name>.diff.png.
    static ::testing::AssertionResult matches(const eng::Image& actual, const eng::Image& expected,
                                              const std::string& name, int tolerance = 2,
                                              int64_t max_differing = 0);
    // The same against tests/fixtures/golden/<name>.png; with LUMATRA_UPDATE_GOLDEN=1 the golden file is
    // written from actual instead (and the check passes).
    static ::testing::AssertionResult matches_golden(const eng::Image& actual, const std::string& name,
                                                     int tolerance = 2, int64_t max_differing = 0);

    static std::string golden_path(const std::string& name);
    // Where failure pictures go (created on demand).
    static std::string failure_dir();
};

}  // namespace testing_support
