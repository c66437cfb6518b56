// `pack build`: samples generated day markets of one field and builds a stone pack from them.
#pragma once

#include <string>
#include <vector>

namespace tool {

int run_pack_build(const std::vector<std::string>& args);

}  // namespace tool
