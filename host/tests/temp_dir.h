// Real temporary folders and files for the host's tests.
#pragma once

#include <string>
#include <string_view>

namespace nivra::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Canonical, so paths built from it compare equal to what the host resolves.
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;
  // Writes `content` to `name` and answers the full path.
  std::string write(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

std::string read_whole(const std::string& path);

// Runs `body` in a child process as the unprivileged user "nobody" (root bypasses
// permission checks); answers the child's exit code, or -1 when it could not run.
int run_as_nobody(void (*body)(const std::string&), const std::string& argument);

}  // namespace nivra::testing
