// Registration of the host's command groups with the dispatcher.
#pragma once

#include "dispatcher.h"
#include "file_dialogs.h"
#include "file_watch.h"
#include "host_state.h"

namespace nivra {

// stat_file, read_file, read_file_from, read_launch_file, launch_files, write_file
void register_file_commands(Dispatcher& dispatcher, HostState& host);
// process_start_ms, process_uptime_ms, startup_steps
void register_process_commands(Dispatcher& dispatcher, HostState& host);
// read_asset, resolve_linked
void register_linked_commands(Dispatcher& dispatcher, HostState& host);
// drafts_read, drafts_write, drafts_clear
void register_draft_commands(Dispatcher& dispatcher, HostState& host);
// pick_files, pick_save; `dialogs` is borrowed and outlives the dispatcher.
void register_dialog_commands(Dispatcher& dispatcher, HostState& host, FileDialogs& dialogs);
// watch_file, unwatch_file; `watcher` is borrowed and outlives the dispatcher.
void register_watch_commands(Dispatcher& dispatcher, HostState& host, FileWatching& watcher);

}  // namespace nivra
