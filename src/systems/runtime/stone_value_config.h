// Reads config/stone_value_config.json over the built-in tuning and keeps the one shared record the
// generator, the run controller and restored stones start from. Loaded once per process.
#pragma once

#include <memory>
#include <string>

#include "data/stone_value_tuning.h"

namespace lm {

class StoneValueConfig {
public:
    static constexpr const char* CONFIG_PATH = "config/stone_value_config.json";

    // The shared configured record, loaded on the first call; the same instance until reset_cache().
    // It is never changed: callers that want other values change a duplicate_runtime() copy.
    static std::shared_ptr<const StoneValueTuning> current_tuning();
    // Forgets the shared record so the next current_tuning() reads the file again. Records handed
    // out earlier stay valid.
    static void reset_cache();
    // A new record: the built-in defaults overridden from the file. A relative path is taken under
    // the resource root. A missing file gives the defaults silently; a file that does not parse to
    // an object warns once and gives the defaults. Never fails.
    static StoneValueTuning load_tuning(const std::string& path = CONFIG_PATH);
    static StoneValueTuning default_tuning() { return StoneValueTuning::default_tuning(); }

private:
    static std::shared_ptr<const StoneValueTuning>& _cache();
};

}  // namespace lm
