/*
 * Registers two commands that take a document path and a path relative to it: one answers the
 * bytes of a linked image, the other the path of a linked document as a JSON string.
 */
#include "commands.h"
#include "linked.h"

namespace nivra {

void register_linked_commands(Dispatcher& dispatcher, HostState& host) {
  dispatcher.add("read_asset", [&host](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto doc_path = args.path("docPath");
    const auto relative = args.path("relative");
    // One check covers both reads, and past it both optionals hold a value, so they can be
    // dereferenced.
    if (args.failed()) return args.error();
    auto bytes = read_linked_image(host.known_files, *doc_path, *relative);
    if (!bytes) return bytes.error();
    return RawBytes{bytes.take()};
  });

  dispatcher.add("resolve_linked", [&host](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto doc_path = args.path("docPath");
    const auto relative = args.path("relative");
    if (args.failed()) return args.error();
    auto path = resolve_linked_document(host.known_files, *doc_path, *relative);
    if (!path) return path.error();
    return nlohmann::ordered_json(path.value());
  });
}

}  // namespace nivra
