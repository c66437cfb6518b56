/*
 * Emits the same host events before, during and after a HostObjectNode's stay in the scene tree
 * and checks that host_event passes them on only in between. The host's listener count shows that
 * the subscription starts on entering the tree and ends on leaving it.
 */
#include "platform/host_object_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/scene_tree.h"
#include "support/platform/fake_host_object.h"

namespace {

using lm::HostArgs;
using lm::HostObjectNode;
using lm::HostValue;
using lm::platform_testing::FakeHostObject;

TEST(HostObjectNode, ForwardsHostEventsOnlyWhileInTheTree) {
    eng::SceneTree tree;
    auto host = std::make_shared<FakeHostObject>();
    host->event("on_show").event("on_hide");
    // The host never declared on_missing, so mounting also covers a listed event that it lacks.
    // on_hide is declared but not listed, which is why emitting it adds nothing to seen.
    auto owned = std::make_unique<HostObjectNode>("tt", host, std::vector<std::string>{"on_show", "on_missing"});
    HostObjectNode* node = owned.get();
    std::vector<std::string> seen;
    node->host_event.connect([&](const std::string& event, const HostArgs& args) {
        seen.push_back(event + ":" + (args.empty() ? "" : args.front().member("scene").text()));
    });

    host->emit("on_show", {HostValue(eng::Json{{"scene", "021036"}})});
    EXPECT_TRUE(seen.empty());
    tree.root()->add(std::move(owned));
    EXPECT_EQ(host->listener_count("on_show"), 1);
    host->emit("on_show", {HostValue(eng::Json{{"scene", "021036"}})});
    host->emit("on_hide");
    EXPECT_EQ(seen, (std::vector<std::string>{"on_show:021036"}));

    // detached keeps the node alive, so the count of 0 comes from leaving the tree and not from a
    // destructor.
    std::unique_ptr<eng::Node> detached = tree.root()->remove_child(node);
    EXPECT_EQ(host->listener_count("on_show"), 0);
    host->emit("on_show");
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
