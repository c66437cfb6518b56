// A build of the test's choosing: Android, web, Windows or desktop flags, a host page, native bindings
// of its own and the scene tree the platform services use (none unless given).
#pragma once

#include "platform/platform_environment.h"
#include "support/platform/fake_web_bridge.h"

namespace lm::platform_testing {

class FakePlatformEnvironment : public PlatformEnvironment {
public:
    struct Build {
        bool android = false;
        bool web = false;
        bool windows = false;
        bool desktop = false;
    };
    // A Linux desktop build: desktop, nothing else.
    FakePlatformEnvironment() : build{false, false, false, true} {}
    explicit FakePlatformEnvironment(Build b) : build(b) {}

    bool is_android_build() const override { return build.android; }
    bool is_web_build() const override { return build.web; }
    bool is_windows() const override { return build.windows; }
    bool is_desktop_build() const override { return build.desktop; }
    const WebBridge& web_bridge() const override { return web; }
    NativeSingletons& native_singletons() const override { return singletons; }
    eng::SceneTree* scene_tree() const override { return tree; }

    Build build;
    FakeWebBridge web;
    mutable NativeSingletons singletons;
    eng::SceneTree* tree = nullptr;
};

}  // namespace lm::platform_testing
