// "window-state.json" as left on the disk by an earlier run, or damaged since.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "window_geometry.h"

// Parses arbitrary bytes as saved window state and checks that the geometry stays within the
// limits WindowGeometry declares, then that its own JSON reads back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using nivra::WindowGeometry;
  const WindowGeometry geometry = WindowGeometry::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  using nivra::fuzz::expect;
  expect(geometry.width >= WindowGeometry::kMinWidth && geometry.width <= WindowGeometry::kMaxSide, "width out of range");
  expect(geometry.height >= WindowGeometry::kMinHeight && geometry.height <= WindowGeometry::kMaxSide,
         "height out of range");
  // A position is optional, so x and y are held to their range only when there is one.
  if (geometry.has_position) {
    expect(geometry.x >= -WindowGeometry::kMaxSide && geometry.x <= WindowGeometry::kMaxSide, "x out of range");
    expect(geometry.y >= -WindowGeometry::kMaxSide && geometry.y <= WindowGeometry::kMaxSide, "y out of range");
  }
  // The input need not match json(); only this second round must change nothing.
  const WindowGeometry again = WindowGeometry::parse(geometry.json());
  expect(again.json() == geometry.json(), "the stored state does not read back as written");
  return 0;
}
