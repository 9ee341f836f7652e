/*
 * Takes over drags of files from other programs and turns GTK's drag signals into events for the
 * page. The first motion asks for the URI list early, so the page can learn the paths before the
 * drop; the drop asks for it again. Both answers arrive in on_data, where dropping_ tells them
 * apart, while inside_ limits the early request to one for each visit. Drags without a file list,
 * or begun in this program, are left alone.
 */
#include "drops.h"

#include <string>
#include <vector>

#include "paths.h"

namespace nivra {

namespace {

std::vector<std::string> local_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return paths;
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    // Null for a URI that names no file, such as an http address. Those are skipped, so the result
    // can be shorter than the list, or empty.
    gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);
    if (file != nullptr) {
      paths.emplace_back(file);
      g_free(file);
    }
  }
  g_strfreev(uris);
  return paths;
}

}  // namespace

DropTarget::DropTarget(GtkWidget* widget, KnownFiles& known_files, EventSink& events)
    : known_files_(known_files), events_(events), uri_list_(gdk_atom_intern_static_string("text/uri-list")) {
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), this);
}

bool DropTarget::carries_files(GdkDragContext* context) const {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;  // a drag inside the page
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_) return true;
  }
  return false;
}

gboolean DropTarget::on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  if (!self->carries_files(context)) return FALSE;
  // GTK expects a status for each motion the handler claims, even when the data has been asked for
  // already.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (!self->inside_) {
    self->inside_ = true;
    self->dropping_ = false;
    gtk_drag_get_data(widget, context, self->uri_list_, time);
  }
  return TRUE;
}

void DropTarget::on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  if (!self->carries_files(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (!self->inside_) return;
  // GTK sends drag-leave before drag-drop as well, so on a drop the page hears a leave first.
  self->inside_ = false;
  self->events_.emit("nivra://drag-leave", nullptr);
}

gboolean DropTarget::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  if (!self->carries_files(context)) return FALSE;
  self->dropping_ = true;
  gtk_drag_get_data(widget, context, self->uri_list_, time);
  return TRUE;
}

void DropTarget::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                         guint time, gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  if (!self->carries_files(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const std::vector<std::string> paths = local_paths(selection);
  nlohmann::json texts = nlohmann::json::array();
  for (const auto& path : paths) texts.push_back(path_text(path));

  if (!self->dropping_) {
    self->events_.emit("nivra://drag-enter", {{"paths", texts}});
    return;
  }
  self->dropping_ = false;
  self->inside_ = false;
  // A drop with no local path is reported to the source as failed. FALSE tells it not to delete
  // its data, since this is a copy.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  self->events_.emit("nivra://drag-drop", {{"paths", texts}});
  if (paths.empty()) return;
  // Remembered before the event goes out, so the files are known when the page acts on it. The raw
  // paths are stored; the page gets their path_text form.
  self->known_files_.remember(paths);
  self->events_.emit("nivra://files-dropped", texts);
}

}  // namespace nivra
