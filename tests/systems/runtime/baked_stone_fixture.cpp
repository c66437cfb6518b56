#include "systems/runtime/baked_stone_fixture.h"
#include "engine/core/file_system.h"
namespace lm::testing_fixture {
ResourceRootScope::ResourceRootScope(const std::string& dir) : _previous(eng::FileSystem::resource_root()) { eng::FileSystem::set_resource_root(dir); }
ResourceRootScope::~ResourceRootScope() { eng::FileSystem::set_resource_root(_previous); }
}
