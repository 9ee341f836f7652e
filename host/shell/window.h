// The one main window: a GTK window holding the web view that shows the UI.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context_menu.h"
#include "drops.h"
#include "events.h"
#include "page_crashes.h"
#include "printed_pdf.h"
#include "window_state.h"

namespace nivra {

struct WindowOptions {
  std::string launch_script;
  bool automation = false;
};

class MainWindow {
 public:
  // Builds the window and its web view and starts loading the start page.
  // `app` and `context` are borrowed; `known_files` is borrowed for the drop handler.
  MainWindow(GtkApplication* app, WebKitWebContext* context, KnownFiles& known_files, const WindowOptions& options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Both null once the window is destroyed.
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  EventSink& events() { return events_; }

  // Un-minimises and focuses the window.
  void raise();
  // While the guard is on, a close request goes to the page instead of closing.
  void set_close_guard(bool active) { close_guard_ = active; }
  // Closes for good, without asking the page.
  void close();
  void save_state() const { state_.save(); }
  // The PDF file the print dialog proposes for the page's prints that follow, until set again,
  // and the marks of the document that a PDF printed there is finished with.
  void set_print_file(std::string path, std::vector<PrintMark> marks) {
    print_file_ = std::move(path);
    print_marks_ = std::move(marks);
  }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  void forget_widgets();
  // Loads the start page, the one page the view may be taken to.
  void load_start_page();
  // The next loads get an empty launch list, and the notice says why.
  void start_without_launch_files();
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                                  gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  // The pointer's back and forward buttons, which never reach the page themselves.
  static gboolean on_pointer_button(GtkWidget* view, GdkEventButton* event, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  GtkWindow* window_ = nullptr;       // owned by the application while open
  WebKitWebView* view_ = nullptr;     // owned by the window
  GtkWidget* notice_ = nullptr;       // owned by the window
  GtkWidget* notice_text_ = nullptr;  // owned by the notice
  PageCrashes crashes_;
  EventSink events_;
  WindowState state_;
  std::unique_ptr<DropTarget> drops_;
  std::array<GSimpleAction*, 3> menu_actions_{};  // owned
  PageActions page_actions_;
  std::optional<std::string> print_file_;
  std::vector<PrintMark> print_marks_;
  bool close_guard_ = false;
  bool start_page_requested_ = false;  // until the view asks to load it
  bool closing_ = false;
};

}  // namespace nivra
