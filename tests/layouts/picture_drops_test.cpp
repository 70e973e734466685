/*
 * Checks that dropped text splits into picture paths and that the drop targets are the expected
 * gadgets, none repeated.
 */
#include "layouts/picture_drops.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PictureDrops, PathsAreTheTrimmedNonEmptyLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(layouts::DroppedPaths(""), V{});
  EXPECT_EQ(layouts::DroppedPaths("/a/one.png"), V{"/a/one.png"});
  // Only outer spaces go: the one inside the second path stays.
  EXPECT_EQ(layouts::DroppedPaths(" /a/one.png \n\n/b/two words.jpg\n"), (V{"/a/one.png", "/b/two words.jpg"}));
}

TEST(PictureDrops, EveryTargetGadgetOnce) {
  std::set<int> gadgets;
  std::set<int> kinds;
  for (const layouts::PictureDropTarget& target : layouts::PictureDropTargets()) {
    // The insert's second is false for a repeat, which the set comparison below would hide.
    EXPECT_TRUE(gadgets.insert(target.gadget).second) << target.gadget;
    EXPECT_TRUE(kinds.insert(target.dropKind).second) << target.dropKind;
  }
  EXPECT_EQ(gadgets, (std::set<int>{18, 285, 489, 530, 559, 792}));
}

}  // namespace
