/*
 * Checks on temporary folders that a missing folder, an empty one and one with only card0 give no
 * render node, while adding renderD128 does.
 */
#include "compositing.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

TEST(Compositing, NeedsARenderNode) {
  TempDir none;
  EXPECT_FALSE(has_render_node(none.file("missing")));
  EXPECT_FALSE(has_render_node(none.path()));

  TempDir card_only;
  card_only.write("card0", "");
  EXPECT_FALSE(has_render_node(card_only.path()));

  TempDir gpu;
  gpu.write("card0", "");
  gpu.write("renderD128", "");
  EXPECT_TRUE(has_render_node(gpu.path()));
}

}  // namespace
}  // namespace nivra
