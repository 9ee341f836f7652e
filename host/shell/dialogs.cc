/*
 * Shows file choosers and the replace question on the main thread while the calling thread blocks
 * for the answer. Each call packs its arguments and a promise into a heap object, hands it to the
 * main context and waits on the future; the dialog's response handler fulfils the promise. The
 * caller must not be the thread that runs the main loop, since the response could then never be
 * delivered.
 */
#include "dialogs.h"

#include <future>
#include <memory>

namespace nivra {

namespace {

// Owned by the worker until run_on_main_thread releases it, then by the open dialog, and freed in
// on_response. It must outlive show_dialog, which returns while the dialog is still up.
struct DialogRequest {
  GtkFileChooserAction action;
  std::string title;
  std::vector<FileFilter> filters;
  std::string suggested;
  std::optional<std::string> folder;
  std::function<GtkWindow*()> parent;  // asked on the main thread
  std::promise<std::vector<std::string>> chosen;
};

// An extension is given without its dot: "txt" becomes "*.txt" and "*.TXT", while "*" stays as it
// is and matches every name. A mixed spelling such as "Txt" matches neither pattern.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      const std::string pattern = extension == "*" ? "*" : "*." + extension;
      gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
      // Patterns are case-sensitive on this platform; offer the upper-case spelling too.
      if (extension != "*") {
        gchar* upper = g_ascii_strup(pattern.c_str(), -1);
        gtk_file_filter_add_pattern(gtk_filter, upper);
        g_free(upper);
      }
    }
    // The chooser takes over the filter's floating reference, so there is nothing to unref here.
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item != nullptr; item = item->next) {
    gchar* path = g_file_get_path(G_FILE(item->data));
    if (path != nullptr) {  // a location that is not a local file is dropped
      paths.emplace_back(path);
      g_free(path);
    }
  }
  // The caller owns both the list and the files in it.
  g_slist_free_full(files, g_object_unref);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes the request back from the signal's raw pointer, so it is freed when this handler
  // returns.
  std::unique_ptr<DialogRequest> request(static_cast<DialogRequest*>(data));
  std::vector<std::string> paths;
  // Any other response, such as Cancel or closing the dialog, leaves the list empty, which callers
  // read as nothing chosen.
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
  request->chosen.set_value(std::move(paths));
  gtk_native_dialog_destroy(dialog);
  // A native dialog is not owned by GTK as a toplevel window is; this drops the reference from
  // gtk_file_chooser_native_new.
  g_object_unref(dialog);
}

// Only sets the dialog up and returns, so the main loop goes on running; the answer arrives later
// in on_response.
gboolean show_dialog(gpointer data) {
  auto* request = static_cast<DialogRequest*>(data);
  const bool saving = request->action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request->title.c_str(), request->parent(), request->action,
                                                             saving ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  add_filters(chooser, request->filters);
  if (request->folder) gtk_file_chooser_set_current_folder(chooser, request->folder->c_str());
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request->suggested.c_str());
  } else {
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // g_main_context_invoke would call the function again if it returned G_SOURCE_CONTINUE.
  return G_SOURCE_REMOVE;
}

std::vector<std::string> run_on_main_thread(std::unique_ptr<DialogRequest> request) {
  // The future has to be taken before the release: afterwards the main thread may already have
  // answered and freed the request.
  auto chosen = request->chosen.get_future();
  g_main_context_invoke(nullptr, show_dialog, request.release());
  return chosen.get();
}

struct ReplaceQuestion {
  std::string path;
  std::function<GtkWindow*()> parent;  // asked on the main thread
  std::promise<bool> answer;
};

// The same question GTK asks about the name typed into its Save dialog.
gboolean ask_replace(gpointer data) {
  // The question lives only for this call, so whatever the response needs is moved out of it
  // below.
  std::unique_ptr<ReplaceQuestion> question(static_cast<ReplaceQuestion*>(data));
  gchar* name = g_path_get_basename(question->path.c_str());
  gchar* folder_path = g_path_get_dirname(question->path.c_str());
  // For "/srv/docs/notes.txt" the name is "notes.txt", the folder path "/srv/docs" and the folder
  // shown "docs".
  gchar* folder = g_path_get_basename(folder_path);
  GtkWidget* dialog = gtk_message_dialog_new(
      question->parent(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "A file named “%s” already exists. Do you want to replace it?", name);
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "The file already exists in “%s”. Replacing it will overwrite its contents.", folder);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
  // Pressing Enter straight away keeps the existing file.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_free(name);
  g_free(folder);
  g_free(folder_path);
  // The promise moves to the heap because the question is gone by the time the user answers; the
  // handler deletes it after use. Only Replace answers true, so closing the window counts as a
  // refusal.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, gint response, gpointer waiting) {
                     static_cast<std::promise<bool>*>(waiting)->set_value(response == GTK_RESPONSE_ACCEPT);
                     delete static_cast<std::promise<bool>*>(waiting);
                     gtk_widget_destroy(GTK_WIDGET(shown));
                   }),
                   new std::promise<bool>(std::move(question->answer)));
  gtk_widget_show_all(dialog);
  return G_SOURCE_REMOVE;
}

}  // namespace

bool NativeDialogs::confirm_replace(const std::string& path) {
  auto question = std::make_unique<ReplaceQuestion>();
  question->path = path;
  question->parent = parent_;
  auto answer = question->answer.get_future();
  g_main_context_invoke(nullptr, ask_replace, question.release());
  return answer.get();
}

std::vector<std::string> NativeDialogs::pick_files(const std::string& title, const std::optional<std::string>& folder,
                                                   const std::vector<FileFilter>& filters) {
  auto request = std::make_unique<DialogRequest>();
  request->action = GTK_FILE_CHOOSER_ACTION_OPEN;
  request->title = title;
  request->filters = filters;
  request->folder = folder;
  request->parent = parent_;
  return run_on_main_thread(std::move(request));
}

std::optional<std::string> NativeDialogs::pick_save(const std::string& title, const std::string& suggested,
                                                    const std::optional<std::string>& folder,
                                                    const std::vector<FileFilter>& filters) {
  auto request = std::make_unique<DialogRequest>();
  request->action = GTK_FILE_CHOOSER_ACTION_SAVE;
  request->title = title;
  request->filters = filters;
  request->suggested = suggested;
  request->folder = folder;
  request->parent = parent_;
  auto paths = run_on_main_thread(std::move(request));
  // Empty after a cancel, and also when the chosen location has no local path.
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

}  // namespace nivra
