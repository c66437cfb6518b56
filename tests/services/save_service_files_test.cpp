// The write protocol of the three saves: a failed or killed write leaves the previous file loadable, and
// a broken file is moved aside and replaced by its backup, never written over.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "data/phase.h"
#include "engine/core/random_stream.h"
#include "save_test_support.h"

namespace lm::save_testing {
namespace {

using eng::Json;

const char* const WRITE_STEPS[] = {"open", "write", "fsync", "backup", "rename"};

class SaveFiles : public SaveTest {
protected:
    // Two distinguishable snapshots of one run.
    std::string save_run_on_day(SaveService& saves, int64_t day) {
        auto state = rich_state();
        state->day = day;
        EXPECT_TRUE(saves.save_run_state(*state, phase_value(Phase::BUY), nullptr, 0, 1.0, true));
        return read(SaveService::SAVE_PATH);
    }
    SaveService saves;
};

TEST_F(SaveFiles, FailedRunWriteAtEveryStepKeepsThePreviousSave) {
    // The save's error line names the file and the step that failed; only a failed open says "open".
    const std::string save = path(SaveService::SAVE_PATH);
    const std::map<std::string, std::string> said = {
        {"open", "[SaveService] Failed to open " + save + " for write: "},
        {"write", "[SaveService] Failed to save " + save + ": Failed to write " + save + ".tmp: "},
        {"fsync", "[SaveService] Failed to save " + save + ": Failed to sync " + save + ".tmp: "},
        {"backup", "[SaveService] Failed to save " + save + ": Failed to keep backup " + save + ".bak: "},
        {"rename", "[SaveService] Failed to save " + save + ": Failed to replace " + save + ": "},
    };
    for (const char* step : WRITE_STEPS) {
        SCOPED_TRACE(step);
        const std::string before = save_run_on_day(saves, 2);
        fail_step = step;
        auto state = rich_state();
        state->day = 3;
        log.clear();
        EXPECT_FALSE(saves.save_run_state(*state, phase_value(Phase::BUY), nullptr, 0, 1.0, true));
        EXPECT_TRUE(log.contains(said.at(step)));
        EXPECT_EQ(log.count(eng::LogLevel::ERROR), 2);  // the file system's line and the save's
        fail_step.clear();
        EXPECT_EQ(read(SaveService::SAVE_PATH), before);
        EXPECT_FALSE(exists(std::string(SaveService::SAVE_PATH) + ".tmp"));
        EXPECT_EQ(fresh()->saved_day(), 2);
    }
}

TEST_F(SaveFiles, FailedMetaWriteKeepsTheFileAndTheChangeInMemory) {
    ASSERT_TRUE(saves.set_music_enabled(false));
    for (const char* step : WRITE_STEPS) {
        SCOPED_TRACE(step);
        fail_step = step;
        EXPECT_FALSE(saves.write_diamond_balance(70));
        fail_step.clear();
        EXPECT_EQ(saves.persisted_diamond_balance(), 70);
        const auto reread = fresh();
        EXPECT_FALSE(reread->is_music_enabled());
        EXPECT_EQ(reread->persisted_diamond_balance(), -1);
    }
    // The next successful write stores what the failed one could not.
    ASSERT_TRUE(saves.set_sound_enabled(false));
    EXPECT_EQ(fresh()->persisted_diamond_balance(), 70);
}

// The process dies inside the write (after the temporary file is written, and again just before it
// replaces the save): the save on disk is still the previous one, and the next write goes through.
TEST_F(SaveFiles, ProcessKilledMidWriteLeavesThePreviousSaveLoadable) {
    for (const char* step : {"fsync", "backup", "rename"}) {
        SCOPED_TRACE(step);
        const std::string before = save_run_on_day(saves, 2);
        const std::string kill_at = step;
        EXPECT_EXIT(
            {
                eng::FileSystem::set_write_fault_for_tests([kill_at](const std::string& s) {
                    if (s == kill_at) std::raise(SIGKILL);
                    return true;
                });
                auto state = rich_state();
                state->day = 4;
                SaveService dying;
                dying.save_run_state(*state, phase_value(Phase::BUY), nullptr, 0, 1.0, true);
                std::exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(read(SaveService::SAVE_PATH), before);
        EXPECT_EQ(fresh()->saved_day(), 2);
        EXPECT_EQ(save_run_on_day(saves, 5).empty(), false);
        EXPECT_EQ(fresh()->saved_day(), 5);
    }
}

// The game is killed at random moments while its background writer replaces the run save again and
// again: what the next start finds is always a sound save (whenever one existed before) or, when none
// was ever written, no save at all; never a torn file.
TEST_F(SaveFiles, KillDuringBackgroundWritesLeavesASoundSaveOrNone) {
    auto state = rich_state();
    eng::RandomStream rng(int64_t{20240611});
    const std::string save = path(SaveService::SAVE_PATH);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const bool had_save = round % 2 == 1;
        for (const char* suffix : {"", ".bak", ".tmp"}) eng::FileSystem::remove_file(save + suffix);
        if (had_save) save_run_on_day(saves, 2);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveService writer;
            for (int64_t day = 1;; day = day % 6 + 1) {
                state->day = day;
                writer.queue_run_save(*state, phase_value(Phase::SELL), nullptr, 0, 1.0, true);
                if (day % 3 == 0) writer.wait_for_writes();
            }
        }
        ::usleep(static_cast<useconds_t>(rng.next_int(0, 40000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const SaveService::LoadedRunSnapshot loaded = fresh()->load_run_snapshot();
        EXPECT_FALSE(exists(std::string(SaveService::SAVE_PATH) + ".corrupt"));
        if (had_save) {
            ASSERT_FALSE(loaded.empty());
        }
        if (loaded.empty()) {
            EXPECT_FALSE(exists(SaveService::SAVE_PATH));
            continue;
        }
        EXPECT_GE(loaded.state->day, 1);
        EXPECT_LE(loaded.state->day, 6);
        EXPECT_EQ(loaded.state->cash, 4321);
        EXPECT_EQ(loaded.state->owned_stones.size(), 2u);
    }
}

TEST_F(SaveFiles, BrokenRunSaveIsMovedAsideAndItsBackupUsed) {
    save_run_on_day(saves, 2);
    const std::string older = read(SaveService::SAVE_PATH);
    save_run_on_day(saves, 3);
    put(SaveService::SAVE_PATH, "{\"day\": 3, \"cash\": 12");  // cut off mid-write
    log.clear();

    EXPECT_EQ(saves.saved_day(), 2);
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 2);
    EXPECT_EQ(read(std::string(SaveService::SAVE_PATH) + ".corrupt"), "{\"day\": 3, \"cash\": 12");
    // The backup is back in place; later queries read it without further warnings.
    EXPECT_EQ(read(SaveService::SAVE_PATH), older);
    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.state->day, 2);
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 2);
}

TEST_F(SaveFiles, BrokenSaveWithoutBackupIsNoSaveAndIsNeverWrittenOver) {
    put(SaveService::SAVE_PATH, "\x01\x02garbage");
    EXPECT_FALSE(saves.has_save());
    EXPECT_TRUE(exists(std::string(SaveService::SAVE_PATH) + ".corrupt"));
    save_run_on_day(saves, 2);
    EXPECT_EQ(read(std::string(SaveService::SAVE_PATH) + ".corrupt"), "\x01\x02garbage");
    EXPECT_EQ(saves.saved_day(), 2);
}

TEST_F(SaveFiles, BrokenMetaSaveKeepsSettingsAndProgressFromItsBackup) {
    ASSERT_TRUE(saves.set_music_enabled(false));
    ASSERT_TRUE(saves.set_language_preference("zh_CN"));
    ASSERT_TRUE(saves.record_field_clear_score("old_street", 5000));
    saves.mark_tutorial_completed();  // the backup now holds everything above
    put(SaveService::META_PATH, "{\"settings\": {\"music_ena");

    const auto restarted = fresh();
    EXPECT_FALSE(restarted->is_music_enabled());
    EXPECT_EQ(restarted->get_language_preference(), "zh_CN");
    EXPECT_EQ(restarted->field_clear_score("old_street"), 5000);
    EXPECT_TRUE(log.contains("does not parse"));
    EXPECT_EQ(read(std::string(SaveService::META_PATH) + ".corrupt"), "{\"settings\": {\"music_ena");
    // The next change starts from the recovered cache, not from an empty one.
    restarted->set_sound_enabled(false);
    const Json meta = read_json(SaveService::META_PATH);
    EXPECT_EQ(meta["settings"]["music_enabled"], false);
    EXPECT_EQ(meta["settings"]["sound_enabled"], false);
}

TEST_F(SaveFiles, MetaSaveOfBlanksReadsEmptyAndIsReplacedAtTheNextChange) {
    put(SaveService::META_PATH, "   \n\t ");
    EXPECT_TRUE(saves.is_music_enabled());
    EXPECT_EQ(saves.persisted_diamond_balance(), -1);
    ASSERT_TRUE(saves.write_diamond_balance(0));
    EXPECT_EQ(read_json(SaveService::META_PATH), (Json{{"diamond_balance", 0}}));
}

TEST_F(SaveFiles, DeletedRunSaveTakesItsBackupAlong) {
    save_run_on_day(saves, 2);
    save_run_on_day(saves, 3);
    ASSERT_TRUE(exists(std::string(SaveService::SAVE_PATH) + ".bak"));
    saves.delete_save();
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));
    EXPECT_FALSE(exists(std::string(SaveService::SAVE_PATH) + ".bak"));
    // A later broken save of a new run cannot bring the deleted run back.
    put(SaveService::SAVE_PATH, "not json");
    EXPECT_FALSE(saves.has_save());
}

}  // namespace
}  // namespace lm::save_testing
