/*
 * Checks how settings and the diamond balance pass between the service's memory and the meta file.
 * Tests either change values through one service and read them back through a fresh one, which
 * sees only what reached the disk, or put raw JSON in place before the first read. That order
 * matters, because a service reads the file once and then answers from memory. The write counter
 * of the fixture shows which calls touch the disk.
 */
#include <gtest/gtest.h>

#include "save_test_support.h"

namespace lm::save_testing {
namespace {

using eng::Json;

class MetaSave : public SaveTest {
protected:
    SaveService saves;
};

TEST_F(MetaSave, NoFileGivesDefaultSettingsAndNoBalance) {
    EXPECT_TRUE(saves.is_music_enabled());
    EXPECT_TRUE(saves.is_sound_enabled());
    EXPECT_TRUE(saves.is_vibration_enabled());
    EXPECT_FALSE(saves.is_borderless_window_enabled());
    EXPECT_EQ(saves.get_language_preference(), "auto");
    // -1 means that no balance is stored, which callers can tell apart from a balance of 0.
    EXPECT_EQ(saves.persisted_diamond_balance(), -1);
    EXPECT_FALSE(saves.daily_login_enabled());
    // Asking for values neither writes nor creates the file.
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(exists(SaveService::META_PATH));
}

TEST_F(MetaSave, EachSettingSurvivesARestartAndLeavesTheOthersAlone) {
    ASSERT_TRUE(saves.set_music_enabled(false));
    EXPECT_EQ(writes, 1);
    ASSERT_TRUE(saves.set_borderless_window_enabled(true));
    // The spaces are deliberate: the language is stored as given, untrimmed.
    ASSERT_TRUE(saves.set_language_preference(" en "));
    const auto restarted = fresh();
    EXPECT_FALSE(restarted->is_music_enabled());
    EXPECT_TRUE(restarted->is_sound_enabled());
    EXPECT_TRUE(restarted->is_vibration_enabled());
    EXPECT_TRUE(restarted->is_borderless_window_enabled());
    EXPECT_EQ(restarted->get_language_preference(), " en ");
    ASSERT_TRUE(restarted->set_vibration_enabled(false));
    ASSERT_TRUE(restarted->set_sound_enabled(false));
    EXPECT_EQ(read_json(SaveService::META_PATH)["settings"],
              (Json{{"music_enabled", false}, {"borderless_window_enabled", true}, {"language", " en "},
                    {"vibration_enabled", false}, {"sound_enabled", false}}));
}

TEST_F(MetaSave, StoredValuesAreConvertedToTheirKind) {
    // 0 turns music off, the number 7 becomes the text "7" and 12.9 is cut to 12. A list or a text
    // where an object belongs counts as having no entries, so lookups in it give 0.
    put(SaveService::META_PATH,
        R"({"settings": {"music_enabled": 0, "sound_enabled": "yes", "language": 7}, "diamond_balance": 12.9,
            "tutorial_completed": 1, "field_best_scores": [1, 2], "pc_character_affinity": "lots"})");
    EXPECT_FALSE(saves.is_music_enabled());
    EXPECT_TRUE(saves.is_sound_enabled());
    EXPECT_EQ(saves.get_language_preference(), "7");
    EXPECT_EQ(saves.persisted_diamond_balance(), 12);
    EXPECT_TRUE(saves.is_tutorial_completed());
    EXPECT_EQ(saves.field_best_score("old_street"), 0);
    EXPECT_EQ(saves.pc_affinity_points("collector_su_ling"), 0);
}

TEST_F(MetaSave, SettingsObjectOfTheWrongKindIsReplacedOnWrite) {
    put(SaveService::META_PATH, R"({"settings": [true], "diamond_balance": 3})");
    EXPECT_TRUE(saves.is_music_enabled());
    ASSERT_TRUE(saves.set_music_enabled(false));
    // Only the unusable settings value is replaced; the balance beside it survives.
    EXPECT_EQ(read_json(SaveService::META_PATH), (Json{{"settings", {{"music_enabled", false}}}, {"diamond_balance", 3}}));
}

TEST_F(MetaSave, DiamondBalanceIsNeverStoredBelowZero) {
    ASSERT_TRUE(saves.write_diamond_balance(-5));
    EXPECT_EQ(saves.persisted_diamond_balance(), 0);
    ASSERT_TRUE(saves.write_diamond_balance(40));
    EXPECT_EQ(fresh()->persisted_diamond_balance(), 40);
    // Negative values are raised to 0 on reading as well as on writing, so a stored -9 can never
    // pass for the -1 of a missing balance.
    put(SaveService::META_PATH, R"({"diamond_balance": -9})");
    EXPECT_EQ(fresh()->persisted_diamond_balance(), 0);
}

TEST_F(MetaSave, ResetKeepsOnlyTheSettings) {
    saves.set_music_enabled(false);
    saves.write_diamond_balance(90);
    saves.record_field_clear_score("old_street", 3000);
    saves.mark_tutorial_completed();
    saves.pc_add_character_affinity("collector_su_ling", 3);
    ASSERT_TRUE(saves.reset_local_progress_preserving_settings());
    EXPECT_EQ(read_json(SaveService::META_PATH), (Json{{"settings", {{"music_enabled", false}}}}));
    EXPECT_EQ(saves.persisted_diamond_balance(), -1);
    EXPECT_FALSE(saves.is_tutorial_completed());

    const auto other = fresh();
    put(SaveService::META_PATH, R"({"diamond_balance": 5, "settings": {}})");
    ASSERT_TRUE(other->reset_local_progress_preserving_settings());
    // An empty settings object is not carried over, so nothing at all remains.
    EXPECT_EQ(read_json(SaveService::META_PATH), Json::object());
}

TEST_F(MetaSave, ReadIsNotRetriedInTheSameProcess) {
    // This first read settles the answer for this instance, even though no file was there; the
    // file put down next is seen only by a new one.
    EXPECT_EQ(saves.persisted_diamond_balance(), -1);
    put(SaveService::META_PATH, R"({"diamond_balance": 8})");
    EXPECT_EQ(saves.persisted_diamond_balance(), -1);
    EXPECT_EQ(fresh()->persisted_diamond_balance(), 8);
}

}  // namespace
}  // namespace lm::save_testing
