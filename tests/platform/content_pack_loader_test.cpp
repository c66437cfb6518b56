/*
 * Exercises the loader that fetches content packs listed in a manifest, caches them in the host's
 * user folder and mounts them over the game's resources. A fake Douyin host performs the file
 * operations on temporary folders, so the tests can check real files as well as the calls made.
 * The fixture starts a loader in the scene tree and runs frames until it reports ready or failed,
 * collecting its signals on the way. Mounted packs and the user data folder are process-wide, so
 * they are reset around each test. The last test checks the static path and address helpers
 * without a host.
 */
#include "platform/content_pack_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/resource_pack_mounts.h"
#include "platform_fixture.h"
#include "support/platform/fake_host_object.h"
#include "support/tar_writer.h"
#include "support/test_support.h"

namespace {

using eng::FileSystem;
using eng::Json;
using lm::ContentPackLoader;
using lm::HostArgs;
using lm::HostValue;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;
using testing_support::TarWriter;

// The Douyin host's script interface over real folders: downloads copy a file the test served under
// the address into the host's temporary folder; file information reads the real file; the user data
// folder is a real folder.
class FakeDouyinHost {
public:
    // The methods capture this, so the fake must not be copied or moved and has to stay alive as
    // long as the loader may call the host.
    explicit FakeDouyinHost(const std::string& user_dir, const std::string& temp_dir)
        : tt(std::make_shared<FakeHostObject>()), fs(std::make_shared<FakeHostObject>()), _temp(temp_dir) {
        auto env = std::make_shared<FakeHostObject>();
        env->prop("USER_DATA_PATH", HostValue(Json(user_dir + "/")));
        tt->prop("env", HostValue(env));
        tt->method("getFileSystemManager", [this](const HostArgs&) { return HostValue(fs); });
        tt->method("downloadFile", [this](const HostArgs& args) {
            const HostValue options = args.at(0);
            const std::string url = options.member("url").text();
            // Recorded before the status is looked up, so refused downloads count too. The list's
            // length also numbers the temporary files, which keeps two downloads from sharing one.
            downloads.push_back(url);
            const auto served = status.find(url);
            if (served != status.end() && served->second != 200) {
                // An HTTP error arrives through "success" with a status code, not through "fail",
                // so the loader has to look at the code itself.
                answer(options, "success", HostValue(Json{{"statusCode", served->second}, {"errMsg", "not found"}}));
                return HostValue();
            }
            const std::string path = _temp + "/dl" + std::to_string(downloads.size());
            // An address the test did not serve gives an empty file, not an error.
            FileSystem::atomic_write(path, files[url]);
            answer(options, "success", HostValue(Json{{"tempFilePath", path}}));
            return HostValue();
        });
        fs->method("getFileInfo", [this](const HostArgs& args) {
            const HostValue options = args.at(0);
            const std::string path = options.member("filePath").text();
            const int64_t length = FileSystem::file_length(path);
            // A negative length means that the file does not exist; an empty file has length 0 and
            // is answered as a success.
            if (length < 0) {
                answer(options, "fail", HostValue(Json{{"errMsg", "no such file"}}));
                return HostValue();
            }
            auto info = std::make_shared<FakeHostObject>();
            info->prop("size", HostValue(Json(length)));
            // The digest is not computed from the bytes: every file reports the value the test has
            // set.
            info->prop("digest", HostValue(Json(digest)));
            answer(options, "success", HostValue(info));
            return HostValue();
        });
        fs->method("copyFileSync", [](const HostArgs& args) {
            // A source that cannot be read is copied as an empty file.
            FileSystem::atomic_write(args.at(1).text(), FileSystem::read_file(args.at(0).text()).value_or(""));
            return HostValue();
        });
        fs->method("unlinkSync", [this](const HostArgs& args) {
            unlinked.push_back(args.at(0).text());
            FileSystem::remove_file(args.at(0).text());
            return HostValue();
        });
        fs->method("readdirSync", [](const HostArgs& args) { return HostValue(Json(FileSystem::list_dir(args.at(0).text()))); });
    }

