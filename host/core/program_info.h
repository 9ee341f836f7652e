// What the program says about itself on the command line: its version and its switches.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

// The project's version, "major.minor.patch", as package.json gives it to the build.
std::string_view program_version();

// The same version as numbers, for the interfaces that take them apart.
struct VersionNumbers {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};
VersionNumbers program_version_numbers();

// The text `nivra --help` or `nivra --version` prints before exiting, for the first of
// those switches among `arguments` (the program's name not included); empty when none asks,
// and the program starts as usual.
std::optional<std::string> information_request(const std::vector<std::string>& arguments);

}  // namespace nivra
