// The translation index maker: which literals of the sources count as shown texts, and how a new
// index keeps the hand-written cells.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/csv.h"
#include "engine/core/file_system.h"
#include "engine/core/utf8.h"
#include "source_literal_scanner.h"
#include "support/test_support.h"
#include "translation_index_maker.h"

namespace {

using lm_tools::SourceLiteralScanner;
using lm_tools::TranslationIndexMaker;

// Runs one source text through the collector and keeps just the texts, in the order found, so the
// tests can compare plain lists. The file name is a dummy.
std::vector<std::string> shown(const std::string& source) {
    std::vector<std::string> out;
    for (const auto& e : TranslationIndexMaker::collect_cpp(source, "x.cpp")) out.push_back(e.source);
    return out;
}

TEST(TranslationIndexScanner, FindsTheShownChineseLiteralsOnly) {
    const std::string source = R"cpp(#include "原石.h"
// A comment with "注释" is no text.
/* nor "块注释"
   over lines */
const char* a = "买入 %s，花费 %lld";
const std::string b = "第一行\n" "第二行";   // joined as the compiler joins them
auto c = u8"\u4e2d\x41" R"raw(原样"文本)raw";
char q = '"'; int n = 1'000; std::string d = "引号后";
eng::Log::print(eng::Log::format("[Market] 日志 %d", 1));
eng::Log::warning("警告" + name);
toast(eng::Log::format("进账 %lld", cash));
erase_all(text, "钻");  // l10n:skip
std::string plain = "no chinese";
)cpp";
    EXPECT_EQ(shown(source), (std::vector<std::string>{"买入 %s，花费 %d", "第一行\n第二行", "中A原样\"文本", "引号后",
                                                       "进账 %d"}));
    const auto literals = SourceLiteralScanner::scan(source);
    // The scanner also returns the literals that are not shown: five shown, two in log calls and
    // one marked to be skipped. The include name, the comments, the quote character and the string
    // without Chinese give no entry.
    ASSERT_EQ(literals.size(), 8u);
    EXPECT_EQ(literals[0].line, 5);
    EXPECT_EQ(literals[1].line, 6);
    EXPECT_FALSE(literals[4].shown);  // inside a log call, through the format
    EXPECT_FALSE(literals[7].shown);  // marked
}

// Length letters disappear while flags, width and precision stay, so "%-5ld" becomes "%-5d" and
// "%.1Lf" becomes "%.1f". Unsigned forms turn into "%d". An escaped "%%" and a lone "%" are left
// alone.
TEST(TranslationIndexScanner, FormatsBecomeTemplates) {
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"打灯预检 %lld/%lld", "打灯预检 %d/%d"}, {"%-5ld 件", "%-5d 件"}, {"%zu 个", "%d 个"},
        {"%u 次", "%d 次"},                   {"%.1Lf 倍", "%.1f 倍"}, {"涨 5%% 与 %s", "涨 5%% 与 %s"},
        {"百分 % 号", "百分 % 号"},
    };
    for (const Case& c : cases) EXPECT_EQ(SourceLiteralScanner::as_template(c.format), c.text) << c.format;
}

TEST(TranslationIndexMerge, KeepsWrittenCellsAddsNewTextsAndDropsGoneOnes) {
    // One row for each case: a text found again, a text that is gone, a row marked "manual", and a
    // text still without translations.
    const std::string existing =
        "source,en,zh_TW,where\n"
        "原石,Rough Stone,原石,src/old.cpp\n"
        "旧文本,Old text,舊文本,src/old.cpp\n"
        "\"卖出 %s，进账 %d；%s\",\"Sold %s for %d; %s\",\"賣出 %s，進帳 %d；%s\",manual\n"
        "待写,,,src/a.cpp\n";
    // The new rows follow the order of these entries, and a row kept as "manual" comes after them.
    const std::vector<TranslationIndexMaker::Entry> entries = {
        {"新文本", "config/a.json"}, {"原石", "src/a.cpp"}, {"待写", "src/a.cpp"}};
    const auto result = TranslationIndexMaker::merge(entries, existing);
    // Compares parsed cells instead of raw text, so the quoting of the output does not matter
    // here.
    const auto records = eng::Csv::parse(result.text);
    const std::vector<eng::Csv::Record> expected = {
        {"source", "en", "zh_TW", "where"},
        {"新文本", "", "", "config/a.json"},
        {"原石", "Rough Stone", "原石", "src/a.cpp"},
        {"待写", "", "", "src/a.cpp"},
        {"卖出 %s，进账 %d；%s", "Sold %s for %d; %s", "賣出 %s，進帳 %d；%s", "manual"},
    };
    // A text found again keeps its translations but gets the new place, so src/old.cpp becomes
    // src/a.cpp. The manual row survives although no entry names it.
    EXPECT_EQ(records, expected);
    EXPECT_EQ(result.added, (std::vector<std::string>{"新文本"}));
    EXPECT_EQ(result.dropped, (std::vector<std::string>{"旧文本"}));
    // Lists new texts and old rows whose cells are still empty, while the list of added texts
    // holds the new one alone.
    EXPECT_EQ(result.untranslated, (std::vector<std::string>{"新文本", "待写"}));
    // Made again from its own output, nothing changes.
    EXPECT_EQ(TranslationIndexMaker::merge(entries, result.text).text, result.text);
}

