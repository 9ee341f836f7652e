#include "window.h"

#include <sys/stat.h>

#include "atomic_save.h"
#include "bridge_script.h"
#include "compositing.h"
#include "file_access.h"
#include "launch.h"
#include "paths.h"
#include "platform_dirs.h"
#include "scheme.h"

namespace nivra {

namespace {

constexpr const char* kCrashNotice =
    "The page stopped unexpectedly twice within a minute, so Nivra started it again without the files it was "
    "opened with. Open them again from the recent list or with Open.";

// The caller owns the returned reference. Console output is turned on by the mere presence of
// NIVRA_CONSOLE, whatever its value.
WebKitSettings* view_settings() {
  WebKitSettings* settings = webkit_settings_new();
#ifndef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_getenv("NIVRA_CONSOLE") != nullptr);
  choose_compositing(settings);
  return settings;
}

void add_scripts(WebKitUserContentManager* content, const std::string& launch_script);

}  // namespace

MainWindow::MainWindow(GtkApplication* app, WebKitWebContext* context, KnownFiles& known_files, const WindowOptions& options)
    : state_(join_path(app_config_folder(), "window-state.json")) {
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, "Nivra");
  gtk_widget_set_size_request(GTK_WIDGET(window_), WindowGeometry::kMinWidth, WindowGeometry::kMinHeight);
  state_.restore_and_track(window_);

  WebKitSettings* settings = view_settings();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_scripts(content, options.launch_script);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                       "user-content-manager", content, "is-controlled-by-automation",
                                       options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  events_.attach(view_);
  drops_ = std::make_unique<DropTarget>(GTK_WIDGET(view_), known_files, events_);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_pointer_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_pointer_button), this);
  g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
  // The page carries out these items with what it saw under the pointer when the menu opened.
  const char* const menu_actions[] = {"open-link", "copy-link-address", "copy-image-address"};
  for (std::size_t i = 0; i < menu_actions_.size(); ++i) {
    menu_actions_[i] = g_simple_action_new(menu_actions[i], nullptr);
    g_signal_connect(menu_actions_[i], "activate", G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer data) {
                       static_cast<MainWindow*>(data)->events_.emit("nivra://menu-action",
                                                                    {{"action", g_action_get_name(G_ACTION(action))}});
                     }),
                     this);
  }
  page_actions_ = {G_ACTION(menu_actions_[0]), G_ACTION(menu_actions_[1]), G_ACTION(menu_actions_[2])};
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect_swapped(view_, "close", G_CALLBACK(+[](MainWindow* self) { self->close(); }), this);
  g_signal_connect_swapped(window_, "destroy", G_CALLBACK(+[](MainWindow* self) { self->forget_widgets(); }), this);

  notice_ = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(notice_), GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(notice_), TRUE);
  g_signal_connect(notice_, "response", G_CALLBACK(+[](GtkWidget* bar, gint) { gtk_widget_hide(bar); }), nullptr);
  notice_text_ = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(notice_text_), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(notice_))), notice_text_);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), notice_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);
  load_start_page();
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_hide(notice_);
  // Otherwise the window, once the window system activates it, has nothing to send keys to
  // until the user clicks the page.
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

namespace {

// A print that may end in a PDF file: what it is finished with, and when it began, so that
// a print to a real printer leaves an older file at the proposed place alone.
struct PendingPdf {
  std::vector<PrintMark> marks;
  time_t started;
};

bool written_since(const std::string& path, time_t started) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_mtime >= started;
}

// GTK's printer to a file has written the PDF where the settings say: it gets the outline,
// links and page numbers that the web engine leaves out.
void finish_printed_file(WebKitPrintOperation* operation, gpointer data) {
  const auto* pending = static_cast<const PendingPdf*>(data);
  GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
  if (settings == nullptr) return;
  const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
  const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  if (uri == nullptr || (format != nullptr && g_strcmp0(format, "pdf") != 0)) return;
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (path == nullptr) return;
  const std::string file = path;
  g_free(path);
  if (!written_since(file, pending->started)) return;
  Result<std::string> printed = bounded_read(file, kDocumentReadLimit * 4);
  if (!printed || !printed.value().starts_with("%PDF")) return;
  FinishedPdf finished = finish_printed_pdf(printed.value(), pending->marks);
  // A PDF that cannot be finished stays as the engine wrote it.
  if (finished.error.empty()) (void)atomic_save(file, finished.bytes);
}

}  // namespace

gboolean MainWindow::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  const auto& file = self->print_file_;
  if (!file) return FALSE;
  GtkPrintSettings* given = webkit_print_operation_get_print_settings(operation);
  GtkPrintSettings* settings = given != nullptr ? gtk_print_settings_copy(given) : gtk_print_settings_new();
  // GTK's printer to a file proposes this file, in place of "output.pdf" in the current folder.
  if (gchar* uri = g_filename_to_uri(file->c_str(), nullptr, nullptr)) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
  }
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  g_signal_connect_data(
      operation, "finished", G_CALLBACK(finish_printed_file), new PendingPdf{self->print_marks_, ::time(nullptr)},
      [](gpointer pending, GClosure*) { delete static_cast<PendingPdf*>(pending); }, G_CONNECT_DEFAULT);
  // The view's own handler shows the print dialog, which starts from these settings.
  return FALSE;
}

