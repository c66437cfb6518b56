/*
 * Reports two unusable files from four threads at once, then checks the captured log and the
 * return values for the rule of one warning per path.
 */
#include "engine/core/unusable_file_log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

TEST(UnusableFileLog, EachFileIsNamedOnceHoweverOftenAndFromWhateverThread) {
    // What has been reported outlives a single test, so it is cleared before and after.
    eng::UnusableFileLog::reset_for_tests();
    testing_support::LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) {
                eng::UnusableFileLog::report("Loader", "picture", "assets/a.png", "empty file");
                eng::UnusableFileLog::report("Loader", "picture", "assets/b.png", "not a PNG file");
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // 4 threads x 100 rounds x 2 paths make 800 reports, yet two warnings.
    ASSERT_EQ(log.count(eng::LogLevel::WARNING), 2);
    EXPECT_TRUE(log.contains("[Loader] Cannot use picture assets/a.png: empty file"));
    EXPECT_TRUE(log.contains("[Loader] Cannot use picture assets/b.png: not a PNG file"));
    // The path alone decides: a new owner, kind and reason still return false.
    EXPECT_FALSE(eng::UnusableFileLog::report("Other", "sound", "assets/a.png", "again"));
    eng::UnusableFileLog::reset_for_tests();
    EXPECT_TRUE(eng::UnusableFileLog::report("Other", "sound", "assets/a.png", "again"));
    eng::UnusableFileLog::reset_for_tests();
}

}  // namespace
