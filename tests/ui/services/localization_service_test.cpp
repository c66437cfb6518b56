// The run-time translation: the index's templates and phrases, the cache, locale choice and the
// tracked text controls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/utf8.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "services_fixture.h"
#include "ui/services/localization_service.h"
#include "ui/services/runtime_text_template.h"

namespace {

using lm::LocalizationService;
using lm::RuntimeTextTemplate;

const char* const INDEX_ROWS =
    "继续 · 第 %d 天,Continue · Day %d,繼續 · 第 %d 天,test\n"
    "买入 %s，花费 %d,Bought %s for %d,買入 %s，花費 %d,test\n"
    "卖出 %s，进账 %d,Sold %s for %d,賣出 %s，進帳 %d,test\n"
    "卖出 %s，进账 %d；%s,Sold %s for %d; %s,賣出 %s，進帳 %d；%s,test\n"
    "%s 好感 +%d,%s affinity +%d,%s 好感 +%d,test\n"
    "{name}说：{line},\"{name}: \"\"{line}\"\"\",{name}說：{line},test\n"
    "涨价 %d%%,Price up %d%%,漲價 %d%%,test\n"
    "木那,Muna,木那,test\n"
    "黄雾,Yellow Mist,黃霧,test\n"
    "水路料,Vein Rough,水路料,test\n"
    "老周,Old Zhou,老周,test\n"
    "开始,Start,開始,test\n"
    "继续,Continue,繼續,test\n"
    "原石,Rough Stone,原石,test\n"
    "钻,,,test\n";

class Translation : public presentation_testing::ServicesTest {
protected:
    LocalizationService& service(const std::string& preference = "en") {
        _service = std::make_unique<LocalizationService>(nullptr, write_index(INDEX_ROWS));
        _service->set_preference(preference);
        return *_service;
    }
    std::unique_ptr<LocalizationService> _service;
};

TEST_F(Translation, ComposedTextsFollowTheirTemplates) {
    LocalizationService& l10n = service();
    EXPECT_EQ(l10n.template_count(), 7u);
    struct Case {
        std::string composed, english;
    };
    const Case cases[] = {
        {"继续 · 第 3 天", "Continue · Day 3"},
        {"继续 · 第 12 天", "Continue · Day 12"},
        // A capture holding Chinese (a stone's name) is translated in turn, here by its phrases.
        {"买入 木那黄雾水路料，花费 120", "Bought Muna Yellow Mist Vein Rough for 120"},
        // A toast with an affinity note: the longer template wins, and its last capture nests another.
        {"卖出 原石，进账 80；老周 好感 +1", "Sold Rough Stone for 80; Old Zhou affinity +1"},
        {"老周说：原石", "Old Zhou: \"Rough Stone\""},
        // The composed text shows a doubled percent sign as one.
        {"涨价 15%", "Price up 15%"},
        // A template needs at least one character per placeholder; the phrases still apply.
        {"继续 · 第  天", "Continue · 第  天"},
    };
    for (const Case& c : cases) EXPECT_EQ(l10n.translate_runtime_text(c.composed), c.english) << c.composed;

    l10n.set_preference("zh_TW");
    EXPECT_EQ(l10n.translate_runtime_text("买入 木那黄雾水路料，花费 120"), "買入 木那黃霧水路料，花費 120");
    l10n.set_preference("zh_CN");
    EXPECT_EQ(l10n.translate_runtime_text("继续 · 第 3 天"), "继续 · 第 3 天");
}

TEST(RuntimeTextTemplate, MatchingIsLazyAnchoredAndOrderedByLiterals) {
    const auto pair = RuntimeTextTemplate::parse("%s和%s");
    ASSERT_TRUE(pair);
    // Each capture but the last ends at the first place the rest still matches.
    auto captures = pair->match("甲和乙和丙");
    ASSERT_TRUE(captures);
    EXPECT_EQ((*captures)[0], "甲");
    EXPECT_EQ((*captures)[1], "乙和丙");
    EXPECT_FALSE(pair->match("和乙"));
    EXPECT_FALSE(pair->match("甲和"));

    const auto adjacent = RuntimeTextTemplate::parse("第%d%s天");
    ASSERT_TRUE(adjacent);
    captures = adjacent->match("第12x天");
    ASSERT_TRUE(captures);
    EXPECT_EQ((*captures)[0], "1");
    EXPECT_EQ((*captures)[1], "2x");

    // Placeholders the index may hold, and texts that are none.
    const auto placeholders = [](const std::string& source) {
        const auto t = RuntimeTextTemplate::parse(source);
        return t ? t->placeholders() : std::vector<std::string>{};
    };
    EXPECT_EQ(placeholders("共 %1$-08.2f 与 %*d 和 {stone_name}"), (std::vector<std::string>{"%1$-08.2f", "%*d", "{stone_name}"}));
    EXPECT_TRUE(placeholders("百分之百 %% 与 {} 与 %lld 与 {a-b}").empty());

    // Both match "藏家出价 5 元"; more literal characters win, then fewer placeholders, then the longer source.
    const auto loose = *RuntimeTextTemplate::parse("藏家%s");
    const auto tight = *RuntimeTextTemplate::parse("藏家出价 %d 元");
    const auto two = *RuntimeTextTemplate::parse("藏家出%s%s元");
    const auto one = *RuntimeTextTemplate::parse("藏家出%s元");
    EXPECT_TRUE(loose.match("藏家出价 5 元") && tight.match("藏家出价 5 元"));
    EXPECT_TRUE(RuntimeTextTemplate::comes_before(tight, loose));
    EXPECT_FALSE(RuntimeTextTemplate::comes_before(loose, tight));
    EXPECT_EQ(one.literal_length(), two.literal_length());
    EXPECT_TRUE(RuntimeTextTemplate::comes_before(one, two));
    const auto longer = *RuntimeTextTemplate::parse("藏家%2$s");
    EXPECT_TRUE(RuntimeTextTemplate::comes_before(longer, loose));

    // A translation may reorder differently written placeholders; one it lacks is skipped.
    const auto named = *RuntimeTextTemplate::parse("{a}给{b}");
    EXPECT_EQ(named.fill("{b} gets it from {a}", {"X", "Y"}), "Y gets it from X");
    EXPECT_EQ(named.fill("{a} gave it away", {"X", "Y"}), "X gave it away");
    // A capture that looks like a placeholder is not filled in again.
    EXPECT_EQ(named.fill("{a} and {b}", {"{b}", "Y"}), "{b} and Y");
}

TEST_F(Translation, PhrasesJoinWithOneBlankOnlyBetweenEnglishWords) {
    LocalizationService& l10n = service();
    // Adjacent phrases get a blank between their words; after an untranslated character they do not.
    EXPECT_EQ(l10n.translate_runtime_text("木那黄雾水路料"), "Muna Yellow Mist Vein Rough");
    EXPECT_EQ(l10n.translate_runtime_text("木那之黄雾"), "Muna之Yellow Mist");
    EXPECT_EQ(l10n.translate_runtime_text("原石·老周"), "Rough Stone·Old Zhou");
    // A one-character source is no phrase; a row without translations leaves its text alone.
    EXPECT_EQ(l10n.translate_runtime_text("二十钻"), "二十钻");
    l10n.set_preference("zh_TW");
    EXPECT_EQ(l10n.translate_runtime_text("木那黄雾"), "木那黃霧");
}

TEST_F(Translation, TheCacheEmptiesWholeWhenTheNextEntryWouldOverflowIt) {
    LocalizationService& l10n = service();
    // Texts without Chinese and without a translation are not kept.
    EXPECT_EQ(l10n.translate_runtime_text("plain 42"), "plain 42");
    EXPECT_EQ(l10n.cache_size(), 0u);
    for (size_t i = 0; i < LocalizationService::MAX_TRANSLATION_CACHE_ENTRIES; ++i) {
        l10n.translate_runtime_text("继续 · 第 " + std::to_string(i + 1) + " 天");
    }
    EXPECT_EQ(l10n.cache_size(), 2048u);
    EXPECT_EQ(l10n.translate_runtime_text("继续 · 第 2049 天"), "Continue · Day 2049");
    EXPECT_EQ(l10n.cache_size(), 1u);
    // Applying a locale empties it too, and the cached English does not leak into the new locale.
    l10n.set_preference("zh_TW");
    EXPECT_EQ(l10n.cache_size(), 0u);
    EXPECT_EQ(l10n.translate_runtime_text("继续 · 第 2049 天"), "繼續 · 第 2049 天");
}

TEST_F(Translation, LocaleCodesNormaliseAndResolve) {
    struct Case {
        const char* code;
        const char* locale;
    };
    const Case cases[] = {
        {"en", "en"},         {"en-GB", "en"},       {"EN_us.UTF-8", "en"}, {"zh-HK", "zh_TW"},
        {"zh_MO", "zh_TW"},   {"zh-tw", "zh_TW"},    {"zh-Hant-SG", "zh_TW"}, {"zh_Hant", "zh_TW"},
        {"zh-Hans-CN", "zh_CN"}, {"zh", "zh_CN"},    {"zh_SG", "zh_CN"},    {"fr-FR", "fr_FR"},
        {"pt-br", "pt_BR"},   {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalizationService::normalize_locale(c.code), c.locale) << c.code;
    EXPECT_EQ(LocalizationService::locale_from_storefront(" TChinese "), "zh_TW");
    EXPECT_EQ(LocalizationService::locale_from_storefront("schinese"), "zh_CN");
    EXPECT_EQ(LocalizationService::locale_from_storefront("english"), "en");
    EXPECT_EQ(LocalizationService::locale_from_storefront("french"), "");

    // "auto": the storefront first, then a supported system locale, else Simplified Chinese.
    LocalizationService& l10n = service("auto");
    EXPECT_EQ(l10n.get_locale(), "zh_CN");
    eng::OS::set_locale_for_tests("en_AU");
    EXPECT_EQ(l10n.resolve_locale(), "en");
    l10n.set_storefront_language_query([] { return std::string("tchinese"); });
    EXPECT_EQ(l10n.resolve_locale(), "zh_TW");
    l10n.set_storefront_language_query([] { return std::string("koreana"); });
    EXPECT_EQ(l10n.resolve_locale(), "en");
    eng::OS::set_locale_for_tests("fr_FR");
    EXPECT_EQ(l10n.resolve_locale(), "zh_CN");
}

TEST_F(Translation, PreferencesAreStoredNormalisedAndOnlyWhenTheyChange) {
    lm::SaveService& saves = install_save_service();
    LocalizationService& l10n = service("auto");
    std::vector<std::string> announced;
    l10n.locale_changed.connect([&](const std::string& locale) { announced.push_back(locale); });

    l10n.set_preference(" zh-HK ");
    EXPECT_EQ(l10n.get_preference(), "zh_TW");
    EXPECT_EQ(saves.get_language_preference(), "zh_TW");
    // The same preference again: nothing stored, nothing announced.
    int writes = 0;
    eng::FileSystem::set_write_fault_for_tests([&](const std::string& step) {
        writes += step == "open" ? 1 : 0;
        return true;
    });
    l10n.set_preference("zh_TW");
    l10n.set_preference("zh-tw");
    EXPECT_EQ(writes, 0);
    // French is not offered: stored as "auto".
    l10n.set_preference("fr");
    eng::FileSystem::set_write_fault_for_tests(nullptr);
    EXPECT_EQ(l10n.get_preference(), "auto");
    EXPECT_EQ(saves.get_language_preference(), "auto");
    EXPECT_EQ(announced, (std::vector<std::string>{"zh_TW", "zh_CN"}));

    // A new process reads the stored preference (and a broken one as "auto") without announcing.
    saves.set_language_preference("en");
    LocalizationService restarted(nullptr, write_index(INDEX_ROWS));
    EXPECT_EQ(restarted.get_preference(), "en");
    EXPECT_EQ(restarted.get_locale(), "en");
    saves.set_language_preference("klingon");
    LocalizationService confused(nullptr, write_index(INDEX_ROWS));
    EXPECT_EQ(confused.get_preference(), "auto");
}

TEST_F(Translation, HugeTextsAndBrokenIndexesTakeBoundedTime) {
    // A quote that never closes drops its record only, with a warning; the rows after it still load.
    const std::string rows = std::string(INDEX_ROWS) + "\"继续游戏,Continue,繼續遊戲,test\n" + "原石堆,Stone Pile,原石堆,test\n";
    testing_support::LogCapture log;
    LocalizationService l10n(nullptr, write_index(rows));
    l10n.set_preference("en");
    EXPECT_TRUE(log.contains("a quoted field does not close"));
    EXPECT_EQ(l10n.translate_runtime_text("原石堆"), "Stone Pile");
    EXPECT_EQ(l10n.translate_runtime_text("继续游戏"), "Continue游戏");

    // 100 000 characters: a template whose last capture holds the same template again and again (the
    // nesting stops at its depth bound), and phrases all the way.
    std::string huge;
    while (huge.size() < 300000) huge += "卖出 老周，进账 ";
    std::string named;
    while (named.size() < 300000) named += "木那黄雾";
    const auto start = std::chrono::steady_clock::now();
    const std::string nested = l10n.translate_runtime_text(huge);
    const std::string english = l10n.translate_runtime_text(named);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(nested.substr(0, 36), "Sold Old Zhou for Sold Old Zhou for ");
    EXPECT_EQ(english.substr(0, 22), "Muna Yellow Mist Muna ");
    EXPECT_LT(l10n.cache_size(), 10u);  // the long texts are not kept
}

TEST_F(Translation, AnUnusableIndexSaysWhyInOneLine) {
    struct Case {
        const char* name;
        std::string bytes;  // nullopt-like: "-" leaves the file missing, "/" makes a folder
        const char* why;
    };
    std::string random(4096, '\0');
    uint32_t x = 12345;
    for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const Case cases[] = {
        {"missing", "-", "No translation index at "},
        {"folder", "/", "cannot be used: it is a folder"},
        {"too large", std::string(LocalizationService::MAX_INDEX_BYTES + 1, 'a'), "cannot be used: it is larger than 8388608 bytes"},
        {"empty", "", "cannot be used: it is empty"},
        {"random bytes", random, "cannot be used: it "},
        {"NUL bytes", std::string("source,en,zh_TW\n开始,St\0art,開始\n", 26), "cannot be used: it holds NUL bytes"},
        {"invalid UTF-8", "source,en,zh_TW\n\xe5\xbc,Start,\xff\n", "cannot be used: it is not valid UTF-8"},
        {"header only", "source,en,zh_TW,where\n", "cannot be used: it holds no translations"},
        {"no header", "开始,Start,開始,src/ui/a.cpp\n原石,Rough Stone,原石,src/ui/b.cpp\n", "cannot be used: its first row names no language column"},
    };
    for (const Case& c : cases) {
        const std::string path = user.file("index.txt");
        eng::FileSystem::remove_file(path);
        std::filesystem::remove_all(path);
        if (c.bytes == "/") {
            ASSERT_TRUE(eng::FileSystem::make_dirs(path));
        } else if (c.bytes != "-") {
            user.write("index.txt", c.bytes);
        }
        testing_support::LogCapture log;
        LocalizationService l10n(nullptr, path);
        l10n.set_preference("en");
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_NE(log.lines()[0].second.find(c.why), std::string::npos) << c.name << ": " << log.lines()[0].second;
        EXPECT_NE(log.lines()[0].second.find(path), std::string::npos) << c.name;
        EXPECT_EQ(l10n.translate_runtime_text("开始"), "开始") << c.name;
    }
}

TEST_F(Translation, OverlongTranslationsAreCutWithOneWarning) {
    std::string runaway;
    while (runaway.size() < 8000) runaway += "Buy stones ";
    const std::string legit(LocalizationService::MAX_TRANSLATION_CHARS, 'x');
    std::string han_runaway;
    for (size_t i = 0; i < LocalizationService::MAX_TRANSLATION_CHARS + 5; ++i) han_runaway += "買";
    testing_support::LogCapture log;
    LocalizationService l10n(nullptr, write_index("买石," + runaway + "," + han_runaway + ",test\n" + "开始," + legit +
                                                  ",開始,test\n"));
    ASSERT_EQ(log.lines().size(), 1u) << log.lines().front().second;
    EXPECT_NE(log.lines()[0].second.find("2 translations longer than 400 characters cut"), std::string::npos)
        << log.lines()[0].second;
    EXPECT_NE(log.lines()[0].second.find("row 2"), std::string::npos) << log.lines()[0].second;
    l10n.set_preference("en");
    EXPECT_EQ(l10n.translate_runtime_text("买石"), runaway.substr(0, LocalizationService::MAX_TRANSLATION_CHARS));
    EXPECT_EQ(l10n.translate_runtime_text("开始"), legit) << "a cell at the cap stays whole";
    l10n.set_preference("zh_TW");
    EXPECT_EQ(eng::Utf8::code_point_count(l10n.translate_runtime_text("买石")), LocalizationService::MAX_TRANSLATION_CHARS);
}

// ---- Tracked controls ------------------------------------------------------------------------

class TrackedTexts : public presentation_testing::ServicesTest {
protected:
    void start(const std::string& preference = "en") {
        l10n = std::make_unique<LocalizationService>(&tree, write_index(INDEX_ROWS));
        l10n->set_preference(preference);
    }
    std::unique_ptr<LocalizationService> l10n;
};

TEST_F(TrackedTexts, NewAndChangedTextsAreTranslatedWithinTheRefreshInterval) {
    // Present before the service: found by the walk at the end of the first frame.
    auto* early = tree.root()->make_child<eng::Label>("Early", "开始");
    start();
    EXPECT_EQ(early->text(), "开始");
    frame();
    EXPECT_EQ(early->text(), "Start");

    // Added later: registered at the end of its frame, after the screen set its texts.
    auto* button = tree.root()->make_child<eng::Button>("Go", "");
    button->set_text("继续 · 第 2 天");
    button->set_tooltip_text("原石");
    auto* rich = tree.root()->make_child<eng::RichTextLabel>("Rich");
    rich->set_text("[color=#ff0000]老周[/color]");
    auto* plain = tree.root()->make_child<eng::Control>("Plain");
    frame();
    EXPECT_EQ(button->text(), "Continue · Day 2");
    EXPECT_EQ(button->tooltip_text(), "Rough Stone");
    EXPECT_EQ(rich->text(), "[color=#ff0000]Old Zhou[/color]");
    EXPECT_EQ(l10n->tracked_count(), 3u);  // the root and the plain control have no text
    (void)plain;

    // The game changes a text: translated again at the next check, not before.
    button->set_text("继续 · 第 3 天");
    frame(100);
    EXPECT_EQ(button->text(), "继续 · 第 3 天");
    frames_for(200);
    EXPECT_EQ(button->text(), "Continue · Day 3");
    EXPECT_EQ(button->meta_or<std::string>(LocalizationService::META_SOURCE, ""), "继续 · 第 3 天");

    // A freed control leaves the list at the next check.
    rich->queue_free();
    frames_for(250);
    EXPECT_EQ(l10n->tracked_count(), 2u);
}

TEST_F(TrackedTexts, ALanguageSwitchRendersFromTheSourceAndAdoptsAFreshText) {
    auto* title = tree.root()->make_child<eng::Label>("Title", "继续 · 第 2 天");
    auto* status = tree.root()->make_child<eng::Label>("Status", "开始");
    start();
    frame();
    ASSERT_EQ(title->text(), "Continue · Day 2");

    // Re-rendered from the remembered Chinese, not from the English shown.
    l10n->set_preference("zh_TW");
    EXPECT_EQ(title->text(), "繼續 · 第 2 天");

    // The game set a new text just before the switch: the switch shows the new one, not the old source.
    status->set_text("继续");
    l10n->set_preference("en");
    EXPECT_EQ(status->text(), "Continue");
    EXPECT_EQ(title->text(), "Continue · Day 2");
    l10n->set_preference("zh_CN");
    EXPECT_EQ(status->text(), "继续");
}

}  // namespace
