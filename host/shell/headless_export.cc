/*
 * Turns one document into an HTML or PDF file by driving an offscreen web view on GTK's main loop.
 * The run is a chain of callbacks: the export page loads, then its script builds the document. For
 * HTML the returned text is written as it is. For PDF the script returns marks, a file printer is
 * looked up, the view is printed to a temporary file, and that file is completed with the marks. A
 * shared stage value lets late callbacks see that their step is over. Success and failure both end
 * in finish, which sets the exit status and quits the loop.
 */
#include "headless_export.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>
#include <optional>

#include "atomic_save.h"
#include "bridge_script.h"
#include "commands.h"
#include "dispatcher.h"
#include "export_files.h"
#include "file_access.h"
#include "host_state.h"
#include "paths.h"
#include "printed_pdf.h"
#include "scheme.h"
#include "worker_pool.h"

namespace nivra {

namespace {

constexpr const char* kExportPage = "nivra://app/export.html";
// Diagrams and math load large code on first use; a page that is still not built after
// this long will not be.
// The page's module may still be starting when the load has finished; it announces itself.
// To print, the page shows the document itself, with the application's math fonts and the
// pictures beside the document, which it reads through the host as the window does, and
// answers the places that the finished PDF links.
constexpr const char* kBuildCall =
    "if (!window.nivraExportPage) await new Promise((ready) => "
    "window.addEventListener('nivra-export-ready', ready, { once: true }));"
    "if (purpose === 'print') return await window.nivraPrintPage(name, bytes, path);"
    "return await window.nivraExportPage(name, bytes);";
// Covers the whole run, counted from just before the page starts loading, not each stage on its
// own.
constexpr guint kTimeLimitSeconds = 180;
// On a sheet 210 mm wide, side margins of 16 mm leave 210 - 2 * 16 = 178 mm for the text.
constexpr double kPageMarginTopBottomMm = 18;
constexpr double kPageMarginSidesMm = 16;
// GTK's printer that writes a file; its name is translated, the name of its backend's type is not.
constexpr const char* kFilePrinterBackend = "GtkPrintBackendFile";

// Good for one run. The signal handlers and asynchronous calls hold a plain pointer to this
// object, so it must stay in place until the loop has ended.
class HeadlessExport {
 public:
  HeadlessExport(const ExportRequest& request, ExportInput input, std::string output)
      : request_(request),
        input_(std::move(input)),
        output_(std::move(output)),
        dispatcher_(std::make_shared<WorkerPool>(1), std::make_shared<WorkerPool>(1)),
        host_(ProcessStart::now(), {}) {
    // Only the document itself may have its pictures read, and nothing is persisted.
    host_.known_files.remember({input_.path});
    // Commands are registered before any page loads, so the page's first call to the host finds
    // them.
    register_linked_commands(dispatcher_, host_);
    dispatcher_.add("shell_ready", [](const CommandRequest&) -> CommandAnswer { return nlohmann::ordered_json(nullptr); });
  }

  // The window goes first, because it owns the view that was made with the context. Fields stay
  // null or empty until their step is reached, so a run that ended early releases just what it
  // made. rmdir removes only an empty folder, hence the unlink before it; if no PDF was written,
  // the unlink fails harmlessly.
  ~HeadlessExport() {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (context_ != nullptr) g_object_unref(context_);
    if (loop_ != nullptr) g_main_loop_unref(loop_);
    if (!temporary_folder_.empty()) {
      ::unlink(temporary_pdf().c_str());
      ::rmdir(temporary_folder_.c_str());
    }
  }

  // Sets up the view, starts the load and then blocks in the main loop until finish quits it.
  int run() {
    // An ephemeral context keeps website data in memory, so the export leaves no web storage or
    // cache on disk.
    context_ = webkit_web_context_new_ephemeral();
    // view_ is still null here; the lambda reads it through this when a request arrives, by which
    // time the view exists.
    scheme_ = std::make_unique<AppScheme>(
        dispatcher_, [this](WebKitWebView* view) { return view == view_; }, false);
    scheme_->register_with(context_);

    // An offscreen window lays the page out like a shown one, so diagrams can measure
    // their text, but never reaches the screen.
    window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 768);
    WebKitSettings* settings = webkit_settings_new();
    // Tests only whether the variable is set, so an empty value also turns the messages on.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_getenv("NIVRA_CONSOLE") != nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start, so the bridge is in place before the page's own scripts run.
    WebKitUserScript* bridge = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    // The context and content manager can only be given to a web view at construction, hence the
    // property list.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings,
                                         "user-content-manager", content, nullptr));
    // The view holds its own references to both objects; these calls drop the ones from their
    // creation.
    g_object_unref(settings);
    g_object_unref(content);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
    g_timeout_add_seconds(kTimeLimitSeconds, on_time_limit, this);

