// What the fuzz targets share: a scratch folder on the real disk, removed when the
// process ends, and a failure that libFuzzer records with the input that caused it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nivra::fuzz {

// A fresh folder of this process's own, canonical.
const std::string& scratch_folder();

// Empties `folder` and writes each (name, content) pair into it; names may hold one level
// of subfolder.
void reset_folder(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);

std::string read_whole(const std::string& path);

// Aborts with `what`, so the input is kept as a crash.
[[noreturn]] void fail(std::string_view what);
inline void expect(bool holds, std::string_view what) {
  if (!holds) fail(what);
}

// Whether `needle` occurs in `haystack`, compared without libFuzzer's comparison hooks,
// so that a secret searched for never lands in the fuzzer's dictionary.
bool contains_unobserved(std::string_view haystack, std::string_view needle);

// 32 random hexadecimal digits, different in every process.
std::string random_marker();

// `text` split at every `separator`.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace nivra::fuzz
