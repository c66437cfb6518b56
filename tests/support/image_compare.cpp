/*
 * Judges a rendered picture against an expected one, pixel by pixel, and reports the outcome as a
 * gtest assertion. matches_golden loads the expected picture from its fixture path and hands over
 * to matches, or, when an update is requested, writes that file and stops there. matches runs
 * compare and, when the pictures differ too much, saves them under failure_dir and names them in
 * the message.
 */
#include "support/image_compare.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/png_codec.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

bool update_requested() {
    const char* v = std::getenv("LUMATRA_UPDATE_GOLDEN");
    // Only the exact value "1" counts; "true" or "yes" leaves the golden files alone. The null
    // test must come first, as std::string can't be built from a null pointer.
    return v && std::string(v) == "1";
}

// A plain write: golden and failure pictures need no backup copies beside them.
bool write_png(const std::string& path, const eng::Image& image) {
    const std::vector<uint8_t> bytes = eng::PngCodec::encode(image);
    // Leaves before the file is opened: trunc would otherwise wipe an existing picture when
    // encoding gives no bytes.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

ImageDiff ImageCompare::compare(const eng::Image& actual_in, const eng::Image& expected_in, int tolerance) {
    ImageDiff out;
    const eng::Image actual = actual_in.converted(eng::PixelFormat::RGBA8);
    const eng::Image expected = expected_in.converted(eng::PixelFormat::RGBA8);
    out.same_size = actual.width() == expected.width() && actual.height() == expected.height();
    if (!out.same_size) {
        // Pixels can't be paired across different sizes, so the larger area is the count and diff
        // stays empty: 4x4 against 2x3 gives 16.
        out.differing_pixels = std::max(actual.width() * actual.height(), expected.width() * expected.height());
        return out;
    }
    out.diff = eng::Image(actual.width(), actual.height(), eng::PixelFormat::RGBA8);
    const uint8_t* a = actual.data();
    const uint8_t* e = expected.data();
    uint8_t* d = out.diff.data();
    const int64_t n = actual.width() * actual.height();
    for (int64_t i = 0; i < n; ++i, a += 4, e += 4, d += 4) {
        int delta = 0;
        for (int c = 0; c < 4; ++c) {
            const int v = std::abs(static_cast<int>(a[c]) - static_cast<int>(e[c]));
            delta = std::max(delta, v);
        }
        out.max_delta = std::max(out.max_delta, delta);
        // A pixel counts once, by its worst channel. With tolerance 2, a channel of 10 against 12
        // passes and 10 against 13 differs; max_delta also takes in pixels that pass.
        if (delta > tolerance) {
            ++out.differing_pixels;
            d[0] = 255;
            d[1] = 0;
            d[2] = 0;
        } else {
            // Blends the expected pixel over white by its alpha, then lifts it into a pale range
            // starting at 170, so red stands out. Opaque with luminance 0 gives 0 / 3 + 170 = 170;
            // fully transparent gives 255 / 3 + 170 = 255.
            const uint8_t grey = static_cast<uint8_t>(
                (eng::Image::luminance({e[0], e[1], e[2], 255}) * e[3] / 255 + 255 * (255 - e[3]) / 255) / 3 + 170);
            d[0] = d[1] = d[2] = grey;
        }
        d[3] = 255;
    }
    return out;
}

std::string ImageCompare::failure_dir() {
    const char* base = std::getenv("LUMATRA_TEST_TMP");
    fs::path dir = (base && *base ? fs::path(base) : fs::temp_directory_path() / "lumatra-tests") / "golden";
    std::error_code ec;
    // With an error code this doesn't throw when the folder can't be made; the path is returned
    // either way.
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string ImageCompare::golden_path(const std::string& name) { return fixture_path("golden/" + name + ".png"); }

::testing::AssertionResult ImageCompare::matches(const eng::Image& actual, const eng::Image& expected,
                                                 const std::string& name, int tolerance, int64_t max_differing) {
    if (actual.empty()) return ::testing::AssertionFailure() << name << ": the actual image is empty";
    const ImageDiff diff = compare(actual, expected, tolerance);
    // A size mismatch fails however large max_differing is.
    if (diff.same_size && diff.differing_pixels <= max_differing) return ::testing::AssertionSuccess();

    const std::string base = (fs::path(failure_dir()) / name).string();
    write_png(base + ".actual.png", actual);
    if (diff.same_size) write_png(base + ".diff.png", diff.diff);
    auto failure = ::testing::AssertionFailure();
    if (!diff.same_size) {
        failure << name << ": size " << actual.width() << "x" << actual.height() << ", expected "
                << expected.width() << "x" << expected.height();
    } else {
        failure << name << ": " << diff.differing_pixels << " pixels differ by more than " << tolerance
                << " (allowed " << max_differing << ", largest difference " << diff.max_delta
                << "); diff in " << base << ".diff.png";
    }
    failure << "; actual in " << base << ".actual.png";
    return failure;
}

::testing::AssertionResult ImageCompare::matches_golden(const eng::Image& actual, const std::string& name,
                                                        int tolerance, int64_t max_differing) {
    const std::string path = golden_path(name);
    if (update_requested()) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        // An empty picture is refused before write_png runs, so an existing golden file keeps its
        // content.
        if (actual.empty() || !write_png(path, actual)) {
            return ::testing::AssertionFailure() << name << ": could not write " << path;
        }
        return ::testing::AssertionSuccess();
    }
    std::string error;
    const eng::Image expected = eng::PngCodec::read_file(path, eng::PixelFormat::RGBA8, &error);
    if (expected.empty()) {
        return ::testing::AssertionFailure() << name << ": no golden image at " << path << " (" << error
                                             << "); run with LUMATRA_UPDATE_GOLDEN=1 to make it";
    }
    return matches(actual, expected, name, tolerance, max_differing);
}

}  // namespace testing_support
