// Test fixture for the rule readers: points the resource root at a fresh folder (so no shipped
// file leaks in), clears every rule cache around each test and captures log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/file_system.h"
#include "support/test_support.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/monetization_config.h"

class RuleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_root = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(dir.path());
        reset_all();
    }
    void TearDown() override {
        eng::FileSystem::set_resource_root(_previous_root);
        reset_all();
    }

    static void reset_all() {
        lm::EconomyConfig::reset_cache();
        lm::FieldConfig::reset_cache();
        lm::ItemConfig::reset_cache();
        lm::MonetizationConfig::reset_cache();
    }

    // Writes config/<name> under the test root and drops the caches so the next read sees it.
    void write_config(const std::string& name, const std::string& text) {
        dir.write("config/" + name, text);
        reset_all();
    }
    std::string config_path(const std::string& name) const {
        return eng::FileSystem::resource_path("config/" + name);
    }
    void use_root(const std::string& root) {
        eng::FileSystem::set_resource_root(root);
        reset_all();
    }
    int warnings() const { return log.count(eng::LogLevel::WARNING); }

    testing_support::TempDir dir;
    testing_support::LogCapture log;

private:
    std::string _previous_root;
};
