#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/csv.h"

namespace {

using eng::Csv;
using Records = std::vector<Csv::Record>;

TEST(Csv, QuotedFieldsHoldCommasLineBreaksAndDoubledQuotes) {
    const std::string text =
        "source,en\r\n"
        "\"继续 · 第 %d 天\",\"Continue · Day %d\"\n"
        "\n"
        "\"a,b\",\"say \"\"hi\"\"\"\n"
        "\"two\nlines\",x\"tail\n"
        ",\n"
        "last";
    std::vector<std::string> problems;
    const Records records = Csv::parse(text, &problems);
    const Records expected = {
        {"source", "en"},
        {"继续 · 第 %d 天", "Continue · Day %d"},
        {"a,b", "say \"hi\""},
        {"two\nlines", "x\"tail"},
        {"", ""},
        {"last"},
    };
    EXPECT_EQ(records, expected);
    EXPECT_TRUE(problems.empty());
}

TEST(Csv, AnUnterminatedQuoteDropsOnlyItsRecord) {
    std::vector<std::string> problems;
    const Records records = Csv::parse("first,1\n\"broken,2\nthird,3\nfourth,4\n", &problems);
    // The broken record swallows nothing: the lines after its first line are read again.
    const Records expected = {{"first", "1"}, {"third", "3"}, {"fourth", "4"}};
    EXPECT_EQ(records, expected);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("line 2"), std::string::npos);
}

TEST(Csv, CapsBoundFieldsRecordsAndBrokenInput) {
    Csv::Limits limits;
    limits.max_field_bytes = 8;
    limits.max_records = 2;
    limits.max_fields = 2;
    std::vector<std::string> problems;
    const Records records = Csv::parse("abcdefghijkl,b,c\n\"0123456789\",x\nok\nmore\n", limits, &problems);
    // The long plain field is cut, the third field dropped, the long quoted field drops its record, and
    // reading stops at the record cap.
    const Records expected = {{"abcdefgh", "b"}, {"ok"}};
    EXPECT_EQ(records, expected);
    EXPECT_EQ(problems.size(), 3u);

    // Quotes that never close within the cap: each costs at most one capped scan, and reading stops
    // once too many records broke.
    std::string hostile;
    for (int i = 0; i < 400; ++i) hostile += "\"" + std::string(20000, 'x') + "\n";
    const auto start = std::chrono::steady_clock::now();
    problems.clear();
    EXPECT_TRUE(Csv::parse(hostile, &problems).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LE(problems.size(), Csv::Limits{}.max_broken_records + 1);
}

TEST(Csv, FormattedRecordsReadBackUnchanged) {
    const Csv::Record record = {"plain", "a,b", "say \"hi\"", "two\nlines", " padded ", "", "藏家收走原石，进账 %d"};
    const Records back = Csv::parse(Csv::format_record(record) + "\n");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], record);
    EXPECT_EQ(Csv::format_record({"a", "b c"}), "a,b c");
}

}  // namespace
