// Decodes PNG resources on a worker thread ahead of their first use, so a screen that opens later finds
// its pictures decoded, and converted for drawing too (they are pictures that screen shows). Texture::load takes a prefetched picture (waiting for its decode when needed) as
// long as the resource still resolves to the file that was decoded; anything else loads as before.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/texture.h"

namespace eng {

class TexturePrefetch {
public:
    // Starts decoding the resources that exist and are not pending already, in order, on one worker.
    static void start(const std::vector<std::string>& resource_paths);
    // The prefetched picture of the resource, waited for, or nothing when none is pending for the file it
    // resolves to now. A picture is handed out once; a failed decode answers a null texture and why.
    // Any thread may ask (loads run side by side).
    static std::optional<Texture> take(const std::string& resource_path, std::string* why = nullptr);
    // How many resources wait to be taken.
    static size_t pending();
    // Waits for the workers and drops what was not taken.
    static void clear();
};

}  // namespace eng
