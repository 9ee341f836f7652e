/*
 * Gives each test a folder of its own under the system's temp folder and deletes it with its
 * content when the object goes away. Paths are UTF-8 strings outside and pass through native
 * before they reach the standard file calls. The helpers write and read bytes unchanged, in binary
 * mode.
 */
#include "temp_dir.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "paths.h"
#include "platform/windows_paths.h"

namespace nivra::testing {

namespace {

std::filesystem::path native(const std::string& path) {
  std::wstring wide;
  platform::system_path(path, wide);
  return std::filesystem::path(wide);
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  ::GetTempPathW(MAX_PATH + 1, base);
  static unsigned counter = 0;
  const std::string made = platform::to_utf8(base) + "nivra-host-test." + std::to_string(::GetCurrentProcessId()) + "." +
                           std::to_string(++counter);
  std::filesystem::create_directories(native(made));
  // Tests compare against paths built from this one, so it is stored in canonical form.
  path_ = canonical(made).value_or(made);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Windows refuses to delete read-only files, so attributes are reset first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(native(path_), ignored)) {
    ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(native(path_), ignored);
}

std::string TempDir::file(std::string_view name) const { return join_path(path_, name); }

std::string TempDir::write(std::string_view name, std::string_view content) const {
  const std::string target = file(name);
  std::ofstream(native(target), std::ios::binary | std::ios::trunc) << content;
  return target;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(native(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace nivra::testing
