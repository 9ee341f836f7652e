/*
 * Restores a GTK window's stored geometry, then lets two signal handlers copy later moves, resizes
 * and maximise changes into geometry_, which save() writes out as JSON. The handlers get this
 * object as a raw pointer, so it must outlive their connections.
 */
#include "window_state.h"

#include <filesystem>

#include "atomic_save.h"
#include "paths.h"

namespace nivra {

void WindowState::restore_and_track(GtkWindow* window) {
  geometry_ = WindowGeometry::load(file_);
  gtk_window_set_default_size(window, geometry_.width, geometry_.height);
  if (geometry_.has_position) gtk_window_move(window, geometry_.x, geometry_.y);
  if (geometry_.maximized) gtk_window_maximize(window);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
}

gboolean WindowState::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto& geometry = static_cast<WindowState*>(data)->geometry_;
  // While the maximised flag is set, the last normal size and place stay stored, so a window
  // restored as maximised still has them to go back to.
  if (!geometry.maximized) {
    gtk_window_get_size(GTK_WINDOW(widget), &geometry.width, &geometry.height);
    gtk_window_get_position(GTK_WINDOW(widget), &geometry.x, &geometry.y);
    geometry.has_position = true;
  }
  return FALSE;
}

gboolean WindowState::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<WindowState*>(data)->geometry_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

void WindowState::save() const {
  std::error_code ignored;
  std::filesystem::create_directories(parent_of(file_), ignored);
  (void)atomic_save(file_, geometry_.json());
}

}  // namespace nivra
