// The main window's size, place and maximised state as stored between runs, in
// "window-state.json". Reading never fails: a stored file that is missing, damaged, huge,
// not a regular file or of the wrong types gives the defaults, field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nivra {

struct WindowGeometry {
  static constexpr int kMinWidth = 480;
  static constexpr int kMinHeight = 360;
  static constexpr int kMaxSide = 32768;
  static constexpr uint64_t kFileLimit = 65536;

  int width = 1280;
  int height = 840;
  bool has_position = false;
  int x = -1;
  int y = -1;
  bool maximized = false;

  // From the file's text; each field of the wrong type or out of range keeps its default.
  static WindowGeometry parse(std::string_view text);
  // From the file; the defaults when it cannot be read or is larger than kFileLimit.
  static WindowGeometry load(const std::string& file);
  std::string json() const;
};

}  // namespace nivra
