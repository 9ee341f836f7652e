/*
 * Answers two dialog commands: one picks files, the other a path to save to. Each handler reads
 * its arguments first and shows a dialog only when they are valid, starting in the folder that
 * dialog_folders gives for the page's hint. A chosen path goes into known_files, which the file
 * commands check before they touch a path, and becomes the hint for later dialogs. An empty choice
 * is no error: it answers an empty array or null and changes neither record.
 */
#include "commands.h"
#include "file_access.h"
#include "paths.h"
#include "platform/platform.h"
#include "save_name.h"

namespace nivra {

namespace {

// Filters are passed on as given; malformed entries are the shell's argument error.
std::optional<std::vector<FileFilter>> read_filters(Arguments& args) {
  const nlohmann::json* list = args.array("filters");
  if (list == nullptr) return std::nullopt;
  // An empty array is valid and gives no filters, while one malformed entry rejects the whole
  // list.
  std::vector<FileFilter> filters;
  for (const auto& entry : *list) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("extensions") ||
        !entry["extensions"].is_array()) {
      return std::nullopt;
    }
    FileFilter filter{entry["name"].get<std::string>(), {}};
    for (const auto& extension : entry["extensions"]) {
      if (!extension.is_string()) return std::nullopt;
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

ShellError bad_filters(const std::string& command) {
  return ShellError{"invalid args `filters` for command `" + command + "`: expected an array of {name, extensions} objects"};
}

}  // namespace

// The handlers hold host by reference, so it must outlive the dispatcher just as dialogs does.
void register_dialog_commands(Dispatcher& dispatcher, HostState& host, FileDialogs& dialogs) {
  dispatcher.add_dialog("pick_files", [&host, &dialogs](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto title = args.string("title");
    const auto near = args.optional_path("near");
    if (args.failed()) return args.error();
    const auto filters = read_filters(args);
    // Asked again because read_filters reads through args too; bad_filters is left for malformed
    // entries.
    if (args.failed()) return args.error();
    if (!filters) return bad_filters(request.name);

    const std::vector<std::string> paths = dialogs.pick_files(*title, host.dialog_folders.start(near), *filters);
    if (!paths.empty()) {
      host.known_files.remember(paths);
      host.dialog_folders.chose(paths.front());
    }
    auto answer = nlohmann::ordered_json::array();
    for (const auto& path : paths) answer.push_back(path_text(path));
    return answer;
  });

  dispatcher.add_dialog("pick_save", [&host, &dialogs](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto title = args.string("title");
    const auto suggested = args.path("suggested");
    const auto near = args.optional_path("near");
    const auto purpose = args.string("purpose");
    // Files the chosen one must not be: an export over an open document would destroy it.
    const auto kept = args.optional_paths("keep");
    if (args.failed()) return args.error();
    const auto filters = read_filters(args);
    if (args.failed()) return args.error();
    if (!filters) return bad_filters(request.name);

    std::optional<std::string> folder = host.dialog_folders.start(near);
    std::string name = *suggested;
    std::string path;
    for (;;) {
      const auto chosen = dialogs.pick_save(*title, name, folder, *filters);
      if (!chosen || chosen->empty()) return nlohmann::ordered_json(nullptr);
      path = fix_save_extension(*chosen, *suggested, *purpose);
      // The dialog asked about the name typed; the name saved under may be another file.
      if (path == *chosen || !platform::entry_exists(path) || dialogs.confirm_replace(path)) break;
      folder = parent_of(*chosen);
      name = file_name_of(*chosen);
    }
    // Compared after the extension is settled, since that step can turn the typed name into an
    // open document's. A match returns before remember, so the refused path is not added to
    // known_files.
    for (const auto& open : kept) {
      if (same_file(path, open)) {
        return make_error(ErrorKind::kNotAllowed, path_text(path) + " is the open document " + path_text(open));
      }
    }
    host.known_files.remember({path});
    host.dialog_folders.chose(path);
    return nlohmann::ordered_json(path_text(path));
  });
}

}  // namespace nivra
