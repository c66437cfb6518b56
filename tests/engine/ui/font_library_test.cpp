#include "engine/ui/font_library.h"

#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

struct Ran {
    std::thread::id on;
};

gpointer note_thread(gpointer data) {
    static_cast<Ran*>(data)->on = std::this_thread::get_id();
    return nullptr;
}

// Pango's per-pattern fontconfig work runs on the asking thread; every other glib thread still starts,
// and the stand-in is the function every library that calls glib reaches.
TEST(FontLibrary, PangoFontconfigWorkRunsOnTheAskingThread) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "g_thread_new"), reinterpret_cast<void*>(&g_thread_new));
    struct Case {
        const char* name;
        bool on_caller;
    };
    const Case cases[] = {
        {"[pango] FcFontSetMatch", true},
        {"[pango] FcFontSetSort", true},
        {"[pango] FcInit", false},
        {"worker", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran ran;
        GThread* thread = g_thread_new(c.name, note_thread, &ran);
        ASSERT_NE(thread, nullptr);
        if (!c.on_caller) g_thread_join(g_thread_ref(thread));
        g_thread_unref(thread);
        EXPECT_EQ(ran.on == std::this_thread::get_id(), c.on_caller);
        EXPECT_NE(ran.on, std::thread::id());
    }
}

}  // namespace
