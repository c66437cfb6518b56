/*
 * Checks the hashes against known values and Base64 in both directions. Decoding reports failure
 * through its return value and fills an output vector, which must be empty after a refusal.
 */
#include "engine/core/base64.h"
#include "engine/core/hash.h"

#include <gtest/gtest.h>

namespace {

TEST(Hash, Fnv1aKnownValues) {
    EXPECT_EQ(eng::Hash::fnv1a32("abc"), 440920331u);
    EXPECT_EQ(eng::Hash::fnv1a32(""), 2166136261u);
    EXPECT_EQ(eng::Hash::fnv1a32("a"), 0xe40c292cu);
}

TEST(Hash, Crc32KnownValues) {
    EXPECT_EQ(eng::Hash::crc32(std::string_view("123456789")), 0xCBF43926u);
    EXPECT_EQ(eng::Hash::crc32(std::string_view("")), 0u);
    const std::string s = "hello world";
    // The running CRC starts from 0, and the result for "hello" is passed in with " world"; the
    // split must not change the sum.
    uint32_t part = eng::Hash::crc32_update(0, reinterpret_cast<const uint8_t*>(s.data()), 5);
    part = eng::Hash::crc32_update(part, reinterpret_cast<const uint8_t*>(s.data()) + 5, s.size() - 5);
    EXPECT_EQ(part, eng::Hash::crc32(std::string_view(s)));
}

TEST(Base64, RoundTripsAndKnownVectors) {
    struct Case {
        std::string raw, enc;
    };
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::vector<uint8_t> raw(c.raw.begin(), c.raw.end());
        EXPECT_EQ(eng::Base64::encode(raw), c.enc);
        std::vector<uint8_t> back;
        ASSERT_TRUE(eng::Base64::decode(c.enc, back)) << c.enc;
        EXPECT_EQ(back, raw);
    }
    // Covers each byte value; 256 is 85 * 3 + 1, so the text also ends in padding.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    std::vector<uint8_t> back;
    ASSERT_TRUE(eng::Base64::decode(eng::Base64::encode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, RefusesDamagedText) {
    const char* bad[] = {"Zm9v!", "Zg=", "Zg==Zg==", "Z", "Zm9vY===", "Zm9\x01"};
    for (const char* b : bad) {
        // Filled beforehand, so the test sees that a failed decode clears old content.
        std::vector<uint8_t> out = {1, 2};
        EXPECT_FALSE(eng::Base64::decode(b, out)) << b;
        EXPECT_TRUE(out.empty());
    }
    std::vector<uint8_t> out;
    // The text is valid but decodes to 6 bytes, above the limit of 3.
    EXPECT_FALSE(eng::Base64::decode("Zm9vYmFy", out, 3));
}

}  // namespace