// Gives back the references from g_simple_action_new. The widgets aren't destroyed here, and their
// handlers still hold `this`, so the object must outlive its window.
MainWindow::~MainWindow() {
  for (GSimpleAction* action : menu_actions_) g_object_unref(action);
}

gboolean MainWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                     gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  const MenuContext context{
      .editable = webkit_hit_test_result_context_is_editable(hit) != FALSE,
      .link = webkit_hit_test_result_context_is_link(hit) != FALSE,
      .image = webkit_hit_test_result_context_is_image(hit) != FALSE,
      .selection = webkit_hit_test_result_context_is_selection(hit) != FALSE,
  };
  // The menu is changed in place, and FALSE then lets WebKit show it.
  shape_menu(menu, context, self->page_actions_);
  return FALSE;
}

namespace {

void add_scripts(WebKitUserContentManager* content, const std::string& launch_script) {
  for (const char* source : {kBridgeScript, launch_script.c_str()}) {
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

}  // namespace

void MainWindow::raise() {
  if (window_ == nullptr) return;
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
  if (view_ != nullptr) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::forget_widgets() {
  // The event sink lets go of the view first, so it isn't left pointing at a destroyed widget.
  events_.attach(nullptr);
  window_ = nullptr;
  view_ = nullptr;
  notice_ = nullptr;
  notice_text_ = nullptr;
}

void MainWindow::close() {
  if (window_ == nullptr) return;
  // Set before the window goes, so a delete request arriving meanwhile isn't handed to the page.
  closing_ = true;
  // The state is saved while the window still exists. Destroying it runs forget_widgets(), so a
  // second close() returns at the null check.
  state_.save();
  gtk_widget_destroy(GTK_WIDGET(window_));
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // A page that cannot answer must not keep the window open.
  const bool page_answers = self->view_ != nullptr && webkit_web_view_get_is_web_process_responsive(self->view_);
  // TRUE stops GTK from destroying the window and leaves the decision to the page, which needs the
  // guard on, no close under way and a responsive web process. If one of these is missing, the
  // state is saved and FALSE lets GTK destroy the window.
  if (self->close_guard_ && !self->closing_ && page_answers) {
    self->events_.emit("nivra://close-requested", nullptr);
    return TRUE;
  }
  self->state_.save();
  return FALSE;
}

void MainWindow::load_start_page() {
  start_page_requested_ = true;
  webkit_web_view_load_uri(view_, kStartPage);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* self = static_cast<MainWindow*>(data);
  // The view shows the start page the host loads and never navigates away from it: a
  // link in a document, whatever element carries it, would otherwise reload the
  // application or leave it on another of its pages, losing what was typed. The page
  // follows links itself (other documents in tabs, the web through the opener). A reload
  // the page's own script asks for stays allowed, and so does the diagram frame it loads
  // itself: documents run no script, and a click on a link is never such a load.
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool allowed = false;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    if (self->start_page_requested_ && g_strcmp0(uri, kStartPage) == 0) {
      self->start_page_requested_ = false;
      allowed = true;
    } else {
      const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
      const bool loaded_by_page = kind == WEBKIT_NAVIGATION_TYPE_OTHER && !webkit_navigation_action_is_user_gesture(action);
      allowed = (kind == WEBKIT_NAVIGATION_TYPE_RELOAD && is_app_uri(uri)) ||
                (loaded_by_page && g_strcmp0(uri, kDiagramFramePage) == 0);
    }
  }
  if (allowed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->events_.page_gone();
  self->close_guard_ = false;
  // After a crash the page starts again; its drafts are offered back once it has settled.
  if (reason != WEBKIT_WEB_PROCESS_CRASHED && reason != WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) return;
  if (self->crashes_.record(PageCrashes::Clock::now())) self->start_without_launch_files();
  self->load_start_page();
}

void MainWindow::start_without_launch_files() {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  // This removes the bridge script as well, so add_scripts puts both back, now with an empty
  // launch list. Later loads keep that empty list too.
  webkit_user_content_manager_remove_all_scripts(content);
  add_scripts(content, launch_script({}));
  gtk_label_set_text(GTK_LABEL(notice_text_), kCrashNotice);
  gtk_widget_show_all(notice_);
}

// Null refuses the new view, so a script's window.open gets no window.
GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The web view hands the pointer's back and forward buttons to the page as presses of no
// button at all, the two alike, so they are taken here and sent to the page by name.
gboolean MainWindow::on_pointer_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  constexpr guint kBackButton = 8;
  constexpr guint kForwardButton = 9;
  if (event->button != kBackButton && event->button != kForwardButton) return FALSE;
  if (event->type == GDK_BUTTON_PRESS) {
    static_cast<MainWindow*>(data)->events_.emit("nivra://back-forward",
                                                 {{"direction", event->button == kBackButton ? "back" : "forward"}});
  }
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // A reload also passes here. The new page hasn't asked for the guard yet, and a leftover one
  // would send close requests to a page that may not be listening.
  if (event == WEBKIT_LOAD_STARTED) {
    self->events_.page_gone();
    self->close_guard_ = false;
  }
}

}  // namespace nivra
