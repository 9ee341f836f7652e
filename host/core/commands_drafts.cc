/*
 * Registers the commands that write, read and clear recovery drafts. Each call makes its own
 * DraftStore over host.data_folder, so the handlers keep no store between calls; a store error is
 * answered as it is, and success in writing or clearing as null.
 */
#include "commands.h"
#include "drafts.h"

namespace nivra {

void register_draft_commands(Dispatcher& dispatcher, HostState& host) {
  dispatcher.add("drafts_write", [&host](const CommandRequest& request) -> CommandAnswer {
    if (!request.body) return make_error(ErrorKind::kBadRequest, "expected recovery data");
    if (auto written = DraftStore(host.data_folder).write(*request.body); !written) return written.error();
    return nlohmann::ordered_json(nullptr);
  });

  dispatcher.add("drafts_read", [&host](const CommandRequest&) -> CommandAnswer {
    auto text = DraftStore(host.data_folder).read();
    if (!text) return text.error();
    return nlohmann::ordered_json(text.take());
  });

  dispatcher.add("drafts_clear", [&host](const CommandRequest&) -> CommandAnswer {
    if (auto cleared = DraftStore(host.data_folder).clear(); !cleared) return cleared.error();
    return nlohmann::ordered_json(nullptr);
  });
}

}  // namespace nivra
