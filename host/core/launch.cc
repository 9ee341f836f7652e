/*
 * Turns command-line arguments into the files to open at launch, renders that list as a script for
 * the page, and reads a file ahead on its own thread. ReadAhead moves from pending to ready to
 * taken under one mutex: `run` stores its outcome and wakes the waiters, then `take` hands a
 * successful read out once. The stats and the read itself stay outside the lock.
 */
#include "launch.h"

#include <nlohmann/json.hpp>

#include "paths.h"
#include "platform/platform.h"

namespace nivra {

std::vector<std::string> launch_paths_from_arguments(const std::vector<std::string>& arguments,
                                                     const std::string& working_folder) {
  std::vector<std::string> paths;
  for (const auto& argument : arguments) {
    // Only the first character marks a flag, so a file named "-a.md" must be given as "./-a.md".
    if (argument.empty() || argument.front() == '-') continue;
    const std::string path = is_absolute_path(argument) ? argument : join_path(working_folder, argument);
    platform::FileFacts facts;
    if (platform::file_facts(path, facts) != 0 || facts.kind != platform::EntryKind::kRegular) continue;
    auto resolved = canonical(path);
    if (!resolved) continue;
    paths.push_back(path_text(*resolved));
  }
  return paths;
}

bool reads_ahead(const std::vector<std::string>& launch_paths) {
  return !launch_paths.empty() && has_extension(launch_paths.front(), kOpenedExtensions);
}

std::string launch_script(const std::vector<std::string>& paths) {
  // dump() throws on text that is not UTF-8; paths from launch_paths_from_arguments have been
  // through path_text and meet that. An empty list gives "[]".
  return "window.__NIVRA_LAUNCH__ = " + nlohmann::json(paths).dump() + ";";
}

std::vector<std::string> LaunchFiles::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(paths_, {});
}

std::shared_ptr<ReadAhead> ReadAhead::start(std::string path) {
  auto slot = std::make_shared<ReadAhead>(std::move(path));
  std::thread([slot] { slot->run(); }).detach();
  return slot;
}

void ReadAhead::run() {
  std::variant<std::monostate, LaunchRead, CommandError> outcome;
  // The stat comes before the read, so a change made during the read shows up when `take` compares
  // this stat with a fresh one.
  auto stat = stat_file(path_);
  if (!stat) {
    outcome = stat.error();
  } else {
    auto bytes = bounded_read(path_, kDocumentReadLimit);
    if (bytes) {
      outcome = LaunchRead{stat.take(), bytes.take()};
    } else {
      outcome = bytes.error();
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::kPending) {
      outcome_ = std::move(outcome);
      state_ = State::kReady;
    }
  }
  ready_.notify_all();
}

std::optional<LaunchRead> ReadAhead::take(std::chrono::milliseconds timeout) {
  std::optional<LaunchRead> read;
  {
    std::unique_lock lock(mutex_);
    // A timeout leaves the state pending, so a later call can still get the read.
    if (!ready_.wait_for(lock, timeout, [&] { return state_ != State::kPending; })) return std::nullopt;
    if (state_ == State::kTaken) return std::nullopt;
    state_ = State::kTaken;
    if (auto* success = std::get_if<LaunchRead>(&outcome_)) read = std::move(*success);
    outcome_ = std::monostate{};
  }
  if (!read) return std::nullopt;
  auto fresh = stat_file(path_);
  if (!fresh || !fresh.value().same_version(read->stat)) return std::nullopt;
  return read;
}

void ReadAhead::wait_until_ready_for_testing() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return state_ != State::kPending; });
}

}  // namespace nivra