    static void answer(const HostValue& options, const char* callback, HostValue value) {
        // The callback runs at once, inside the loader's own call, so the answer arrives before
        // downloadFile or getFileInfo has returned.
        options.object()->call(callback, {value});
    }

    std::shared_ptr<FakeHostObject> tt, fs;
    std::map<std::string, std::string> files;  // address → bytes served
    std::map<std::string, int> status;         // address → status answered instead
    std::string digest;
    std::vector<std::string> downloads, unlinked;

private:
    std::string _temp;
};

class LoaderTest : public lm::platform_testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Mounts left by another test would let resources be found that this test never loaded.
        eng::ResourcePackMounts::clear_for_tests();
        _previous_user = FileSystem::user_data_dir();
        // Two user folders are in play: this one is the engine's, while the host's holds the
        // cached packs.
        FileSystem::set_user_data_dir_for_tests(game_user.path());
    }
    void TearDown() override {
        // The tree owns the loader, so the pointer is only cleared here, before the base class
        // tears down.
        loader = nullptr;
        eng::ResourcePackMounts::clear_for_tests();
        FileSystem::set_user_data_dir_for_tests(_previous_user);
        PlatformTest::TearDown();
    }
    void douyin_web_build() {
        // The new environment replaces the old one entirely, so the tree and the host object are
        // set again afterwards.
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        env.tree = tree.get();
        env.web.set("tt", host.tt);
    }
    void manifest(const Json& m) { dir.write("content-pack-manifest.json", m.dump()); }
    // Starts a loader and runs frames until it has answered.
    void run() {
        loader = tree->root()->add(std::make_unique<ContentPackLoader>(env));
        // The signals are connected before start(), so progress reported while starting is not
        // missed.
        loader->progress_changed.connect([this](double p, const std::string& text) {
            progress.push_back(p);
            texts.push_back(text);
        });
        loader->failed.connect([this](const std::string& message) { failures.push_back(message); });
        loader->content_ready.connect([this] { ++ready; });
        loader->start();
        // Ends at the first answer or after 200 frames. The counters are not reset here: a test
        // that runs a second loader must set ready back to 0, or the loop would not run a single
        // frame.
        for (int i = 0; i < 200 && ready == 0 && failures.empty(); ++i) frame();
    }

    // Declared before the host because members are initialised in this order and the host reads
    // the paths of the first two.
    testing_support::TempDir user, temp, game_user;
    FakeDouyinHost host{user.path(), temp.path()};
    ContentPackLoader* loader = nullptr;
    std::vector<double> progress;
    std::vector<std::string> texts, failures;
    int ready = 0;

private:
    std::string _previous_user;
};

TEST_F(LoaderTest, WithoutAManifestTheLocalSequencePlaysAndTheContentIsReady) {
    for (const char* text : {"", "not json"}) {
        progress.clear();
        texts.clear();
        ready = 0;
        // The empty text stands for having no manifest at all: nothing is written in that round.
        if (*text) dir.write("content-pack-manifest.json", text);
        const int64_t before = eng::Clock::ticks_msec();
        run();
        EXPECT_EQ(progress, (std::vector<double>{0.02, 0.2, 0.46, 0.72, 0.96}));
        EXPECT_EQ(texts, (std::vector<std::string>{"摆好摊位", "摆好摊位", "擦亮原石", "马上开始", "马上开始"}));
        EXPECT_EQ(ready, 1);
        EXPECT_TRUE(failures.empty());
        // The steps are spread over real time, at least 240 ms in all, so this test cannot finish
        // instantly.
        EXPECT_GE(eng::Clock::ticks_msec() - before, 240);
    }
}

