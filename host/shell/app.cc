/*
 * Runs the desktop shell: a GTK application with one WebKit window, whose page sends commands that
 * a Dispatcher answers. The constructor registers the commands before GTK starts; run() enters the
 * main loop, where "startup" does the setup, "command-line" takes in the files of later launches
 * and "shutdown" takes everything down. The commands registered here share window_, which is null
 * before setup and after shutdown, so they test it before use. Exceptions from the setup are
 * caught before they reach GTK, the others in run_application, and both end the run with status 1.
 */
#include "app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "commands.h"
#include "dialogs.h"
#include "file_watcher.h"
#include "opener.h"
#include "paths.h"
#include "platform_dirs.h"
#include "program_info.h"
#include "scheme.h"
#include "spelling.h"
#include "window.h"
#include "worker_pool.h"

namespace nivra {

namespace {

// The page decides where spelling is checked (the Markdown editor asks, unless the user
// turned it off); the context only has to know the dictionaries.
void enable_spelling(WebKitWebContext* context) {
  const std::vector<std::string> languages = spelling_languages(g_getenv("LANGUAGE"), g_getenv("LANG"));
  // These pointers borrow from `languages`, which must stay alive and unchanged until the call
  // returns. WebKit finds the end of the array by its closing null.
  std::vector<const char*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

constexpr size_t kWorkerThreads = 4;

void report_failure(const std::string& description) { std::cerr << "error while running Nivra: " << description << "\n"; }

class Application {
 public:
  Application(HostState& host, std::string launch_script, ShellOptions options)
      : host_(host),
        launch_script_(std::move(launch_script)),
        options_(std::move(options)),
        // One dialog at a time, on a thread of its own.
        dispatcher_(std::make_shared<WorkerPool>(kWorkerThreads), std::make_shared<WorkerPool>(1)),
        watcher_([this](const nlohmann::json& payload) {
          // Changes reported while there is no window are dropped.
          if (window_) window_->events().emit("nivra://file-changed", payload);
        }) {
    // Scripted answers take effect only together with automation; given without it, they are
    // ignored and the native dialogs are used.
    if (options_.automation && options_.dialog_answers) {
      dialogs_ = std::make_unique<ScriptedDialogs>(*options_.dialog_answers);
    } else {
      // The parent window is passed as a function because window_ is still null here and is filled
      // only during setup.
      dialogs_ = std::make_unique<NativeDialogs>([this] { return window_ ? window_->window() : nullptr; });
    }
    register_file_commands(dispatcher_, host_);
    register_process_commands(dispatcher_, host_);
    register_linked_commands(dispatcher_, host_);
    register_draft_commands(dispatcher_, host_);
    // Needs dialogs_ to be set already, as it is dereferenced here. The dispatcher may go on using
    // it later, which is why dialogs_ is declared first and so destroyed after dispatcher_.
    register_dialog_commands(dispatcher_, host_, *dialogs_);
    register_watch_commands(dispatcher_, host_, watcher_);
    register_shell_commands();
  }

  int run(int argc, char** argv) {
    // GTK would end the process on its own words when there is no display to open.
    if (!gtk_init_check(nullptr, nullptr)) {
      report_failure("cannot open the display");
      return 1;
    }
    // With this flag GApplication passes the command line of a second launch to the instance
    // already running, where it arrives as a "command-line" signal.
    app_ = gtk_application_new(kAppId, G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect_swapped(app_, "startup", G_CALLBACK(+[](Application* self) { self->setup_or_quit(); }), this);
    g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
    g_signal_connect_swapped(app_, "shutdown", G_CALLBACK(+[](Application* self) { self->shut_down(); }), this);
    const int status = g_application_run(G_APPLICATION(app_), argc, argv);
    g_object_unref(app_);
    // Quitting the main loop does not count as an error for GApplication, so a failed setup is
    // told by failed_ instead.
    return failed_ ? 1 : status;
  }

 private:
  // Nothing thrown may cross GTK's C frames: a failed setup ends the run with a message.
  void setup_or_quit();
  void setup();
  void build_window();
  void shut_down();
  void hand_off(GApplicationCommandLine* command_line);
  void register_shell_commands();
  static int on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);

  // Borrowed: the caller keeps the state alive for the whole run.
  HostState& host_;
  std::string launch_script_;
  ShellOptions options_;
  std::unique_ptr<FileDialogs> dialogs_;
  Dispatcher dispatcher_;
  FileWatcher watcher_;
  std::unique_ptr<AppScheme> scheme_;
  GtkApplication* app_ = nullptr;        // owned
  WebKitWebContext* context_ = nullptr;  // owned
  // Null until build_window() and again after shut_down().
  std::unique_ptr<MainWindow> window_;
  bool failed_ = false;
};

void Application::setup_or_quit() {
  try {
    setup();
  } catch (const std::exception& failure) {
    report_failure(failure.what());
    failed_ = true;
    g_application_quit(G_APPLICATION(app_));
  }
}

// Fills the state that the window is built on: known files, then the web context with its scheme,
// then the window itself. It may throw at any step, so shut_down() has to cope with a setup that
// stopped halfway.
void Application::setup() {
  host_.steps.record("setup");
  host_.data_folder = app_data_folder();
  if (host_.data_folder) host_.known_files.load(*host_.data_folder);

  // WebKit needs a place for its data even when there is no data folder of our own; the user's
  // data directory joined with kAppId then takes its place.
  const std::string data = host_.data_folder.value_or(join_path(g_get_user_data_dir(), kAppId));
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", join_path(data, "webkit").c_str(), "base-cache-directory",
                                      join_path(app_cache_folder(), "webkit").c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so ours can go.
  g_object_unref(manager);
  // WebKit accepts this only before the context has started a web process, hence before any view
  // exists.
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  enable_spelling(context_);
  // The function tells whether a request comes from the main window's view. It looks window_ up at
  // each call, since the window is built later, and refuses a null view outright, so that null
  // never matches null.
  scheme_ = std::make_unique<AppScheme>(
      dispatcher_, [this](WebKitWebView* view) { return window_ != nullptr && view != nullptr && view == window_->view(); },
      options_.automation);
  scheme_->register_with(context_);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  // GLib runs this from the main loop and not inside the signal handler, so it may write files and
  // call GTK. The state is saved first because g_application_quit does not ask the window to
  // close.
  g_unix_signal_add(
      SIGTERM,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Application*>(data);
        if (self->window_) self->window_->save_state();
        g_application_quit(G_APPLICATION(self->app_));
        return G_SOURCE_REMOVE;
      },
      this);

  // Last, because the window is built on app_ and context_, which have to be configured by then.
  build_window();
}

void Application::build_window() {
  host_.steps.record("window-requested");
  window_ =
      std::make_unique<MainWindow>(app_, context_, host_.known_files, WindowOptions{launch_script_, options_.automation});
  // The page asked for the watches, so they end with it; otherwise changes would be reported for
  // files that nobody is showing.
  window_->events().set_page_gone_hook([this] { watcher_.unwatch_all(); });
  host_.steps.record("window-created");
}

// Also runs after a failed setup. Watches stop first, so that no change is sent to a window being
// destroyed, and the window goes before the context it was built on.
void Application::shut_down() {
  watcher_.unwatch_all();
  window_.reset();
  // Still null when the setup failed before creating the context.
  if (context_ != nullptr) g_object_unref(context_);
  context_ = nullptr;
}

int Application::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<Application*>(data);
  // The first instance's own arguments were read in main before the shell existed.
  if (g_application_command_line_get_is_remote(command_line)) self->hand_off(command_line);
  // For a remote launch this becomes the exit status of the process that was started second.
  return 0;
}

// Takes the files named by a second launch into this instance: they are resolved and remembered,
// the window is raised and the page is told.
void Application::hand_off(GApplicationCommandLine* command_line) {
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> arguments;
  // Starts at 1 to pass over the program's name, and copies each argument because the array is
  // freed right after.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  g_strfreev(argv);
  // The other process may have been started in a different folder, so its own working directory
  // goes along with its arguments. GLib gives null when that is unknown, and "/" is used instead.
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  const auto paths = launch_paths_from_arguments(arguments, cwd != nullptr ? cwd : "/");
  // Done before the page hears of the paths, so they are already known when it asks for them, and
  // done even when there is no window.
  host_.known_files.remember(paths);
  if (!window_ || window_->window() == nullptr) return;
  // A launch without files still brings the window forward; only the event needs paths.
  window_->raise();
  if (!paths.empty()) window_->events().emit("nivra://open-files", paths);
}

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Nivra");
  const VersionNumbers version = program_version_numbers();
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The automation session gets the window's existing view instead of a new one, so a driver works
  // on the application itself. Without a window it gets null.
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     auto* app = static_cast<Application*>(self);
                     return app->window_ ? app->window_->view() : nullptr;
                   }),
                   data);
}

