/*
 * Sorts Windows paths by their characters alone, without asking the system, so a path can be
 * turned down before anything opens it. Both judge_path_text and network_root first turn every "/"
 * into a backslash, so their prefix tests need one spelling only. judge_path_text then skips the
 * root that root_length measures and examines the rest component by component. Letter case is
 * folded in the ASCII range only; other bytes must match exactly.
 */
#include <algorithm>
#include <array>
#include <string>

#include "platform/platform.h"
#include "platform/windows_paths.h"

namespace nivra::platform {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal takes it on trust that b is as long
  // as a.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string backslashed(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

bool is_drive_root(std::string_view text, size_t at) {
  return text.size() >= at + 3 && ascii_letter(text[at]) && text[at + 1] == ':' && is_separator(text[at + 2]);
}

// After "\\?\" only a drive ("C:\") or "UNC\" may follow.
bool plain_long_form(std::string_view text) {
  // The caller has already matched the four characters of the prefix, so the drive or "UNC" is
  // looked for at index 4.
  return is_drive_root(text, 4) ||
         (text.size() >= 8 && same_ignoring_case(text.substr(4, 3), "UNC") && is_separator(text[7]));
}

bool reserved_device_name(std::string_view component) {
  // Only the text before the first dot counts, less its trailing spaces: "nul.tar.gz" is cut to
  // "nul" and "CON .txt" to "CON", and both are reserved.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(kNames.begin(), kNames.end(), [&](std::string_view name) { return same_ignoring_case(base, name); })) {
    return true;
  }
  if (base.size() < 4) return false;
  const std::string_view stem = base.substr(0, 3);
  if (!same_ignoring_case(stem, "COM") && !same_ignoring_case(stem, "LPT")) return false;
  // "com1.log" leaves "1" here and is reserved; "COM10" leaves "10" and is an ordinary name. The
  // superscripts are compared as whole strings because each takes two bytes in UTF-8.
  const std::string_view number = base.substr(3);
  // A digit, or the superscript one, two or three that Windows also takes for one.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" || number == "\xC2\xB2" ||
         number == "\xC2\xB3";
}

}  // namespace

// Counts the characters of an absolute path's root, with the separator that ends it if there is
// one; 0 means the path has no root. "C:\a" gives 3, "\\?\C:\a" gives 7 and "\\srv\docs\a" gives
// 11, while "C:a" and "\a" give 0. A root that runs to the end of the text, as in "\\srv\docs",
// gives the whole length.
size_t root_length(std::string_view path) {
  if (is_drive_root(path, 0)) return 3;
  if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return 0;
  size_t start = 2;
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_separator(path[3])) {
    if (is_drive_root(path, 4)) return 7;
    if (path.size() < 8 || !same_ignoring_case(path.substr(4, 3), "UNC") || !is_separator(path[7])) {
      const auto end = std::find_if(path.begin() + 4, path.end(), is_separator);
      return end == path.end() ? path.size() : static_cast<size_t>(end - path.begin()) + 1;
    }
    start = 8;
  }
  // Server and share; separators alone name no server.
  const auto server_end = std::find_if(path.begin() + static_cast<ptrdiff_t>(start), path.end(), is_separator);
  if (server_end == path.begin() + static_cast<ptrdiff_t>(start)) return 0;
  if (server_end == path.end()) return path.size();
  const auto share_end = std::find_if(server_end + 1, path.end(), is_separator);
  if (share_end == path.end()) return path.size();
  return static_cast<size_t>(share_end - path.begin()) + 1;
}

TextVerdict judge_path_text(std::string_view path) {
  const std::string text = backslashed(path);
  if (text.starts_with(R"(\\.\)")) return TextVerdict::kDevice;
  if (text.starts_with(R"(\\?\)") && !plain_long_form(text)) return TextVerdict::kDevice;
  // Starting behind the root keeps the colon of "C:\" from being taken for a stream. "C:notes.md"
  // has no root, so its colon is seen and the verdict is kStream.
  size_t start = root_length(text);
  while (start < text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view component = std::string_view(text).substr(start, end - start);
    if (component.find(':') != std::string_view::npos) return TextVerdict::kStream;
    if (reserved_device_name(component)) return TextVerdict::kDevice;
    start = end + 1;
  }
  return TextVerdict::kPlain;
}

std::optional<NetworkRoot> network_root(std::string_view path) {
  const std::string text = backslashed(path);
  std::string_view rest;
  if (text.starts_with(R"(\\?\UNC\)")) {
    rest = std::string_view(text).substr(8);
  } else if (text.size() < 4) {
    if (!text.starts_with(R"(\\)")) return std::nullopt;
    rest = std::string_view(text).substr(2);
  } else if (text.starts_with(R"(\\?\)") || text.starts_with(R"(\\.\)") || !text.starts_with(R"(\\)")) {
    return std::nullopt;
  } else {
    rest = std::string_view(text).substr(2);
  }
  NetworkRoot root;
  std::string* segment = &root.server;
  // Empty segments are passed over, so a doubled separator does not shift the names:
  // "\\Srv\\Docs\a.md" gives the server "srv" and the share "docs". The loop ends once the share
  // is filled, leaving the rest of the path unread.
  for (size_t start = 0; start < rest.size() && segment != nullptr;) {
    size_t end = rest.find('\\', start);
    if (end == std::string_view::npos) end = rest.size();
    if (end > start) {
      for (char c : rest.substr(start, end - start)) segment->push_back(ascii_lower(c));
      segment = segment == &root.server ? &root.share : nullptr;
    }
    start = end + 1;
  }
  return root;
}

}  // namespace nivra::platform