// Values are collected in document order through nested objects and arrays. The Chinese key, the
// text without Chinese and the number are passed over, which leaves three entries.
TEST(TranslationIndexMerge, ConfigStringValuesAreTextsAndKeysAreNot) {
    const auto entries = TranslationIndexMaker::collect_json(
        R"({"名字": "老周", "lines": ["{price}，成交。", "plain", 3], "nested": {"label": "精明"}})", "config/c.json");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].source, "老周");
    EXPECT_EQ(entries[1].source, "{price}，成交。");
    EXPECT_EQ(entries[2].source, "精明");
    // Broken JSON yields an empty list.
    EXPECT_TRUE(TranslationIndexMaker::collect_json("{broken", "config/d.json").empty());
}

TEST(TranslationIndexStonePacks, TheShippedPackGivesChineseNamesAndAnUnreadablePackIsNamed) {
    const std::string where = "data/stone_packs/jade_stone_pool_pc_expanded_v3.lmpack";
    auto bytes = eng::FileSystem::read_bytes(eng::FileSystem::join(testing_support::source_dir(), where));
    ASSERT_TRUE(bytes.has_value());
    // The bytes are moved into the call, so they must not be used after this line.
    const auto entries = TranslationIndexMaker::collect_stone_pack(std::move(*bytes), where);
    ASSERT_TRUE(entries.has_value());
    ASSERT_FALSE(entries->empty());
    for (const auto& e : *entries) {
        EXPECT_TRUE(eng::Utf8::contains_han(e.source)) << e.source;
        EXPECT_EQ(e.where, where);
    }
    // An unreadable pack gives no value at all, which keeps it apart from a readable pack without
    // texts.
    EXPECT_FALSE(TranslationIndexMaker::collect_stone_pack({'L', 'M', 0, 1, 2}, where).has_value());

}

TEST(TranslationIndexStonePacks, PackTextsPassOnlyWhenTheIndexShowsThemInEnglish) {
    testing_support::TempDir root;
    // An ASSERT inside this lambda leaves the lambda alone: a failed write marks the test as
    // failed, but the test body goes on.
    auto put = [&](const std::string& dir, const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileSystem::make_dirs(eng::FileSystem::join(root.path(), dir)));
        ASSERT_TRUE(eng::FileSystem::atomic_write(eng::FileSystem::join(root.path(), dir + "/" + name), text));
    };
    const std::string shipped_pack = "data/stone_packs/jade_stone_pool_pc_expanded_v3.lmpack";
    const std::string shipped_index = eng::FileSystem::join(testing_support::source_dir(), TranslationIndexMaker::INDEX_PATH);
    auto pack = eng::FileSystem::read_file(eng::FileSystem::join(testing_support::source_dir(), shipped_pack));
    ASSERT_TRUE(pack.has_value());
    // The pack is copied into the temporary root, so the check sees this one pack and the files
    // added below, while the index still comes from the source tree.
    put("data/stone_packs", "shipped.lmpack", *pack);

    const auto passing = TranslationIndexMaker::check_stone_packs(root.path(), shipped_index);
    EXPECT_TRUE(passing.unreadable.empty());
    // The streamed front() is evaluated just when the check fails, and then the list has an
    // element.
    EXPECT_TRUE(passing.untranslated.empty()) << passing.untranslated.front();

    // An index without the phrases: every name is reported, once.
    put("localization", "bare.txt", "source,en,zh_TW,where\n开始,Start,開始,test\n");
    const auto bare = TranslationIndexMaker::check_stone_packs(root.path(), root.path() + "/localization/bare.txt");
    EXPECT_FALSE(bare.untranslated.empty());
    // A set drops duplicates, so equal sizes mean that no name is reported twice.
    EXPECT_EQ(std::set<std::string>(bare.untranslated.begin(), bare.untranslated.end()).size(), bare.untranslated.size());

    put("data/stone_packs", "broken.lmpack", "nope");
    // The good pack is still in place, so naming the broken one alone shows that they are judged
    // separately. The path is given relative to the root.
    EXPECT_EQ(TranslationIndexMaker::check_stone_packs(root.path(), shipped_index).unreadable,
              (std::vector<std::string>{"data/stone_packs/broken.lmpack"}));
}

}  // namespace
