/*
 * Gives the tests a real folder that is removed with its TempDir object, helpers to write and read
 * whole files in it, and a way to run a function without root's rights. The folder is open to all
 * users so that such a function can reach it.
 */
#include "temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nivra::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nivra-host-test.XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs the string's writable buffer.
  const char* made = ::mkdtemp(pattern.data());
  path_ = std::filesystem::canonical(made).string();
  // mkdtemp creates the folder for its owner alone, which would keep the user of run_as_nobody
  // out.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempDir::~TempDir() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // A test may have taken permissions away. They are given back before the iterator steps into
    // the entry, as remove_all couldn't empty a closed folder.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::write(std::string_view name, std::string_view content) const {
  const std::string target = file(name);
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before
  // the path is returned.
  std::ofstream(target, std::ios::binary | std::ios::trunc) << content;
  return target;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int run_as_nobody(void (*body)(const std::string&), const std::string& argument) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    // Exit code 90 marks a failed switch. When not started as root, the body runs as the current
    // user.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    body(argument);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and is reported as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nivra::testing
