// Everything the commands share for the life of the process. Each member guards itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "file_dialogs.h"
#include "known_files.h"
#include "launch.h"
#include "startup.h"

namespace nivra {

struct HostState {
  HostState(ProcessStart start_record, std::vector<std::string> launch_paths)
      : start(start_record), steps(start_record.monotonic), launch_files(std::move(launch_paths)) {}

  const ProcessStart start;
  StepLog steps;
  KnownFiles known_files;
  LaunchFiles launch_files;
  // Set at start-up when the first launch path is a document; never replaced.
  std::shared_ptr<ReadAhead> read_ahead;
  DialogFolders dialog_folders;
  // The per-user application data folder; unset when the system has none.
  std::optional<std::string> data_folder;
};

}  // namespace nivra
