#include "commands.h"
#include "paths.h"
#include "save_name.h"

namespace nivra {

namespace {

// Filters are passed on as given; malformed entries are the shell's argument error.
std::optional<std::vector<FileFilter>> read_filters(Arguments& args) {
  const nlohmann::json* list = args.array("filters");
  if (list == nullptr) return std::nullopt;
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
  return ShellError{"invalid args `filters` for command `" + command +
                    "`: expected an array of {name, extensions} objects"};
}

}  // namespace

void register_dialog_commands(Dispatcher& dispatcher, HostState& host, FileDialogs& dialogs) {
  dispatcher.add_blocking("pick_files", [&host, &dialogs](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto title = args.string("title");
    if (args.failed()) return args.error();
    const auto filters = read_filters(args);
    if (args.failed()) return args.error();
    if (!filters) return bad_filters(request.name);

    const std::vector<std::string> paths = dialogs.pick_files(*title, *filters);
    if (!paths.empty()) host.known_files.remember(paths);
    auto answer = nlohmann::ordered_json::array();
    for (const auto& path : paths) answer.push_back(path_text(path));
    return answer;
  });

  dispatcher.add_blocking("pick_save", [&host, &dialogs](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto title = args.string("title");
    const auto suggested = args.string("suggested");
    const auto near = args.optional_string("near");
    const auto purpose = args.string("purpose");
    if (args.failed()) return args.error();
    const auto filters = read_filters(args);
    if (args.failed()) return args.error();
    if (!filters) return bad_filters(request.name);

    std::optional<std::string> folder;
    if (near && !parent_of(*near).empty()) folder = parent_of(*near);
    const auto chosen = dialogs.pick_save(*title, *suggested, folder, *filters);
    if (!chosen || chosen->empty()) return nlohmann::ordered_json(nullptr);
    const std::string path = fix_save_extension(*chosen, *suggested, *purpose);
    host.known_files.remember({path});
    return nlohmann::ordered_json(path_text(path));
  });
}

}  // namespace nivra
