// Nivra's entry point: start-up in a fixed order, so the first launch file is being read
// before the window exists and the page knows its launch paths with its first script.

#include <unistd.h>

#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app.h"
#include "command_line.h"
#include "headless_export.h"
#include "host_state.h"
#include "launch.h"
#include "paths.h"
#include "program_info.h"

namespace {

// Answers the folder that relative launch arguments start from. getcwd fails with ERANGE while the
// path doesn't fit, so the buffer doubles from 4096 to 8192 and so on; another failure, such as a
// deleted folder, gives "/".
std::string working_folder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
  const nivra::ProcessStart start = nivra::ProcessStart::now();

  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto answer = nivra::information_request(arguments)) {
    std::cout << *answer;
    return 0;
  }
  const nivra::CommandLine line = nivra::parse_command_line(arguments);
  if (line.error) {
    std::cerr << "nivra: " << *line.error << "\nTry 'nivra --help' for more information.\n";
    return 2;
  }
  if (line.export_request) return nivra::run_headless_export(*line.export_request, working_folder());
  nivra::ShellOptions options{line.automation, line.dialog_answers};
  std::vector<std::string> launch_paths = nivra::launch_paths_from_arguments(line.rest, working_folder());

  auto* host = new nivra::HostState(start, launch_paths);  // lives as long as the process
  host->known_files.remember(launch_paths);
  if (nivra::reads_ahead(launch_paths)) {
    try {
      host->read_ahead = nivra::ReadAhead::start(launch_paths.front());
    } catch (const std::system_error& failure) {
      std::cerr << "error while running Nivra: could not start reading " << launch_paths.front() << ": " << failure.what()
                << "\n";
      return 1;
    }
  }
  std::string script = nivra::launch_script(launch_paths);

  host->steps.record("gtk-application");
  return nivra::run_application(*host, std::move(script), std::move(options), argc, argv);
}
