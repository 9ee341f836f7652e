// The GTK application: single instance, the setup step, the main window, the shell's
// own commands, and the hand-off of a second launch.
#pragma once

#include <optional>
#include <string>

#include "host_state.h"

namespace nivra {

struct ShellOptions {
  // Started by a WebDriver session: the view may be driven by automation.
  bool automation = false;
  // Scripted answers for the file dialogs; honoured only under automation.
  std::optional<std::string> dialog_answers;
};

// Runs the application until its window closes; answers the process exit status.
int run_application(HostState& host, std::string launch_script, ShellOptions options, int argc, char** argv);

}  // namespace nivra
