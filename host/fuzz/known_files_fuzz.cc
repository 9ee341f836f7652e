// "known-files.json" as found in the data folder at start-up.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "known_files.h"

// Loads the input as the stored list into a KnownFiles that already remembers one path. The merged
// list must stay within capacity, hold no key twice and end with that path, which must still pass
// the check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivra;
  const std::string folder = fuzz::scratch_folder() + "/data";
  fuzz::reset_folder(folder, {{KnownFiles::kFileName, std::string(reinterpret_cast<const char*>(data), size)}});
  const std::string remembered = fuzz::scratch_folder() + "/opened.md";

  KnownFiles known;
  known.remember({remembered});
  known.load(folder);
  const auto keys = known.keys();
  fuzz::expect(keys.size() <= KnownFiles::kCapacity, "more keys than the list holds");
  fuzz::expect(std::set<std::string>(keys.begin(), keys.end()).size() == keys.size(), "a key is listed twice");
  fuzz::expect(!keys.empty() && keys.back() == remembered, "a file opened before the load was dropped");
  fuzz::expect(known.check(remembered).ok(), "a file opened before the load is refused");

  // This instance never remembers the path itself, so it can match only if the merged list has
  // reached the disk.
  KnownFiles reloaded;
  reloaded.load(folder);
  fuzz::expect(reloaded.keys() == keys, "the list written back does not read back the same");
  return 0;
}
