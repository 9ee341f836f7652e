/*
 * Gives the fuzz targets one temporary folder per process, rebuilds a folder's contents for each
 * input, and turns a broken expectation into an abort. The scratch folder is made on the first
 * request and shared by later calls, so a target has to reset what it uses before relying on the
 * contents. The string helpers keep no state between calls.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace nivra::fuzz {

namespace {

struct Scratch {
  Scratch() {
    // Every save flushes its file to the disk; on a memory file system that costs nothing,
    // where on a disk it would take most of the fuzzer's time.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "nivra-fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create the scratch folder");
    // mkdtemp has replaced the X's in place, so `pattern` now names the folder that was created.
    path = std::filesystem::canonical(pattern).string();
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

const std::string& scratch_folder() {
  // Built on the first call and destroyed at normal exit. An abort runs no destructors, so after
  // `fail` the folder stays.
  static const Scratch scratch;
  return scratch.path;
}

void reset_folder(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  for (const auto& [name, content] : files) {
    const fs::path target = fs::path(folder) / name;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary | std::ios::trunc) << content;
  }
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void fail(std::string_view what) {
  // A string_view need not end in a NUL, so the precision limits what is printed.
  std::fprintf(stderr, "contract broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

__attribute__((no_sanitize("coverage"))) bool contains_unobserved(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  // Written as a sum because `haystack.size() - needle.size()` would wrap round when the needle is
  // the longer one.
  for (size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
    size_t matched = 0;
    while (matched < needle.size() && haystack[start + matched] == needle[matched]) ++matched;
    if (matched == needle.size()) return true;
  }
  return false;
}

std::string random_marker() {
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string marker;
  for (int i = 0; i < 32; ++i) marker += digits[device() % 16];
  return marker;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Neighbouring and trailing separators give empty parts, and an empty text gives one empty part:
  // "a,,b," split at the comma becomes "a", "", "b", "".
  for (;;) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace nivra::fuzz