TEST_F(LoaderTest, TwoRequiredPacksAreDownloadedCachedAndMountedInOrder) {
    douyin_web_build();
    host.files["https://cdn.example/p/a.tar"] = TarWriter().file("config/a.json", "A").bytes();
    // Both packs contain config/a.json, so the value read at the end shows which mount wins: the
    // later one.
    host.files["https://cdn.example/p/b.tar"] = TarWriter().file("config/a.json", "B").file("b.txt", "b").bytes();
    // Of the four entries only two count: the optional pack and the bare number are passed over.
    // The address ends up with a single slash although both the base and the first name supply
    // one.
    manifest(Json{{"version", "v/2"}, {"baseUrl", "https://cdn.example/p/"},
                  {"files", Json::array({Json{{"name", "/a.tar"}}, Json{{"name", "b.tar"}},
                                         Json{{"name", "c.tar"}, {"required", false}}, 7})}});
    run();
    // The packs share the stretch from 0.08 to 0.82, which is 0.37 for each: the first ends at
    // 0.08 + 0.37 = 0.45, where the second begins, and that one ends at 0.82.
    EXPECT_EQ(progress, (std::vector<double>{0.02, 0.08, 0.45, 0.45, 0.82, 0.96}));
    EXPECT_EQ(texts, (std::vector<std::string>{"摆好摊位", "搬运原石", "清点料子", "搬运原石", "清点料子", "马上开始"}));
    ASSERT_EQ(ready, 1);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(host.downloads, (std::vector<std::string>{"https://cdn.example/p/a.tar", "https://cdn.example/p/b.tar"}));
    EXPECT_EQ(FileSystem::read_file(FileSystem::resource_path("config/a.json")).value_or(""), "B");
    // The slash in version "v/2" becomes a dash, because the version is part of a file name.
    EXPECT_TRUE(FileSystem::exists(user.file("lumatra-content-v-2-b.tar")));
    EXPECT_EQ(loader->get_last_failure_code(), "");
}

TEST_F(LoaderTest, AValidCacheEntryIsMountedWithoutADownloadAndANewVersionPurgesTheOldOne) {
    douyin_web_build();
    const std::string pack = TarWriter().file("x.txt", "cached").bytes();
    // The name must match what the loader derives from version and entry, or the file would not be
    // taken for the cached pack.
    user.write("lumatra-content-v1-a.tar", pack);
    // Differs from the manifest's sha1 only in case, and the entry is still accepted. The size is
    // the pack's true length.
    host.digest = "ABCDEF";
    manifest(Json{{"version", "v1"}, {"files", Json::array({Json{{"name", "a.tar"}, {"sha1", "abcdef"},
                                                                  {"size", static_cast<int64_t>(pack.size())}}})}});
    run();
    ASSERT_EQ(ready, 1);
    EXPECT_TRUE(host.downloads.empty());
    EXPECT_EQ(FileSystem::read_file(FileSystem::resource_path("x.txt")).value_or(""), "cached");

    // Lets run() wait for the second loader, since the first one has already counted up to 1.
    ready = 0;
    // This manifest has no base address, so the address is just a slash and the name.
    host.files["/a.tar"] = pack;
    manifest(Json{{"version", "v2"}, {"files", Json::array({Json{{"name", "a.tar"}}})}});
    run();
    ASSERT_EQ(ready, 1);
    EXPECT_EQ(host.downloads.size(), 1u);
    // The old pack was valid but belongs to version v1; loading v2 removes it from the host's
    // folder.
    EXPECT_FALSE(FileSystem::exists(user.file("lumatra-content-v1-a.tar")));
    EXPECT_TRUE(FileSystem::exists(user.file("lumatra-content-v2-a.tar")));
}