    // finish quits the run through loop_, so the loop must exist before the load can produce a
    // first callback.
    loop_ = g_main_loop_new(nullptr, FALSE);
    webkit_web_view_load_uri(view_, kExportPage);
    g_main_loop_run(loop_);
    return status_;
  }

 private:
  // A PDF export passes through the stages in this order; HTML goes from kBuilding straight to
  // kDone. The callbacks that move the run forward check that the stage is still theirs, so a
  // result that arrives after a failure is dropped.
  enum class Stage { kLoadingRenderer, kBuilding, kFindingPrinter, kPrinting, kDone };

  // The first call decides the outcome. Later calls return at once, so an error that follows
  // another neither replaces the status nor prints a second message.
  void finish(int status, const std::string& error = {}) {
    if (stage_ == Stage::kDone) return;
    stage_ = Stage::kDone;
    status_ = status;
    if (!error.empty()) std::cerr << "nivra: " << error << "\n";
    g_main_loop_quit(loop_);
  }

  void fail(const std::string& error) { finish(1, error); }

  // The last step for both formats, and the one place that sets status 0, after the save has
  // reported success.
  void write(const std::string& bytes) {
    const Status saved = atomic_save(output_, bytes);
    if (saved.ok()) {
      finish(0);
    } else {
      fail("could not write the export: " + saved.error().message);
    }
  }

  // The print target, the reading back and the clean-up all take the path from here, so they name
  // the same file.
  std::string temporary_pdf() const { return join_path(temporary_folder_, "export.pdf"); }

  // One load raises several events, such as started, committed and finished. The stage check also
  // keeps a second finished load from building again.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<HeadlessExport*>(data);
    if (event == WEBKIT_LOAD_FINISHED && self->stage_ == Stage::kLoadingRenderer) self->build();
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<HeadlessExport*>(data);
    self->fail(std::string("could not load ") + uri + ": " + error->message);
    // TRUE marks the failure as handled, so WebKit does not load an error page of its own.
    return TRUE;
  }

  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<HeadlessExport*>(data)->fail("the web engine stopped while exporting");
  }

  // Ends the run with status 1 in whichever stage it hangs; after finish it has no effect.
  static gboolean on_time_limit(gpointer data) {
    static_cast<HeadlessExport*>(data)->fail("the document could not be rendered in time");
    return G_SOURCE_REMOVE;
  }

  // Passes the document to kBuildCall, where each key of the dictionary becomes a variable: name,
  // bytes, path and purpose.
  void build() {
    stage_ = Stage::kBuilding;
    // A string argument must be valid UTF-8 without zero bytes, which a document's raw bytes need
    // not be. Base64 turns every 3 bytes into 4 characters, so 300 bytes travel as 400.
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(input_.bytes.data()), input_.bytes.size());
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(path_text(input_.name).c_str()));
    // The variant takes over encoded, so it is not freed here.
    g_variant_builder_add(&arguments, "{sv}", "bytes", g_variant_new_take_string(encoded));
    g_variant_builder_add(&arguments, "{sv}", "path", g_variant_new_string(path_text(input_.path).c_str()));
    // The web view takes no boolean arguments.
    g_variant_builder_add(&arguments, "{sv}", "purpose",
                          g_variant_new_string(request_.format == ExportFormat::kHtml ? "html" : "print"));
    // Returns at once; on_built runs when the script's promise settles. The -1 says that the
    // script is zero-terminated.
    webkit_web_view_call_async_javascript_function(view_, kBuildCall, -1, g_variant_builder_end(&arguments), nullptr,
                                                   nullptr, nullptr, on_built, this);
  }

  static void on_built(GObject* view, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<HeadlessExport*>(data);
    GError* error = nullptr;
    // The result is collected before the stage is checked, so that a late value or error is still
    // released.
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (self->stage_ != Stage::kBuilding) {
      if (value != nullptr) g_object_unref(value);
      if (error != nullptr) g_error_free(error);
      return;
    }
    if (value == nullptr) {
      self->fail(std::string("could not render ") + self->input_.path + ": " + error->message);
      g_error_free(error);
      return;
    }
    // For HTML this text is the finished page; for print it describes where the headings and links
    // are, as the document itself stays in the view.
    gchar* text = jsc_value_to_string(value);
    std::string page = text != nullptr ? text : "";
    g_free(text);
    g_object_unref(value);
    if (self->request_.format == ExportFormat::kHtml) {
      self->write(page);
      return;
    }
    std::optional<std::vector<PrintMark>> marks = parse_print_marks(page);
    if (!marks) {
      self->fail("could not print the document: the page did not say where its headings and links are");
      return;
    }
    // Kept until the PDF has been printed, since finish_printed_pdf needs both.
    self->marks_ = std::move(*marks);
    self->find_file_printer();
  }

  void find_file_printer() {
    stage_ = Stage::kFindingPrinter;
    // on_printers_listed is passed as the destroy notifier, which GTK calls when the enumeration
    // is over, whether or not a printer matched. FALSE means not to block until the list is
    // complete.
    gtk_enumerate_printers(on_printer, this, on_printers_listed, FALSE);
  }

  // TRUE stops the enumeration at the first match, FALSE asks for the next printer. The name is
  // copied, because the print settings select a printer by its name.
  static gboolean on_printer(GtkPrinter* printer, gpointer data) {
    GtkPrintBackend* backend = gtk_printer_get_backend(printer);
    if (backend == nullptr || g_strcmp0(G_OBJECT_TYPE_NAME(backend), kFilePrinterBackend) != 0) return FALSE;
    static_cast<HeadlessExport*>(data)->file_printer_ = gtk_printer_get_name(printer);
    return TRUE;
  }

  static void on_printers_listed(gpointer data) {
    auto* self = static_cast<HeadlessExport*>(data);
    if (self->stage_ != Stage::kFindingPrinter) return;
    if (self->file_printer_.empty()) {
      self->fail("could not print the document: GTK's printer to a file is not installed");
    } else {
      self->print();
    }
  }

  // Prints to a temporary file rather than to output_, because the marks still have to be worked
  // into the PDF.
  void print() {
    stage_ = Stage::kPrinting;
    gchar* folder = g_dir_make_tmp("nivra-export-XXXXXX", nullptr);
    if (folder == nullptr) {
      fail("could not create a temporary folder for printing");
      return;
    }
    // Stored at once, so the destructor removes the folder however the run ends.
    temporary_folder_ = folder;
    g_free(folder);
    gchar* uri = g_filename_to_uri(temporary_pdf().c_str(), nullptr, nullptr);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, file_printer_.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    GtkPageSetup* page = gtk_page_setup_new();
    gtk_page_setup_set_top_margin(page, kPageMarginTopBottomMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(page, kPageMarginTopBottomMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(page, kPageMarginSidesMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(page, kPageMarginSidesMm, GTK_UNIT_MM);

    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, page);
    g_object_unref(settings);
    g_object_unref(page);
    // WebKit emits "finished" after "failed" as well, so the operation is released in
    // on_print_finished alone.
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), this);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), this);
    // Prints without a dialog and reports back through the two signals.
    webkit_print_operation_print(operation);
  }

  static void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<HeadlessExport*>(data)->fail(std::string("could not print the document: ") + error->message);
  }

  static void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* self = static_cast<HeadlessExport*>(data);
    // Comes before the stage check, so that a print that failed or outlived the time limit is
    // released too.
    g_object_unref(operation);
    if (self->stage_ != Stage::kPrinting) return;
    // The limit is four times the one for documents, as a PDF that carries its fonts and pictures
    // can outgrow its source.
    Result<std::string> pdf = bounded_read(self->temporary_pdf(), kDocumentReadLimit * 4);
    if (!pdf) {
      self->fail("could not print the document: " + pdf.error().message);
      return;
    }
    if (pdf.value().empty()) {
      self->fail("could not print the document: the printed file is empty");
      return;
    }
    FinishedPdf finished = finish_printed_pdf(pdf.value(), self->marks_);
    if (!finished.error.empty()) {
      self->fail("could not finish the printed document: " + finished.error);
      return;
    }
    self->write(finished.bytes);
  }

  // Only a reference: the caller's request must outlive this object.
  const ExportRequest& request_;
  ExportInput input_;
  std::string output_;
  Dispatcher dispatcher_;
  HostState host_;
  // Declared after dispatcher_, so it is destroyed before the dispatcher it was given.
  std::unique_ptr<AppScheme> scheme_;
  WebKitWebContext* context_ = nullptr;  // owned
  GtkWidget* window_ = nullptr;          // owned; holds the view
  WebKitWebView* view_ = nullptr;        // owned by the window
  GMainLoop* loop_ = nullptr;            // owned
  std::string temporary_folder_;
  // Empty until on_printer finds a match; on_printers_listed takes empty as not installed.
  std::string file_printer_;
  std::vector<PrintMark> marks_;
  Stage stage_ = Stage::kLoadingRenderer;
  int status_ = 1;
};

}  // namespace

// Checks the input and output paths before GTK starts, so a bad path is reported even where there
// is no display. Each failure here answers status 1.
int run_headless_export(const ExportRequest& request, const std::string& working_folder) {
  Result<ExportInput> input = read_export_input(request.input, working_folder);
  if (!input) {
    std::cerr << "nivra: cannot export: " << input.error().message << "\n";
    return 1;
  }
  const std::string output = export_output_path(request.output, working_folder);
  if (Status allowed = check_export_output(output, input.value()); !allowed) {
    std::cerr << "nivra: cannot export: " << allowed.error().message << "\n";
    return 1;
  }
  // Nothing is shown to assistive technology, and GTK's bridge to it complains on standard
  // error wherever no accessibility bus runs: on the servers this command is made for.
  // The web engine's process inherits the setting.
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  // Unlike gtk_init, this returns FALSE without a display instead of ending the process, which
  // leaves room for the message below.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "nivra: cannot export without a display: the web engine needs one (try xvfb-run)\n";
    return 1;
  }
  HeadlessExport run(request, input.take(), output);
  return run.run();
}

}  // namespace nivra
