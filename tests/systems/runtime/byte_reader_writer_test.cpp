/*
 * Pins the byte layout shared by the writer and the reader: little-endian integers and strings led
 * by a 16-bit byte length. The writer tests compare raw bytes, one test sends values through both
 * sides, and the rest feed the reader short or broken buffers. A failed read leaves the position
 * where it was and sets a flag that later good reads don't clear, so a caller may read a whole
 * record and check once at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "systems/runtime/byte_reader.h"
#include "systems/runtime/byte_writer.h"

namespace {

using lm::ByteReader;
using lm::ByteWriter;
using Bytes = std::vector<uint8_t>;

TEST(ByteWriter, StoresLowBitsLittleEndian) {
    ByteWriter w;
    // Values too wide for their field lose the high bits: 300 is 0x12C and leaves 0x2C, and
    // 0x12345 leaves 0x2345, stored as 45 23. Negative numbers use two's complement, so -250 is
    // 0xFF06, stored as 06 FF.
    w.write_u8(300);
    w.write_u16(0x12345);
    w.write_i16(-250);
    w.write_u32(-1);
    w.write_i32(-2);
    w.write_string("");
    // The length counts bytes and not characters: this one character takes three, hence 03 00
    // before E7 8E 89.
    w.write_string("玉");
    EXPECT_EQ(w.data, (Bytes{0x2C, 0x45, 0x23, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                             0x03, 0x00, 0xE7, 0x8E, 0x89}));
    EXPECT_EQ(w.tell(), 20);
}

TEST(ByteWriter, OverlongStringIsCutAtACharacterAndLogged) {
    testing_support::LogCapture log;
    std::string text(65534, 'a');
    text += "玉";  // would end at byte 65537
    ByteWriter w;
    w.write_string(text);
    // The 16-bit length reaches 65535, which would leave room for one byte of the last character.
    // The cut falls back to 65534 so that no partial character is stored.
    ASSERT_EQ(w.data.size(), 2u + 65534u);
    EXPECT_EQ(w.data[0] | (w.data[1] << 8), 65534);
    EXPECT_TRUE(log.contains("[ByteWriter] String of 65537 bytes cut to 65534"));
    ByteReader r(w.data);
    EXPECT_EQ(r.read_string(), std::string(65534, 'a'));
    EXPECT_FALSE(r.failed);
}

TEST(ByteReader, ReadsWhatTheWriterWrote) {
    ByteWriter w;
    w.write_u8(200);
    w.write_u16(65535);
    w.write_i16(-32768);
    w.write_u32(4294967295LL);
    w.write_i32(-2147483648LL);
    w.write_string("老街口");
    ByteReader r(w.data);
    EXPECT_EQ(r.read_u8(), 200);
    EXPECT_EQ(r.read_u16(), 65535);
    EXPECT_EQ(r.read_i16(), -32768);
    EXPECT_EQ(r.read_u32(), 4294967295u);
    EXPECT_EQ(r.read_i32(), -2147483648LL);
    EXPECT_EQ(r.read_string(), "老街口");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.remaining(), 0);
}

TEST(ByteReader, StringPastTheEndFailsAndLaterReadsGoOn) {
    const Bytes bytes{0x09, 0x00, 0x41, 0x42};  // length 9, only two bytes follow
    ByteReader r(bytes);
    EXPECT_EQ(r.read_string(), "");
    EXPECT_TRUE(r.failed);
    // The length field has been consumed but the text has not, so the position rests at 2.
    EXPECT_EQ(r.pos, 2);
    EXPECT_EQ(r.read_u8(), 0x41);  // the byte just after the length field
    EXPECT_TRUE(r.failed);          // and the flag stays set
}

TEST(ByteReader, ReadsPastTheEndAnswerZeroWithoutMoving) {
    const Bytes bytes{1, 2, 3};
    ByteReader r(bytes);
    // Four bytes are asked for and three are there, so nothing is consumed and the next read
    // starts again at 0.
    EXPECT_EQ(r.read_u32(), 0u);
    EXPECT_EQ(r.pos, 0);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.read_u16(), 0x0201);  // reads still happen where the bytes are
    EXPECT_EQ(r.read_u16(), 0);
    EXPECT_EQ(r.pos, 2);
}

TEST(ByteReader, SeekHasAndSkipStayInsideTheBuffer) {
    const Bytes bytes(10, 0);
    {
        ByteReader r(bytes);
        r.seek(10);  // the end itself is allowed
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.pos, 10);
        r.seek(11);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.pos, 10);
    }
    {
        ByteReader r(bytes);
        r.seek(-1);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.pos, 0);
    }
    {
        ByteReader r(bytes);
        r.seek(4);
        // Position 4 plus 6 is exactly the size, which still fits.
        EXPECT_TRUE(r.has(6));
        EXPECT_FALSE(r.failed);
        EXPECT_FALSE(r.has(INT64_MAX));  // no overflow of position + count
        EXPECT_TRUE(r.failed);
    }
    {
        ByteReader r(bytes);
        r.skip(0);
        // Zero and negative counts are ignored without failing, so skip can't move backwards.
        r.skip(-5);
        EXPECT_EQ(r.pos, 0);
        EXPECT_FALSE(r.failed);
        r.skip(11);
        EXPECT_EQ(r.pos, 0);
        EXPECT_TRUE(r.failed);
    }
}

TEST(ByteReader, IllFormedTextIsCleaned) {
    const Bytes bytes{0x04, 0x00, 'o', 0xC3, 0x28, 'k'};
    ByteReader r(bytes);
    // 0xC3 opens a two-byte sequence but 0x28 can't continue it. The lone lead byte becomes U+FFFD
    // (EF BF BD) and 0x28 survives as "(".
    EXPECT_EQ(r.read_string(), "o\xEF\xBF\xBD(k");
    EXPECT_FALSE(r.failed);
}

}  // namespace
