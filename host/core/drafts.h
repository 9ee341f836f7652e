// The draft store: one opaque file, "recovery/unsaved-drafts.json" in the application's
// data folder, holding the last payload the UI wrote. The host never looks inside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command_error.h"

namespace nivra {

constexpr uint64_t kDraftLimit = 209715200;  // 200 MB

// `data_folder` is the application's data folder, absent when the system has none.
class DraftStore {
 public:
  explicit DraftStore(std::optional<std::string> data_folder) : data_folder_(std::move(data_folder)) {}

  Status write(const std::string& payload) const;
  // "" when there is no file, or it is too large or not UTF-8.
  Result<std::string> read() const;
  Status clear() const;

 private:
  Result<std::string> location() const;
  std::optional<std::string> data_folder_;
};

}  // namespace nivra
