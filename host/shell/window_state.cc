#include "window_state.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "atomic_save.h"
#include "paths.h"

namespace nivra {

namespace {

constexpr int kMinWidth = 480;
constexpr int kMinHeight = 360;
constexpr int kMaxSide = 32768;

}  // namespace

void WindowState::restore_and_track(GtkWindow* window) {
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  const auto stored = nlohmann::json::parse(text.str(), nullptr, false);
  if (stored.is_object()) {
    const auto number = [&](const char* key, int fallback) {
      const auto found = stored.find(key);
      return found != stored.end() && found->is_number_integer() ? found->get<int>() : fallback;
    };
    width_ = std::clamp(number("width", width_), kMinWidth, kMaxSide);
    height_ = std::clamp(number("height", height_), kMinHeight, kMaxSide);
    if (stored.contains("x") && stored.contains("y")) {
      x_ = number("x", -1);
      y_ = number("y", -1);
      has_position_ = true;
    }
    maximized_ = stored.value("maximized", false);
  }
  gtk_window_set_default_size(window, width_, height_);
  if (has_position_) gtk_window_move(window, x_, y_);
  if (maximized_) gtk_window_maximize(window);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
}

gboolean WindowState::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<WindowState*>(data);
  if (!self->maximized_) {
    gtk_window_get_size(GTK_WINDOW(widget), &self->width_, &self->height_);
    gtk_window_get_position(GTK_WINDOW(widget), &self->x_, &self->y_);
    self->has_position_ = true;
  }
  return FALSE;
}

gboolean WindowState::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<WindowState*>(data)->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

void WindowState::save() const {
  nlohmann::json state = {{"width", width_}, {"height", height_}, {"maximized", maximized_}};
  if (has_position_) {
    state["x"] = x_;
    state["y"] = y_;
  }
  std::error_code ignored;
  std::filesystem::create_directories(parent_of(file_), ignored);
  (void)atomic_save(file_, state.dump());
}

}  // namespace nivra
