// Test helpers for the mould code: a blueprint catalogue swapped in for one test, and a small fully
// opened stone with an elliptic outline that layers can be added to.
#pragma once

#include <string>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace craft_testing {

// Points the resource root at a folder whose config/craft_blueprints.json holds the given text (none
// when empty) and reloads the catalogue; restores the previous root and catalogue on exit.
class CatalogueScope {
public:
    explicit CatalogueScope(const std::string& catalogue_text) : _previous(eng::FileSystem::resource_root()) {
        if (!catalogue_text.empty()) _dir.write("config/craft_blueprints.json", catalogue_text);
        eng::FileSystem::set_resource_root(_dir.path());
        lm::CraftBlueprintLibrary::reset_cache();
    }
    ~CatalogueScope() {
        eng::FileSystem::set_resource_root(_previous);
        lm::CraftBlueprintLibrary::reset_cache();
    }
    CatalogueScope(const CatalogueScope&) = delete;
    CatalogueScope& operator=(const CatalogueScope&) = delete;
    const testing_support::TempDir& dir() const { return _dir; }

private:
    testing_support::TempDir _dir;
    std::string _previous;
};

inline std::string catalogue_with(const eng::Json& blueprints) {
    eng::Json root = eng::Json::object();
    root["blueprints"] = blueprints;
    return root.dump();
}

}  // namespace craft_testing
