// Save files made to break the game: nested too deep, far too wide, money no run can hold, a repeated
// key, an impossible day count. Each is read, or moved aside as unreadable with its backup taken, and
// the game is ready to start well within a second.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "data/phase.h"
#include "save_test_support.h"

namespace lm::save_testing {
namespace {

using eng::Json;
using Clock = std::chrono::steady_clock;

// Depth 3 gives "[[[1]]]". The text is 2 * depth + 1 characters long, so 100000 levels make only
// 200001 bytes: far below MAX_SAVE_BYTES, which leaves the nesting as the one thing wrong with it.
std::string nested(size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// Puts `member` (a "key":value text) first into the object `text` holds.
std::string with_first_member(const std::string& text, const std::string& member) {
    // Drops the opening brace of `text` and writes a new one, so `text` must start with '{' and
    // already hold a member, or the comma would dangle. {"cash":5} with "cash":-1 becomes
    // {"cash":-1,"cash":5}.
    return "{" + member + "," + text.substr(1);
}

class HostileSaves : public SaveTest {
protected:
    // A sound day-2 save kept as the backup of a sound day-3 save.
    std::string arrange_run_saves() {
        // The order makes the backup: writing day 3 turns the day-2 file into ".bak". The day a
        // test loads then tells which of the two files was used.
        for (int64_t day : {2, 3}) {
            auto state = rich_state();
            state->day = day;
            EXPECT_TRUE(saves.save_run_state(*state, phase_value(Phase::SELL), nullptr, 0, 1.0, true));
        }
        return read(SaveService::SAVE_PATH);
    }
    // Clears what the previous case left, so that a ".corrupt" or ".bak" found afterwards can only
    // come from the current one.
    void remove_run_files() const {
        for (const char* suffix : {"", ".bak", ".corrupt", ".tmp"})
            eng::FileSystem::remove_file(path(std::string(SaveService::SAVE_PATH) + suffix));
    }
    static bool took_under_a_second(Clock::time_point start) {
        return Clock::now() - start < testing_support::time_limit(std::chrono::milliseconds(1000));
    }

    // Writes the fixtures. Timed loads go through fresh() instead, so nothing this instance
    // remembers can answer for the file.
    SaveService saves;
};

TEST_F(HostileSaves, ImpossibleRunSaveIsSetAsideAndItsBackupContinues) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& text)> spoil;
        const char* reason;  // in the warning that sets the file aside
    };
    // Wraps a change to the parsed save as a change to its text. A Json object holds one value per
    // key, so the repeated key cannot be made this way and is spliced into the text instead.
    const auto set = [](std::function<void(Json&)> change) {
        return [change](const std::string& text) {
            Json d = eng::JsonReader::parse(text);
            change(d);
            return d.dump();
        };
    };
    // Each reason must match the number as the warning prints it. The int 50 prints as "50" but
    // the double 1e9 as "1000000000.0", and 1e23 has no exact double, so it prints as 9.99... and
    // only its first digits are matched. Day 7 is refused because the field in the fixture lasts 6
    // days.
    const Case cases[] = {
        {"one value nested 100 000 deep", [](const std::string& t) { return with_first_member(t, "\"x\":" + nested(100000)); },
         "nests deeper than 256 levels"},
        {"cash 1e300", set([](Json& d) { d["cash"] = 1e300; }), "cash 1e+300 lies outside 0..1000000000000"},
        {"cash 1e23", set([](Json& d) { d["cash"] = 1e23; }), "(cash 9.99"},
        {"cash 9.22e18", set([](Json& d) { d["cash"] = int64_t{9220000000000000000}; }), "cash 9220000000000000000 lies"},
        {"negative cash", set([](Json& d) { d["cash"] = -2500; }), "cash -2500 lies outside"},
        {"cash given twice", [](const std::string& t) { return with_first_member(t, "\"cash\":-1"); },
         "the key \"cash\" appears twice"},
        {"every shelf price 9e18", set([](Json& d) { for (Json& p : d["display_jewelry"]) p["sell_price"] = 9e18; }),
         "display_jewelry[0].sell_price 9e+18 lies outside"},
        {"market price 9e18", set([](Json& d) { d["generated_stones"][1]["purchase_price"] = 9e18; }),
         "generated_stones[1].purchase_price 9e+18"},
        {"field of 50 days", set([](Json& d) { d["field"]["economy"]["max_days"] = 50; }),
         "field economy max_days 50 lies outside 1..6"},
        {"field of 1e9 days", set([](Json& d) { d["field"]["economy"]["max_days"] = 1e9; }),
         "field economy max_days 1000000000.0 lies outside 1..6"},
        {"day 0", set([](Json& d) { d["day"] = 0; }), "day 0 lies outside 1..6"},
        {"day past the field", set([](Json& d) { d["day"] = 7; }), "day 7 lies outside 1..6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_run_files();
        const std::string hostile = c.spoil(arrange_run_saves());
        put(SaveService::SAVE_PATH, hostile);
        // The fixture writes are over; from here on the log holds only what loading the spoiled
        // file says.
        log.clear();

        // The limit covers both building the service and loading, including moving the bad file
        // aside and reading the backup.
        const Clock::time_point start = Clock::now();
        const auto restarted = fresh();
        const SaveService::LoadedRunSnapshot loaded = restarted->load_run_snapshot();
        EXPECT_TRUE(took_under_a_second(start));
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(loaded.state->day, 2);  // the backup
        EXPECT_EQ(loaded.state->cash, 4321);
        // Compared byte for byte: the file must be moved, not parsed and written again.
        EXPECT_EQ(read(std::string(SaveService::SAVE_PATH) + ".corrupt"), hostile);
        EXPECT_TRUE(log.contains(c.reason)) << (log.lines().empty() ? "" : log.lines().front().second);
    }
}

TEST_F(HostileSaves, WideRunSaveIsReadWithinASecond) {
    // Reads back the day-3 save as a valid base, which then grows by 100000 known entries and
    // 300000 unknown keys.
    Json d = eng::JsonReader::parse(arrange_run_saves());
    d["item_daily_uses"] = Json::object();
    for (int i = 0; i < 100000; ++i) d["item_daily_uses"]["item_" + std::to_string(i)] = i;
    std::string text = eng::JsonReader::dump_compact(d);
    std::string unknown;
    // Each unknown member ends with a comma, so the run of them joins straight onto the first real
    // member once the brace of `text` is cut off.
    for (int i = 0; i < 300000; ++i) unknown += "\"unknown_" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    put(SaveService::SAVE_PATH, "{" + unknown + text.substr(1));

    const Clock::time_point start = Clock::now();
    const SaveService::LoadedRunSnapshot loaded = fresh()->load_run_snapshot();
    EXPECT_TRUE(took_under_a_second(start));
    ASSERT_FALSE(loaded.empty());
    // Day 3 shows that the wide file itself was read; falling back to the backup would give day 2.
    EXPECT_EQ(loaded.state->day, 3);
    EXPECT_EQ(loaded.state->item_daily_uses.size(), 100000u);
    EXPECT_EQ(loaded.state->item_daily_uses.at("item_99999"), 99999);
}

TEST_F(HostileSaves, DeepOrWideMetaSaveLeavesTheGameStartingWithinASecond) {
    std::string wide = "{\"field_best_scores\":{";
    // Only the first entry goes without a leading comma: i = 0 adds "field_0":0 and i = 1 adds
    // ,"field_1":1.
    for (int i = 0; i < 300000; ++i) wide += (i ? ",\"field_" : "\"field_") + std::to_string(i) + "\":" + std::to_string(i);
    wide += "},\"settings\":{\"music_enabled\":false}}";
    ASSERT_GT(wide.size(), 4000000u);
    struct Case {
        const char* name;
        std::string text;
        // Also the expected opposite of the music setting: the wide file stores false, while an
        // unreadable file without a backup falls back to the default, true.
        bool readable;
    };
    const Case cases[] = {
        {"nested 50 000 deep", "{\"settings\":" + nested(50000) + "}", false},
        {"300 000 best scores", wide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nested case leaves a ".corrupt" file behind, and the wide case after it must find
        // none.
        eng::FileSystem::remove_file(path(std::string(SaveService::META_PATH) + ".corrupt"));
        put(SaveService::META_PATH, c.text);
        const Clock::time_point start = Clock::now();
        const auto restarted = fresh();
        // What a start does with the meta save: read the settings and the balance, write the balance.
        EXPECT_EQ(restarted->is_music_enabled(), !c.readable);
        EXPECT_EQ(restarted->field_best_score("field_299999"), c.readable ? 299999 : 0);
        EXPECT_TRUE(restarted->write_diamond_balance(5));
        EXPECT_TRUE(took_under_a_second(start));
        EXPECT_EQ(exists(std::string(SaveService::META_PATH) + ".corrupt"), !c.readable);
        // A new instance reads the balance from disk, so the write worked both over a good file
        // and after a bad one was moved away.
        EXPECT_EQ(fresh()->persisted_diamond_balance(), 5);
    }
}

TEST_F(HostileSaves, SaveThatIsAFolderOrTooLargeIsSetAsideSayingSo) {
    const std::string save = path(SaveService::SAVE_PATH);
    // Writing a file below the save's path turns that path into a folder, and one that is not
    // empty.
    user.write(std::string(SaveService::SAVE_PATH) + "/keep", "");
    EXPECT_FALSE(saves.has_save());
    EXPECT_TRUE(log.contains("Save file " + save + " cannot be used (it is a folder, not a file); kept as " + save + ".corrupt"));

    remove_run_files();
    // The folder was moved with its content, so the inner file has to go before the folder itself
    // can be removed.
    eng::FileSystem::remove_file(save + ".corrupt/keep");
    eng::FileSystem::remove_file(save + ".corrupt");
    put(SaveService::SAVE_PATH, "{}");
    // Grows the two-byte file to one byte past the limit without writing that much data.
    ASSERT_EQ(::truncate(save.c_str(), static_cast<off_t>(SaveService::MAX_SAVE_BYTES) + 1), 0);  // sparse
    log.clear();
    EXPECT_FALSE(saves.has_save());
    EXPECT_TRUE(log.contains("cannot be used (it is larger than 67108864 bytes)"));
    // "{}" followed by zero bytes would not parse either, so the lack of this message shows that
    // the size alone decided.
    EXPECT_FALSE(log.contains("does not parse"));
}

TEST_F(HostileSaves, BackupLeftAloneByARestoreCutShortIsReadAndPutBack) {
    arrange_run_saves();
    // The broken save was moved aside, then the process died before its backup was put in place.
    const std::string save = path(SaveService::SAVE_PATH);
    // Leaves the day-2 backup with no save beside it, the state between the two renames of a
    // restore.
    ASSERT_EQ(::rename(save.c_str(), (save + ".corrupt").c_str()), 0);
    EXPECT_EQ(fresh()->saved_day(), 2);
    EXPECT_TRUE(log.contains("Save file " + save + " is missing; restored from " + save + ".bak"));
    EXPECT_EQ(eng::JsonReader::parse(read(SaveService::SAVE_PATH))["day"], 2);

    // A delete takes the backup first, so it never leaves one alone; a file it cannot remove is named.
    saves.delete_save();
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));
    EXPECT_FALSE(exists(std::string(SaveService::SAVE_PATH) + ".bak"));
    // A saved day of 0 stands for no save at all; neither the backup nor the ".corrupt" file is
    // picked up.
    EXPECT_EQ(fresh()->saved_day(), 0);
    arrange_run_saves();
    // The file must go first, as a folder cannot be created under the same name. The "keep" file
    // inside then stops the folder from being deleted.
    eng::FileSystem::remove_file(save);
    user.write(std::string(SaveService::SAVE_PATH) + "/keep", "");
    log.clear();
    saves.delete_save();
    // The backup is gone although the save could not be removed, so a failed delete still cannot
    // bring the run back.
    EXPECT_FALSE(exists(std::string(SaveService::SAVE_PATH) + ".bak"));
    EXPECT_TRUE(log.contains("[SaveService] Failed to delete " + save));
}

}  // namespace
}  // namespace lm::save_testing
