// The mount table's text ("/proc/self/mountinfo"), with a path to look up on its first
// line (made absolute, as every caller's is).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mounts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  std::string path(input.substr(0, line_end));
  if (!path.starts_with('/')) path.insert(0, "/");
  const std::string_view table = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  const nivra::MountTable mounts(table);
  const auto mount = mounts.mount_of(path);
  if (mount) {
    nivra::fuzz::expect(path.starts_with(mount->mount_point), "the mount point is not a prefix of the path");
    (void)mount->is_network();
  }
  return 0;
}
