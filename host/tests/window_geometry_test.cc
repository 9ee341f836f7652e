/*
 * Checks that WindowGeometry always comes out usable: parse takes what it can from a text and uses
 * defaults for the rest, json writes a text that parse reads back, and load does the same from a
 * file. Every result goes through expect_geometry, labelled with its input.
 */
#include "window_geometry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.h"

namespace nivra {
namespace {

struct Expected {
  int width, height;
  bool has_position;
  int x, y;
  bool maximized;
};

void expect_geometry(const WindowGeometry& g, const Expected& e, const std::string& label) {
  EXPECT_EQ(g.width, e.width) << label;
  EXPECT_EQ(g.height, e.height) << label;
  EXPECT_EQ(g.has_position, e.has_position) << label;
  // Without a position x and y carry no meaning, so they aren't compared.
  if (e.has_position) {
    EXPECT_EQ(g.x, e.x) << label;
    EXPECT_EQ(g.y, e.y) << label;
  }
  EXPECT_EQ(g.maximized, e.maximized) << label;
}

constexpr Expected kDefaults{1280, 840, false, 0, 0, false};

TEST(WindowGeometry, DamagedTextGivesTheDefaultsFieldByField) {
  // Whole numbers out of range are clamped, not dropped: a height of -5 or 10 becomes 360 and a
  // width of 99999999999 becomes 32768. A wrong type falls back to that field's default, so 1e9
  // gives 1280. A position needs both halves: "x" alone gives none.
  struct Case {
    std::string text;
    Expected expected;
  } cases[] = {
      {R"({"width":900,"height":700,"x":10,"y":20,"maximized":true})", {900, 700, true, 10, 20, true}},
      {R"({"maximized":1})", kDefaults},
      {R"({"maximized":"yes","width":"900"})", kDefaults},
      {R"({"width":1e9,"height":-5})", {1280, 360, false, 0, 0, false}},  // a float is no width
      {R"({"width":99999999999,"height":10})", {32768, 360, false, 0, 0, false}},
      {R"({"x":5})", kDefaults},
      {R"({"x":99999999999,"y":1})", kDefaults},
      {R"({"x":null,"y":[1]})", kDefaults},
      {R"([1280, 840])", kDefaults},
      {R"("window")", kDefaults},
      {"{\"width\":900", kDefaults},
      {"", kDefaults},
      {"\xff\xfe{\"width\":900}", kDefaults},
      {R"({"width":"\ud800"})", kDefaults},
  };
  for (const auto& c : cases) expect_geometry(WindowGeometry::parse(c.text), c.expected, c.text);
}

TEST(WindowGeometry, RoundTripsThroughItsText) {
  WindowGeometry stored;
  stored.width = 1000;
  stored.height = 600;
  stored.has_position = true;
  // A negative coordinate must survive the round trip, since a window can lie left of the main
  // screen.
  stored.x = -20;
  stored.y = 30;
  stored.maximized = true;
  expect_geometry(WindowGeometry::parse(stored.json()), {1000, 600, true, -20, 30, true}, stored.json());
}

TEST(WindowGeometry, FilesThatCannotBeReadGiveTheDefaults) {
  testing::TempDir dir;
  // The text is valid JSON padded with spaces, so reading it would give a width of 900. Getting
  // the defaults shows that load refuses it for its size.
  const std::string huge = dir.write("huge.json", R"({"width":900})" + std::string(70000, ' '));
  // Opening a FIFO for reading normally blocks until a writer appears, so a load that did so would
  // hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
  for (const std::string& file : {huge, dir.file("fifo.json"), dir.file("missing.json"), dir.path()}) {
    expect_geometry(WindowGeometry::load(file), kDefaults, file);
  }
  expect_geometry(WindowGeometry::load(dir.write("good.json", R"({"width":900,"height":700})")),
                  {900, 700, false, 0, 0, false}, "good");
}

}  // namespace
}  // namespace nivra
