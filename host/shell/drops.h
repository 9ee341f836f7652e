// Files dragged onto the window from another program. The drop is handled here, not by
// the web view (which would navigate to the file): the paths are remembered as known
// files and sent to the page. Drags that start inside the page are left to the web view.
#pragma once

#include <gtk/gtk.h>

#include "events.h"
#include "known_files.h"

namespace nivra {

class DropTarget {
 public:
  // `widget`, `known_files` and `events` are borrowed and outlive the target.
  DropTarget(GtkWidget* widget, KnownFiles& known_files, EventSink& events);

 private:
  static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
  static void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint info,
                      guint time, gpointer self);

  bool carries_files(GdkDragContext* context) const;

  KnownFiles& known_files_;
  EventSink& events_;
  GdkAtom uri_list_;
  bool inside_ = false;
  bool dropping_ = false;
};

}  // namespace nivra
