// Registration of the host's command groups with the dispatcher.
#pragma once

#include "dispatcher.h"
#include "host_state.h"

namespace nivra {

// stat_file, read_file, read_launch_file, launch_files, write_file
void register_file_commands(Dispatcher& dispatcher, HostState& host);
// process_start_ms, process_uptime_ms, startup_steps
void register_process_commands(Dispatcher& dispatcher, HostState& host);

}  // namespace nivra
