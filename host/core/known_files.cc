#include "known_files.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "atomic_save.h"
#include "file_access.h"
#include "paths.h"
#include "platform/platform.h"

namespace nivra {

namespace {

// The file's keys, or nothing at all when the file is missing, too large or not
// wholly a JSON array of strings.
std::vector<std::string> read_key_file(const std::string& file) {
  platform::FileFacts facts;
  if (platform::file_facts(file, facts) != 0 || facts.kind != platform::EntryKind::kRegular) return {};
  auto bytes = bounded_read(file, KnownFiles::kFileLimit);
  if (!bytes) return {};
  const auto json = nlohmann::json::parse(bytes.value(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_array()) return {};
  std::vector<std::string> keys;
  keys.reserve(json.size());
  for (const auto& element : json) {
    if (!element.is_string()) return {};
    keys.push_back(element.get<std::string>());
  }
  return keys;
}

}  // namespace

void KnownFiles::add_locked(const std::string& key) {
  if (!set_.insert(key).second) order_.erase(std::find(order_.begin(), order_.end(), key));
  order_.push_back(key);
  while (order_.size() > kCapacity) {
    set_.erase(order_.front());
    order_.pop_front();
  }
  ++generation_;
}

void KnownFiles::remember(const std::vector<std::string>& paths) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& path : paths) add_locked(path_key(path));
  }
  write_snapshot();
}

Status KnownFiles::check(const std::string& path) const {
  const std::string key = path_key(path);
  std::lock_guard lock(mutex_);
  if (set_.contains(key)) return ok_status();
  return make_error(ErrorKind::kNotAllowed, path_text(path) + " wasn't opened in Nivra");
}

void KnownFiles::load(const std::string& data_folder) {
  (void)create_private_folder(data_folder);
  const std::string file = join_path(data_folder, kFileName);
  const std::vector<std::string> stored = read_key_file(file);
  {
    std::lock_guard lock(mutex_);
    const std::deque<std::string> earlier = std::move(order_);
    order_.clear();
    set_.clear();
    for (const auto& key : stored) add_locked(key);
    for (const auto& key : earlier) add_locked(key);
    file_ = file;
  }
  write_snapshot();
}

std::vector<std::string> KnownFiles::keys() const {
  std::lock_guard lock(mutex_);
  return {order_.begin(), order_.end()};
}

void KnownFiles::write_snapshot() {
  std::string file;
  std::vector<std::string> snapshot;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    file = *file_;
    snapshot.assign(order_.begin(), order_.end());
    generation = generation_;
  }
  std::lock_guard write_lock(write_mutex_);
  // A later remember may already have written a newer snapshot; never put an older one back.
  if (generation <= written_generation_ && written_generation_ != 0) return;
  // The list names the user's files: it is theirs alone to read.
  if (atomic_save(file, nlohmann::json(snapshot).dump(), FileAccess::kPrivate)) written_generation_ = generation;
}

}  // namespace nivra
