#include "commands.h"
#include "file_access.h"
#include "mounts.h"
#include "paths.h"

namespace nivra {

namespace {

// A network file system reports no changes made on other computers, and a dead share
// could hang the watcher; such files keep the page's check on focus instead.
bool on_network_mount(const std::string& path) {
  const auto real = canonical(path);
  if (!real) return false;
  const auto mount = mount_of(*real);
  return mount && mount->is_network();
}

}  // namespace

void register_watch_commands(Dispatcher& dispatcher, HostState& host, FileWatching& watcher) {
  // Answers whether the file is watched: false for a file on a network mount.
  dispatcher.add("watch_file", [&host, &watcher](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return args.error();
    if (auto allowed = host.known_files.check(*path); !allowed) return allowed.error();
    if (auto stat = stat_file(*path); !stat) return stat.error();
    if (on_network_mount(*path)) return nlohmann::ordered_json(false);
    watcher.watch(*path);
    return nlohmann::ordered_json(true);
  });

  dispatcher.add("unwatch_file", [&host, &watcher](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return args.error();
    if (auto allowed = host.known_files.check(*path); !allowed) return allowed.error();
    watcher.unwatch(*path);
    return nlohmann::ordered_json(nullptr);
  });
}

}  // namespace nivra
