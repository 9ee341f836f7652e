/*
 * Converts the window's state to and from JSON text. Loading reads the file up to a size limit and
 * parses it over a default geometry, so whatever cannot be used simply leaves the defaults
 * standing.
 */
#include "window_geometry.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "file_access.h"

namespace nivra {

namespace {

std::optional<int> whole_number(const nlohmann::json& object, const char* key, int low, int high) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<int64_t>();
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

WindowGeometry WindowGeometry::parse(std::string_view text) {
  WindowGeometry geometry;
  // With exceptions off, damaged text gives a discarded value, which is not an object and so ends
  // in the defaults.
  const auto stored = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!stored.is_object()) return geometry;
  // Sizes beyond the limits are brought inside them; a wrong type keeps the default.
  const auto side = [&](const char* key, int fallback, int low) {
    const auto found = stored.find(key);
    if (found == stored.end() || !found->is_number_integer()) return fallback;
    // The clamp works on 64 bits before the cast to int: a width of 100 becomes 480, and 40000
    // becomes 32768.
    return static_cast<int>(std::clamp<int64_t>(found->get<int64_t>(), low, kMaxSide));
  };
  geometry.width = side("width", geometry.width, kMinWidth);
  geometry.height = side("height", geometry.height, kMinHeight);
  const auto x = whole_number(stored, "x", -kMaxSide, kMaxSide);
  const auto y = whole_number(stored, "y", -kMaxSide, kMaxSide);
  // A position needs both coordinates; one alone is ignored.
  if (x && y) {
    geometry.has_position = true;
    geometry.x = *x;
    geometry.y = *y;
  }
  const auto maximized = stored.find("maximized");
  geometry.maximized = maximized != stored.end() && maximized->is_boolean() && maximized->get<bool>();
  return geometry;
}

WindowGeometry WindowGeometry::load(const std::string& file) {
  auto text = bounded_read(file, kFileLimit);
  return text ? parse(text.value()) : WindowGeometry{};
}

std::string WindowGeometry::json() const {
  nlohmann::json state = {{"width", width}, {"height", height}, {"maximized", maximized}};
  // The -1 placeholders are left out, since parse would read them back as a real position.
  if (has_position) {
    state["x"] = x;
    state["y"] = y;
  }
  return state.dump();
}

}  // namespace nivra