TEST_F(LoaderTest, ADownloadAnswering404FailsWithItsStatusAndTheFixedMessage) {
    douyin_web_build();
    host.status["https://h/a.tar"] = 404;
    manifest(Json{{"baseUrl", "https://h"}, {"files", Json::array({Json{{"name", "a.tar"}}})}});
    run();
    EXPECT_EQ(ready, 0);
    // The player sees one general message, while the failure code and the summary keep the status
    // and the host's own text.
    ASSERT_EQ(failures, (std::vector<std::string>{"网络开小差了，轻点重试"}));
    EXPECT_EQ(loader->get_last_failure_code(), "CP-DOWNLOAD-STATUS");
    const std::string summary = loader->get_last_failure_summary();
    EXPECT_NE(summary.find("\"status_code\":404"), std::string::npos) << summary;
    EXPECT_NE(summary.find("not found"), std::string::npos) << summary;
}

TEST_F(LoaderTest, APackWithAMemberLeavingItsFolderIsNotMountedAndWritesNothingOutside) {
    douyin_web_build();
    // A harmless member comes first, so the checks can show that the pack is refused as a whole
    // and not mounted up to the bad entry.
    host.files["/evil.tar"] = TarWriter().file("ok.txt", "ok").file("../x", "escaped").bytes();
    manifest(Json{{"files", Json::array({Json{{"name", "evil.tar"}}})}});
    run();
    EXPECT_EQ(ready, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(loader->get_last_failure_code(), "CP-MOUNT-FAIL");
    EXPECT_FALSE(FileSystem::resource_exists("ok.txt"));
    // Looks in the two places where "../x" could have landed: beside the pack's own folder and one
    // level further up.
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(FileSystem::join(game_user.path(), "mounted_packs"), "x")));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(game_user.path(), "x")));
}

TEST_F(LoaderTest, AHostWithoutAFileSystemFailsBeforeCountingTheEntries) {
    douyin_web_build();
    host.tt->remove_method("getFileSystemManager");
    // With no files listed there would be nothing to fetch, so the failure shows that the file
    // system is needed even for an empty list.
    manifest(Json{{"version", "v9"}, {"files", Json::array()}});
    run();
    EXPECT_EQ(loader->get_last_failure_code(), "CP-FS-FN-MISSING");
    EXPECT_EQ(failures.size(), 1u);
}

TEST(ContentPackPaths, DerivedValuesFollowTheManifest) {
    const Json manifest{{"version", "a/b"}, {"baseUrl", "https://h/x/"}};
    EXPECT_EQ(ContentPackLoader::download_url(manifest, Json{{"name", "/p.tar"}}), "https://h/x/p.tar");
    // An entry's own address wins over the base address and the name.
    EXPECT_EQ(ContentPackLoader::download_url(manifest, Json{{"name", "p"}, {"url", "https://o/p"}}), "https://o/p");
    // The cache key takes the place of the name, and both kinds of slash become dashes, so "k/1\2"
    // turns into "k-1-2" and cannot open a subfolder.
    EXPECT_EQ(ContentPackLoader::cache_entry_path("/u/", manifest, Json{{"name", "n"}, {"cacheKey", "k/1\\2"}}),
              "/u/lumatra-content-a-b-k-1-2");
    // A manifest without a version counts as "local", and an entry without a name as
    // "content-pack.bin".
    EXPECT_EQ(ContentPackLoader::cache_entry_path("/u", Json::object(), Json::object()),
              "/u/lumatra-content-local-content-pack.bin");
    // Without a user folder there is no place for a cache, and the empty path says so.
    EXPECT_EQ(ContentPackLoader::cache_entry_path("", manifest, Json{{"name", "n"}}), "");
    EXPECT_EQ(ContentPackLoader::pack_path_of("ttfile://user/p"), "ttfile://user/p");
    // A path without a scheme gets a leading slash, while one with a scheme stays as it is.
    EXPECT_EQ(ContentPackLoader::pack_path_of("user/p"), "/user/p");
    EXPECT_EQ(ContentPackLoader::failure_detail_text(HostValue(Json("plain"))), "plain");
    EXPECT_EQ(ContentPackLoader::failure_detail_text(HostValue()), "");
}

}  // namespace
