/*
 * Checks file writing, reading and path handling against real files in a temporary folder. An
 * atomic write goes through the named steps open, write, fsync, backup and rename, and a test hook
 * can make any one of them fail. Whatever the step, the target must keep its old content, no .tmp
 * file may stay behind, and the same reason must reach both the caller and the log. The remaining
 * tests cover size caps, moving a damaged file aside, and deciding whether a path lies within a
 * folder.
 */
#include "engine/core/file_system.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

using eng::FileSystem;

class AtomicWrite : public ::testing::Test {
protected:
    // The hook is shared by the whole process. Clearing it here also covers a test that an ASSERT
    // ends early, which would otherwise leave later tests with failing writes.
    void TearDown() override { FileSystem::set_write_fault_for_tests(nullptr); }
    testing_support::TempDir tmp;
    testing_support::LogCapture log;
};

TEST_F(AtomicWrite, ReplacesAndKeepsPreviousAsBackup) {
    const std::string path = tmp.file("save/game.save");
    ASSERT_TRUE(FileSystem::atomic_write(path, "one"));
    EXPECT_EQ(*FileSystem::read_file(path), "one");
    // The first write has no earlier content to keep.
    EXPECT_FALSE(FileSystem::exists(path + ".bak"));
    ASSERT_TRUE(FileSystem::atomic_write(path, "two"));
    EXPECT_EQ(*FileSystem::read_file(path), "two");
    EXPECT_EQ(*FileSystem::read_file(path + ".bak"), "one");
    EXPECT_FALSE(FileSystem::exists(path + ".tmp"));
}

TEST_F(AtomicWrite, InjectedFailureAtAnyStepLeavesOldFileIntact) {
    // Each failure says which step failed, in the log line and to the caller.
    const std::pair<const char*, const char*> steps[] = {{"open", "Failed to open "},   {"write", "Failed to write "},
                                                         {"fsync", "Failed to sync "},  {"backup", "Failed to keep backup "},
                                                         {"rename", "Failed to replace "}};
    for (const auto& [step, said] : steps) {
        const std::string path = tmp.file(std::string("f_") + step);
        // Two writes set up both a current file, "older-kept", and a backup, "old", so the failed
        // third write can be checked against each.
        ASSERT_TRUE(FileSystem::atomic_write(path, "old"));
        ASSERT_TRUE(FileSystem::atomic_write(path, "older-kept"));
        // A std::string copy, so that the comparisons with literals below compare text; step is a
        // plain char pointer.
        std::string failing = step;
        // The hook returns false to fail a step, so every step but the chosen one goes ahead.
        FileSystem::set_write_fault_for_tests([failing](const std::string& s) { return s != failing; });
        std::string failure;
        log.clear();
        EXPECT_FALSE(FileSystem::atomic_write(path, "new", &failure)) << step;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(failure.rfind(said, 0), 0u) << failure;
        ASSERT_EQ(log.lines().size(), 1u) << step;
        EXPECT_EQ(log.lines()[0].second, "[FileSystem] " + failure);
        FileSystem::set_write_fault_for_tests(nullptr);
        EXPECT_EQ(*FileSystem::read_file(path), "older-kept") << step;
        EXPECT_FALSE(FileSystem::exists(path + ".tmp")) << step;
        // A failure in these steps must leave the earlier backup alone too. For backup and rename
        // nothing is asserted about it.
        if (failing == "open" || failing == "write" || failing == "fsync") {
            EXPECT_EQ(*FileSystem::read_file(path + ".bak"), "old") << step;
        }
    }
}

TEST_F(AtomicWrite, RealFailuresNameTheFileAndTheSystemsReason) {
    // A folder where the file should be, and a regular file where its folder should be.
    tmp.write("taken/.keep", "");
    std::string failure;
    // taken is a folder with a file in it, so the write gets as far as the replace step and fails
    // there with the system's own text.
    EXPECT_FALSE(FileSystem::atomic_write(tmp.file("taken"), "x", &failure));
    EXPECT_EQ(failure, "Failed to replace " + tmp.file("taken") + ": Is a directory");
    tmp.write("plain", "");
    EXPECT_FALSE(FileSystem::atomic_write(tmp.file("plain/save"), "x", &failure));
    EXPECT_EQ(failure, "Cannot create folder " + tmp.file("plain"));
}

TEST(FileSystemReads, HeadLengthAppendAndCorruptMoveAside) {
    testing_support::TempDir tmp;
    tmp.write("a.bin", "0123456789");
    EXPECT_EQ(FileSystem::file_length(tmp.file("a.bin")), 10);
    EXPECT_EQ(FileSystem::file_length(tmp.file("none")), -1);
    auto head = FileSystem::read_head(tmp.file("a.bin"), 4);
    ASSERT_TRUE(head);
    EXPECT_EQ(std::string(head->begin(), head->end()), "0123");
    // A file above the cap is refused whole, 10 bytes against 5, whereas read_head above cuts to
    // the length asked for.
    EXPECT_FALSE(FileSystem::read_file(tmp.file("a.bin"), 5).has_value());  // above the cap
    EXPECT_FALSE(FileSystem::read_file(tmp.file("none")).has_value());

    // The log folder is made on demand, and each call adds its own line break.
    ASSERT_TRUE(FileSystem::append_line(tmp.file("log/trace.txt"), "x"));
    ASSERT_TRUE(FileSystem::append_line(tmp.file("log/trace.txt"), "y"));
    EXPECT_EQ(*FileSystem::read_file(tmp.file("log/trace.txt")), "x\ny\n");

    std::string moved = FileSystem::move_aside_corrupt(tmp.file("a.bin"));
    EXPECT_EQ(moved, tmp.file("a.bin") + ".corrupt");
    EXPECT_FALSE(FileSystem::exists(tmp.file("a.bin")));
    EXPECT_EQ(*FileSystem::read_file(moved), "0123456789");
}

TEST(FileSystemPaths, InsideChecksRefuseEscapes) {
    testing_support::TempDir tmp;
    const std::string dir = tmp.file("data/stone_packs");
    EXPECT_TRUE(FileSystem::is_inside(dir + "/a.lmpack", dir));
    // The dots lead back up to data/a.lmpack, although the text still starts with dir.
    EXPECT_FALSE(FileSystem::is_inside(dir + "/../a.lmpack", dir));
    EXPECT_FALSE(FileSystem::is_inside(dir, dir));
    // The folder name merely begins with stone_packs, so a bare prefix comparison would wrongly
    // accept it.
    EXPECT_FALSE(FileSystem::is_inside(tmp.file("data/stone_packs_evil/a.lmpack"), dir));
    EXPECT_EQ(FileSystem::extension("x/Y.LMPACK"), ".lmpack");
}

TEST(FileSystemPaths, ResourceRootAndUserDir) {
    EXPECT_TRUE(FileSystem::is_directory(FileSystem::resource_path("config")));
    testing_support::TempDir tmp;
    FileSystem::set_user_data_dir_for_tests(tmp.file("user"));
    EXPECT_EQ(FileSystem::user_path("x.save"), tmp.file("user/x.save"));
    EXPECT_TRUE(FileSystem::is_directory(tmp.file("user")));
    FileSystem::set_user_data_dir_for_tests("");
}

}  // namespace
