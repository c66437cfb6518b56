// One warning per file a loader cannot use, naming the file and why, at most once per file in a run
// however often the loader tries again (caches are trimmed and reloaded every day). Safe to call from
// any thread.
#pragma once

#include <string>

namespace eng {

class UnusableFileLog {
public:
    // Logs "[owner] Cannot use <what> <path>: <why>" the first time the path is reported; answers
    // whether it logged.
    static bool report(const std::string& owner, const std::string& what, const std::string& path,
                       const std::string& why);
    // Forgets the files already reported.
    static void reset_for_tests();
};

}  // namespace eng
