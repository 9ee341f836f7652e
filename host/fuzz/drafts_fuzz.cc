// The draft store's file ("recovery/unsaved-drafts.json") as found in the data folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "drafts.h"
#include "fuzz_support.h"
#include "paths.h"

// Stores the input as the draft file, then takes one DraftStore through read, write, read, clear
// and a last read, comparing what comes back after each change with what should be there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivra;
  const std::string folder = fuzz::scratch_folder() + "/data";
  const std::string stored(reinterpret_cast<const char*>(data), size);
  fuzz::reset_folder(folder, {{"recovery/unsaved-drafts.json", stored}});
  const DraftStore store(folder);

  auto read = store.read();
  fuzz::expect(read.ok(), "a stored draft file could not be read");
  // Text that is not valid UTF-8 must read as an empty draft, not as an error: a lone byte 0xFF
  // gives an empty string, while `{}` comes back unchanged.
  fuzz::expect(read.value() == (is_valid_utf8(stored) ? stored : std::string()),
               "the draft read is neither the stored text nor empty");

  fuzz::expect(store.write(read.value()).ok(), "the draft could not be written back");
  auto again = store.read();
  fuzz::expect(again.ok() && again.value() == read.value(), "the draft written back reads differently");
  fuzz::expect(store.clear().ok(), "the draft could not be cleared");
  auto cleared = store.read();
  fuzz::expect(cleared.ok() && cleared.value().empty(), "a cleared draft still reads");
  return 0;
}
