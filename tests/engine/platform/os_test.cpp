// Machine queries: headless detection from the command line and the video driver, the system locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/os.h"

using eng::OS;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the scope, which differs from setting it to an empty
    // string.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied, since the pointer getenv returns may not survive the setenv or
        // unsetenv that follows.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* _name;
    std::optional<std::string> _old;
};

}  // namespace

TEST(OS, HeadlessComesFromTheArgumentOrADisplaylessVideoDriver) {
    struct Case { const char* driver; bool arg; bool headless; };
    const Case cases[] = {
        {"dummy", false, true}, {"offscreen", false, true}, {"x11", false, false},
        {"x11", true, true},    {"wayland,x11", false, false},
    };
    for (const Case& c : cases) {
        ScopedEnv env("SDL_VIDEODRIVER", c.driver);
        const std::vector<std::string> args = {"--fullscreen", "--headless"};
        // Cases without the argument set an empty list, otherwise --headless from an earlier case
        // would carry over.
        OS::set_cmdline_args(c.arg ? args : std::vector<std::string>{});
        EXPECT_EQ(OS::is_headless(), c.headless) << c.driver << " " << c.arg;
        if (c.headless) {
            EXPECT_EQ(OS::display_server_name(), "headless");
        }
    }
    OS::set_cmdline_args({});
    OS::set_headless_for_tests(false);
    // The override wins over the driver: false holds here although the environment alone would say
    // headless, as the check after its removal shows.
    EXPECT_FALSE(OS::is_headless());
    OS::set_headless_for_tests(std::nullopt);
    EXPECT_TRUE(OS::is_headless());  // the test environment runs SDL's dummy driver
}

TEST(OS, LocaleIsLanguageAndCountryOfTheFirstPreference) {
    // Unset so that a LANGUAGE value on the machine can't supply the locale in place of LANG.
    ScopedEnv language("LANGUAGE", nullptr);
    {
        ScopedEnv lang("LANG", "zh_TW.UTF-8");
        EXPECT_EQ(OS::locale(), "zh_TW");
    }
    {
        ScopedEnv lang("LANG", "C.UTF-8");
        // The C locale names no language, so the answer is empty rather than "C".
        EXPECT_EQ(OS::locale(), "");
    }
    OS::set_locale_for_tests("en_US");
    EXPECT_EQ(OS::locale(), "en_US");
    // The override is shared by the whole process and would reach later tests if left in place.
    OS::set_locale_for_tests(std::nullopt);
}

TEST(OS, LinuxIsADesktopBuildAndNeverAWebBuild) {
    EXPECT_EQ(OS::os_name(), "Linux");
    EXPECT_TRUE(OS::is_desktop_build());
    EXPECT_FALSE(OS::is_web_build());
    EXPECT_FALSE(OS::is_windows());
    EXPECT_FALSE(OS::is_android_build());
}
