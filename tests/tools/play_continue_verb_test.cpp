// A run stopped after a day and continued in a second process ends as one uninterrupted run does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;

// getline drops the line ends, and a final newline adds no empty entry, so the size is the number
// of printed lines. Empty output gives an empty vector.
std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The verb goes behind a leading --user-dir and its value, since that option belongs to the tool
// and not to "play": {"--user-dir", p, "--continue"} is run as {"--user-dir", p, "play",
// "--continue"}. Without that option the verb goes first. The list must not be empty, because its
// first element is read unchecked.
std::vector<std::string> play(const std::vector<std::string>& args, int expected_exit = 0) {
    std::vector<std::string> full = args;
    full.insert(full.begin() + (full[0] == "--user-dir" ? 2 : 0), "play");
    std::string out, err;
    EXPECT_EQ(run_tool(full, &out, &err), expected_exit) << err;
    return lines_of(out);
}

TEST(PlayContinue, StoppedAndContinuedRunFinishesLikeOneUninterruptedRun) {
    // The reference run has no user folder and no stop; its seven lines are what the two parts
    // below must add up to.
    const std::vector<std::string> whole = play({"--seed", "230521"});
    ASSERT_EQ(whole.size(), 7u);
    for (const char* day : {"1", "3", "5"}) {
        SCOPED_TRACE(day);
        // A new folder for each round keeps a save of the round before from being the one that is
        // continued.
        testing_support::TempDir user;
        std::vector<std::string> first = play({"--user-dir", user.path(), "--seed", "230521", "--stop-after-day", day});
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first.back().find("\"outcome\":\"saved\""), std::string::npos) << first.back();
        // The closing "saved" line belongs to the stop and has no match in the uninterrupted run,
        // so it is dropped before the parts are joined.
        first.pop_back();
        EXPECT_TRUE(eng::FileSystem::exists(user.file("lumatra_pc_demo_run.save")));

        const std::vector<std::string> rest = play({"--user-dir", user.path(), "--continue"});
        std::vector<std::string> joined = first;
        joined.insert(joined.end(), rest.begin(), rest.end());
        EXPECT_EQ(joined, whole);
        // The cleared run's save is gone with its backup; continuing again finds nothing.
        EXPECT_FALSE(eng::FileSystem::exists(user.file("lumatra_pc_demo_run.save")));
        EXPECT_FALSE(eng::FileSystem::exists(user.file("lumatra_pc_demo_run.save.bak")));
        // With no save left the verb must exit with 1 and print nothing on standard output.
        EXPECT_TRUE(play({"--user-dir", user.path(), "--continue"}, 1).empty());
    }
}

TEST(PlayContinue, SaveThatCannotBeWrittenIsReportedAndFailsTheJob) {
    struct Case {
        const char* name;
        const char* taken;  // the file of the write that a folder stands in for
        const char* said;   // the save's error line, after the folder's path
    };
    const Case cases[] = {
        {"temporary file taken by a folder", "lumatra_pc_demo_run.save.tmp",
         "[SaveService] Failed to open %s for write: Is a directory"},
        // The temporary file is written and synced; only putting it in place fails.
        {"save taken by a folder", "lumatra_pc_demo_run.save",
         "[SaveService] Failed to save %s: Failed to replace %s: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir user;
        // Writing a file below the taken name turns that name into a folder, and one that is not
        // empty, so it can neither be opened for writing nor replaced by a file.
        user.write(std::string(c.taken) + "/keep", "");
        std::string out, err;
        EXPECT_EQ(run_tool({"--user-dir", user.path(), "play", "--seed", "230521", "--stop-after-day", "1"}, &out, &err), 1);
        const std::vector<std::string> lines = lines_of(out);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("\"outcome\":\"not_saved\""), std::string::npos) << lines.back();
        // The search includes both quotes, so the "not_saved" outcome checked above does not match
        // it.
        EXPECT_EQ(out.find("\"saved\""), std::string::npos);
        const std::string save = user.file("lumatra_pc_demo_run.save");
        char said[1024];
        // The patterns hold one or two places for a path. snprintf ignores arguments left over, so
        // passing the path twice serves both. It is the save's path each time, even where the
        // temporary file is the one that cannot be opened.
        std::snprintf(said, sizeof(said), c.said, save.c_str(), save.c_str());
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_NE(err.find("lumatra-tool play: the run could not be saved to " + save), std::string::npos) << err;
    }
}

TEST(PlayContinue, SaveNestedTooDeepIsSetAsideAtOnceInsteadOfCrashingEveryStart) {
    testing_support::TempDir user;
    // The brackets match, so the text is well-formed JSON; only its depth of 100000 is out of
    // bounds. A parser that recursed without a limit could run out of stack on it. Both the run
    // save and the meta save carry it, so each must be handled.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    user.write("lumatra_pc_demo_run.save", "{\"day\": 2, \"x\": " + deep + "}");
    user.write("lumatra_pc_demo_meta.save", "{\"settings\": " + deep + "}");
    // The first start meets the deep files, names the reason and moves them aside. The second
    // finds no save at all, so only the plain "no saved run" message is expected from it.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        std::string out, err;
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_EQ(run_tool({"--user-dir", user.path(), "play", "--continue"}, &out, &err), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, testing_support::time_limit(std::chrono::milliseconds(1000)));
        EXPECT_NE(err.find("no saved run to continue"), std::string::npos) << err;
        if (start == 0) {
            EXPECT_NE(err.find("nests deeper than 256 levels"), std::string::npos) << err;
        }
    }
    EXPECT_TRUE(eng::FileSystem::exists(user.file("lumatra_pc_demo_run.save.corrupt")));
    EXPECT_TRUE(eng::FileSystem::exists(user.file("lumatra_pc_demo_meta.save.corrupt")));
}

TEST(PlayContinue, APlainRunLeavesTheUserFolderAlone) {
    testing_support::TempDir user;
    // The folder is named, but neither stopping nor continuing is asked for, so a run played to
    // its end must not create a file there.
    play({"--user-dir", user.path(), "--seed", "7", "--strategy", "idle"});
    EXPECT_TRUE(eng::FileSystem::list_dir(user.path()).empty());
}

TEST(PlayContinue, SaveOptionsThatDoNotFitExitWithTwo) {
    // The first three cases join --continue with an option it does not accept; the others give
    // --stop-after-day a zero, a word and no value. Each case needs at least three words, since
    // the failure message reads args[1] and args[2].
    const std::vector<std::vector<std::string>> cases = {
        {"play", "--continue", "--seed", "3"},
        {"play", "--continue", "--field", "old_street"},
        {"play", "--continue", "--stop-after-day", "2"},
        {"play", "--seed", "3", "--stop-after-day", "0"},
        {"play", "--seed", "3", "--stop-after-day", "x"},
        {"play", "--seed", "3", "--stop-after-day"},
    };
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(run_tool(args, &out, &err), 2) << args[1] << " " << args[2];
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