// Handlers given to add() return their answer at once; those given to add_async() keep the reply
// and may call it later. Both run long after this, so the window is looked up at the time of the
// request.
void Application::register_shell_commands() {
  // Turns a reply into the callback that the opener functions take: a failure message becomes a
  // kOther error, no message becomes a JSON null. The reply is captured by value, so it outlives
  // the handler.
  const auto answered = [](Dispatcher::Reply reply) {
    return [reply](std::optional<std::string> failure) {
      if (failure) {
        reply(make_error(ErrorKind::kOther, *failure));
      } else {
        reply(nlohmann::ordered_json(nullptr));
      }
    };
  };

  dispatcher_.add("shell_ready", [this](const CommandRequest&) -> CommandAnswer {
    if (window_) window_->events().page_ready();
    return nlohmann::ordered_json(nullptr);
  });

  dispatcher_.add("window_set_title", [this](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto title = args.string("title");
    // The arguments are read first and dereferenced only once failed() has been ruled out; the
    // handlers below keep the same order.
    if (args.failed()) return args.error();
    if (window_ && window_->window() != nullptr) gtk_window_set_title(window_->window(), title->c_str());
    return nlohmann::ordered_json(nullptr);
  });

  dispatcher_.add("window_close_guard", [this](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto active = args.boolean("active");
    if (args.failed()) return args.error();
    if (window_) window_->set_close_guard(*active);
    return nlohmann::ordered_json(nullptr);
  });

  dispatcher_.add("window_close", [this](const CommandRequest&) -> CommandAnswer {
    // Closing destroys the view that is answering this request: do it once the answer is out.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<Application*>(data);
          // Tested again because the window may have gone between the request and this idle call.
          if (self->window_ && self->window_->window() != nullptr) self->window_->close();
          return G_SOURCE_REMOVE;
        },
        this);
    return nlohmann::ordered_json(nullptr);
  });

  dispatcher_.add_async("open_url", [answered](const CommandRequest& request, Dispatcher::Reply reply) {
    Arguments args(request);
    const auto url = args.string("url");
    if (args.failed()) return reply(args.error());
    open_url(*url, answered(reply));
  });

  // Only a web page the user chose in the export dialog: opening other files with their
  // default program could run them.
  dispatcher_.add_async("open_exported", [this, answered](const CommandRequest& request, Dispatcher::Reply reply) {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return reply(args.error());
    if (!is_absolute_path(*path)) return reply(make_error(ErrorKind::kBadRequest, "path must be absolute"));
    if (!has_extension(*path, kExportExtensions)) {
      return reply(
          make_error(ErrorKind::kNotAllowed, "Nivra only opens the web pages it exported, not " + path_text(*path)));
    }
    // The right extension is not enough: the path must also pass the known files' check, whose
    // error is given back as the answer.
    if (auto allowed = host_.known_files.check(*path); !allowed) return reply(allowed.error());
    open_file(*path, answered(reply));
  });

  dispatcher_.add("window_print_file", [this](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto file_name = args.string("fileName");
    const auto folder = args.optional_path("folder");
    if (args.failed()) return args.error();
    // The folder has an argument of its own, so a slash here would lead elsewhere: "a.pdf" passes,
    // while "sub/a.pdf" and an empty name are refused.
    if (file_name->empty() || file_name->find('/') != std::string::npos) {
      return make_error(ErrorKind::kBadRequest, "fileName must be a file name without folders");
    }
    if (folder && !is_absolute_path(*folder)) return make_error(ErrorKind::kBadRequest, "folder must be absolute");
    std::vector<PrintMark> marks;
    // Marks may be left out or null, which gives an empty list. Otherwise they are turned back
    // into text, because parse_print_marks reads JSON text; anything but an array of objects is
    // refused.
    if (auto given = request.arguments->find("marks"); given != request.arguments->end() && !given->is_null()) {
      auto parsed = parse_print_marks(given->dump());
      if (!parsed) return make_error(ErrorKind::kBadRequest, "marks must be a list of marks");
      marks = std::move(*parsed);
    }
    if (window_) window_->set_print_file(join_path(folder ? *folder : default_print_folder(), *file_name), std::move(marks));
    return nlohmann::ordered_json(nullptr);
  });

  dispatcher_.add_async("reveal_path", [answered](const CommandRequest& request, Dispatcher::Reply reply) {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return reply(args.error());
    if (!is_absolute_path(*path)) return reply(make_error(ErrorKind::kBadRequest, "path must be absolute"));
    reveal_path(*path, answered(reply));
  });
}

}  // namespace

// The application object lives for exactly one run. This catch covers the constructor and run()
// itself; setup failures are handled earlier, in setup_or_quit().
int run_application(HostState& host, std::string launch_script, ShellOptions options, int argc, char** argv) {
  try {
    Application application(host, std::move(launch_script), std::move(options));
    return application.run(argc, argv);
  } catch (const std::exception& failure) {
    report_failure(failure.what());
    return 1;
  }
}

}  // namespace nivra
