// The main window's size, place and maximised state, kept in a small JSON file in the
// configuration folder between runs.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "window_geometry.h"

namespace nivra {

class WindowState {
 public:
  explicit WindowState(std::string file) : file_(std::move(file)) {}

  // Applies the stored state (or the defaults) and starts following the window.
  // `window` is borrowed.
  void restore_and_track(GtkWindow* window);
  void save() const;

 private:
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);

  std::string file_;
  WindowGeometry geometry_;
};

}  // namespace nivra
