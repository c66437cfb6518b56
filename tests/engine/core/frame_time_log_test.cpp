#include "engine/core/frame_time_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::FrameTimeLog;

TEST(FrameTimeLog, TextReadsBackIntoTheSameFiguresAndSkippedScreensDoNotCountAsSlow) {
    FrameTimeLog log;
    // 20 frames: a slow loading frame, a slow intro frame, 17 quick lobby frames and one slow run frame.
    log.record(90.0, "loading");
    log.record(40.0, "intro");
    for (int i = 0; i < 17; ++i) log.record(2.0 + i * 0.5, "lobby");
    log.record(35.0, "run");
    std::string error;
    const auto read = FrameTimeLog::parse(log.text(), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->frames().size(), 20u);
    const FrameTimeLog::Summary s = read->summarize(33.0, {"loading", "intro"}, "lobby");
    EXPECT_EQ(s.frames, 20u);
    EXPECT_DOUBLE_EQ(s.max_ms, 90.0);
    EXPECT_DOUBLE_EQ(s.max_counted_ms, 35.0);
    EXPECT_EQ(s.over_limit, 1u);
    // Nearest rank: the 19th of 20 sorted values is the 40 ms intro frame; the 10th the lobby frame of 6.5 ms.
    EXPECT_DOUBLE_EQ(s.p95_ms, 40.0);
    EXPECT_DOUBLE_EQ(s.p50_ms, 6.5);
    EXPECT_GT(s.peak_rss_kb, 0);
    ASSERT_TRUE(s.first_shown_ms);
    EXPECT_GE(*s.first_shown_ms, 0.0);
    EXPECT_FALSE(read->summarize(33.0, {}, "result").first_shown_ms);
}

TEST(FrameTimeLog, AnythingButItsRecordsIsRefusedWithTheLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"frame 2.5 lobby\nframe -1 lobby\n", "line 2"},
        {"frame abc lobby\n", "line 1"},
        {"frame 2.5\n", "line 1"},
        {"frame 2.5 lobby extra\n", "line 1"},
        {"first lobby nan\n", "line 1"},
        {"peak_rss_kb 12 13\n", "line 1"},
        {"peak_rss_kb -4\n", "line 1"},
        {"frame 1 lobby\n\n", "line 2"},
        {"fps 60\n", "line 1"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(FrameTimeLog::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
