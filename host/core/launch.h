// Launch paths: turning a command line into files to open, the list handed to the page,
// and the read-ahead of the first launch file.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "command_error.h"
#include "file_access.h"

namespace nivra {

// Flags are skipped; relative arguments are joined to `working_folder`; only existing
// regular files are kept, in their canonical form, as text.
std::vector<std::string> launch_paths_from_arguments(const std::vector<std::string>& arguments,
                                                     const std::string& working_folder);

// Whether the first launch path is read ahead: only a file the page opens as a document.
bool reads_ahead(const std::vector<std::string>& launch_paths);

// "window.__NIVRA_LAUNCH__ = [...];"
std::string launch_script(const std::vector<std::string>& paths);

// The launch paths for the `launch_files` fallback; taken once.
class LaunchFiles {
 public:
  explicit LaunchFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

struct LaunchRead {
  FileStat stat;
  std::string bytes;
};

// The first launch file, read on a thread of its own before the window exists.
// The thread is the only writer of the outcome; `take` may be called from any thread and
// waits at most `timeout` while the read is pending.
// The thread shares ownership of the slot and is detached, so a process that ends early
// (a second launch handing over) never waits for the read.
class ReadAhead : public std::enable_shared_from_this<ReadAhead> {
 public:
  // Starts the thread at once. Throws std::system_error when it cannot be started.
  static std::shared_ptr<ReadAhead> start(std::string path);
  explicit ReadAhead(std::string path) : path_(std::move(path)) {}
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  const std::string& path() const { return path_; }

  // The outcome, once: empty when the wait timed out, the slot was taken before, or the
  // read failed. A successful read is served only when a fresh stat shows the same size
  // and modification time.
  std::optional<LaunchRead> take(std::chrono::milliseconds timeout);

  // Blocks until the thread has stored its outcome.
  void wait_until_ready_for_testing();

 private:
  enum class State { kPending, kReady, kTaken };
  void run();

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable ready_;
  State state_ = State::kPending;
  std::variant<std::monostate, LaunchRead, CommandError> outcome_;
};

}  // namespace nivra
