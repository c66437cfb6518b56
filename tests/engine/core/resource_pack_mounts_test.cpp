/*
 * Mounts tar files and folders over a temporary resource root and reads them back through
 * FileSystem, so the tests see the lookup order that callers get. The fixture swaps the
 * process-wide resource root and user data folder for temporary ones and empties the mount list
 * around each test. A good pack must shadow packaged files, the newest first, while a tar with a
 * bad member must be refused whole, leaving neither a mount nor an unpack folder.
 */
#include "engine/core/resource_pack_mounts.h"

#include <gtest/gtest.h>

#include "engine/core/file_system.h"
#include "support/tar_writer.h"
#include "support/test_support.h"

namespace {

using eng::FileSystem;
using eng::ResourcePackMounts;
using testing_support::TarWriter;

class PackMounts : public ::testing::Test {
protected:
    void SetUp() override {
        ResourcePackMounts::clear_for_tests();
        _previous_root = FileSystem::resource_root();
        _previous_user = FileSystem::user_data_dir();
        root.write("config/a.json", "packaged");
        FileSystem::set_resource_root(root.path());
        FileSystem::set_user_data_dir_for_tests(user.path());
    }
    // Mounts and both folder settings outlive the fixture, so they are put back before the
    // temporary folders go away.
    void TearDown() override {
        ResourcePackMounts::clear_for_tests();
        FileSystem::set_resource_root(_previous_root);
        FileSystem::set_user_data_dir_for_tests(_previous_user);
    }
    // A failed read gives "-", so a missing file fails as an ordinary text mismatch.
    std::string read(const std::string& relative) { return FileSystem::read_file(FileSystem::resource_path(relative)).value_or("-"); }

    testing_support::TempDir root, user, packs;
    std::string _previous_root, _previous_user;
};

TEST_F(PackMounts, ATarPackReplacesPackagedFilesAndTheNewestPackWins) {
    packs.write("one.tar", TarWriter().folder("config/").file("config/a.json", "from one").file("b.txt", "b").bytes());
    packs.write("two.tar", TarWriter().file("config/a.json", "from two").bytes());
    EXPECT_EQ(read("config/a.json"), "packaged");
    ASSERT_TRUE(ResourcePackMounts::mount(packs.file("one.tar")));
    EXPECT_EQ(read("config/a.json"), "from one");
    EXPECT_EQ(read("b.txt"), "b");
    EXPECT_TRUE(FileSystem::resource_exists("b.txt"));
    ASSERT_TRUE(ResourcePackMounts::mount(packs.file("two.tar")));
    EXPECT_EQ(read("config/a.json"), "from two");
    // Mounting again changes nothing.
    ASSERT_TRUE(ResourcePackMounts::mount(packs.file("one.tar")));
    // one.tar is listed once and keeps its older place; had the second mount moved it to the
    // front, the next read would give "from one".
    EXPECT_EQ(ResourcePackMounts::mounted_roots().size(), 2u);
    EXPECT_EQ(read("config/a.json"), "from two");
    EXPECT_FALSE(ResourcePackMounts::resolve("../config/a.json"));
}

TEST_F(PackMounts, AFolderMountsInPlace) {
    packs.write("dir/config/a.json", "from folder");
    ASSERT_TRUE(ResourcePackMounts::mount(packs.file("dir")));
    EXPECT_EQ(read("config/a.json"), "from folder");
    EXPECT_EQ(ResourcePackMounts::mounted_roots(), (std::vector<std::string>{FileSystem::normalize(packs.file("dir"))}));
}

struct BadPack {
    const char* name;
    std::string bytes;
};

TEST_F(PackMounts, APackWithAMemberOutsideItsFolderIsRefusedWholeAndWritesNothing) {
    // The valid good.txt comes before the bad member, so a reader that unpacked as it went would
    // leave it behind.
    const std::string ok_first = TarWriter().file("good.txt", "g").file("../x", "escaped").bytes();
    // In the truncated row the cut at 900 bytes keeps the 512-byte header and 388 of the 2000 data
    // bytes.
    const BadPack rows[] = {
        {"parent step", ok_first},
        {"deep parent step", TarWriter().file("a/../../x", "escaped").bytes()},
        {"absolute", TarWriter().file("/tmp/x", "escaped").bytes()},
        {"symbolic link", TarWriter().file("link", "", '2').bytes()},
        {"truncated", TarWriter().file("big.txt", std::string(2000, 'z')).bytes().substr(0, 900)},
        {"bad checksum", [] {
             std::string b = TarWriter().file("a.txt", "a").bytes();
             // Byte 10 lies in the name field that opens a tar header, so the stored checksum no
             // longer fits.
             b[10] = 'Q';
             return b;
         }()},
    };
    for (const BadPack& row : rows) {
        const std::string path = packs.file(std::string(row.name) + ".tar");
        FileSystem::atomic_write(path, row.bytes);
        std::string failure;
        EXPECT_FALSE(ResourcePackMounts::mount(path, &failure)) << row.name;
        EXPECT_FALSE(failure.empty()) << row.name;
        EXPECT_FALSE(ResourcePackMounts::is_mounted(path)) << row.name;
        EXPECT_FALSE(FileSystem::exists(ResourcePackMounts::unpack_dir_for(path))) << row.name;
    }
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(FileSystem::user_data_dir(), "x")));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(FileSystem::join(FileSystem::user_data_dir(), "mounted_packs"), "x")));
    EXPECT_FALSE(ResourcePackMounts::mount(packs.file("missing.tar")));
}

}  // namespace
