// Review sheets of the baked stone art, for looking at, never shipped: one per jade family (mask,
// grey sprite, coloured preview), the cracks, the bases, the shells, the scratch effects and edge tile,
// and every layer sprite on an opened stone at the 160x120 thumbnail size.
#pragma once

#include <string>
#include <vector>

namespace art {

class ContactSheet {
public:
    // Writes every sheet into dir (created); names the written files. False when one cannot be written.
    static bool write_all(const std::string& dir, std::vector<std::string>& written);
};

}  // namespace art
