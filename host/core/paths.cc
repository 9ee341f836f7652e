/*
 * Takes path text apart, joins it, builds the keys that identify files, and matches extensions
 * against fixed lists. Separators and roots are left to the platform layer, so the same splitting
 * code serves each system. `path_key` falls back on the splitting helpers when the system cannot
 * resolve a path, and one UTF-8 scanner serves both validation and the replacement of bad bytes.
 */
#include "paths.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace nivra {

namespace {

// Entries in these lists must be lower case: has_extension lowers only the path's letters.
constexpr std::array<std::string_view, 19> kDocuments = {"md",    "markdown", "mdown", "mkd", "mkdn", "mdx",    "txt",
                                                         "json",  "xml",      "xsd",   "xsl", "xslt", "config", "csproj",
                                                         "plist", "gpx",      "kml",   "rss", "atom"};
constexpr std::array<std::string_view, 1> kReadOnly = {"log"};

template <size_t A, size_t B>
constexpr std::array<std::string_view, A + B> joined(const std::array<std::string_view, A>& first,
                                                     const std::array<std::string_view, B>& second) {
  std::array<std::string_view, A + B> both{};
  std::copy(first.begin(), first.end(), both.begin());
  std::copy(second.begin(), second.end(), both.begin() + A);
  return both;
}
constexpr auto kOpened = joined(kDocuments, kReadOnly);
constexpr std::array<std::string_view, 7> kMarkdown = {"md", "markdown", "mdown", "mkd", "mkdn", "mdx", "txt"};
constexpr std::array<std::string_view, 2> kExports = {"html", "htm"};
constexpr std::array<std::string_view, 10> kImages = {"png", "jpg", "jpeg", "gif",  "webp",
                                                      "svg", "bmp", "ico",  "avif", "apng"};

// Length of the UTF-8 sequence starting at `i`, or 0 when it is not well formed.
size_t utf8_sequence_length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t length = 0;
  // The second byte's range narrows after four lead bytes: E0 and F0 raise the minimum to keep out
  // overlong forms, ED and F4 lower the maximum to keep out surrogates and values above U+10FFFF.
  // E0 80 80 thus fails, since 80 is below A0.
  unsigned min_second = 0x80, max_second = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) min_second = 0xA0;
    if (c == 0xED) max_second = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) min_second = 0x90;
    if (c == 0xF4) max_second = 0x8F;
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a sequence cut off at the end counts as
  // malformed.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < min_second || byte(i + 1) > max_second) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_trailing_separators(std::string_view path) {
  // The whole root, or at least one character, stays: "/a/b//" becomes "/a/b", while "/" is left
  // as it is.
  const size_t keep = std::max<size_t>(1, platform::root_length(path));
  while (path.size() > keep && platform::is_separator(path.back())) path.remove_suffix(1);
  return path;
}

size_t last_separator(std::string_view path) {
  // `i` is one past the index it tests, so the unsigned counter stops at 0 without wrapping.
  for (size_t i = path.size(); i > 0; --i) {
    if (platform::is_separator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

const ExtensionList kDocumentExtensions{kDocuments};
const ExtensionList kReadOnlyExtensions{kReadOnly};
const ExtensionList kOpenedExtensions{kOpened};
const ExtensionList kMarkdownExtensions{kMarkdown};
const ExtensionList kExportExtensions{kExports};
const ExtensionList kImageExtensions{kImages};

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8_sequence_length(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string path_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8_sequence_length(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so valid text right after a bad byte survives; a three-byte
      // sequence cut to two bytes gives two U+FFFD.
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

bool is_absolute_path(std::string_view path) { return platform::root_length(path) > 0; }

std::string file_name_of(std::string_view path) {
  path = trim_trailing_separators(path);
  const size_t slash = last_separator(path);
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "..") return {};
  return std::string(name);
}

std::string parent_of(std::string_view path) {
  path = trim_trailing_separators(path);
  const size_t slash = last_separator(path);
  if (slash == std::string_view::npos) return {};
  const size_t root = platform::root_length(path);
  // A last separator inside the root must be kept: "/a.md" has slash 0 and root 1 and gives "/",
  // while "/notes/a.md" has slash 6 and gives "/notes".
  if (slash < root) return std::string(path.substr(0, root));
  return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // The empty test comes first because back() needs a character; an empty folder therefore also
  // gets a separator.
  if (out.empty() || !platform::is_separator(out.back())) out += platform::preferred_separator();
  out += name;
  return out;
}

std::optional<std::string> canonical(const std::string& path, int* error) { return platform::final_path(path, error); }

std::string path_key(const std::string& path) {
  if (auto resolved = canonical(path)) return platform::key_form(path_text(*resolved));
  // A file not created yet gets the key it will have once it exists as a regular file: with
  // "/link" leading to "/data", "/link/new.md" is keyed from "/data/new.md" both before and after.
  // KnownFiles needs this, or a path remembered before its first save would fail the check later.
  const std::string parent = parent_of(path);
  const std::string name = file_name_of(path);
  if (!parent.empty() && !name.empty() && name != ".") {
    if (auto folder = canonical(parent)) return platform::key_form(path_text(join_path(*folder, name)));
  }
  return platform::key_form(path_text(path));
}

std::optional<std::string> extension_of(std::string_view path) {
  if (path.empty() || platform::is_separator(path.back())) return std::nullopt;
  const size_t slash = last_separator(path);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return std::nullopt;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // Only the last dot counts: "a.tar.gz" gives "gz", and "a." gives an empty extension, which
  // matches no entry in the lists above.
  const std::string_view extension = name.substr(dot + 1);
  if (!is_valid_utf8(extension)) return std::nullopt;
  return std::string(extension);
}

bool has_extension(std::string_view path, ExtensionList list) {
  const auto extension = extension_of(path);
  if (!extension) return false;
  for (std::string_view entry : list) {
    // Equal sizes keep the index below inside both strings.
    if (entry.size() != extension->size()) continue;
    bool same = true;
    for (size_t i = 0; i < entry.size() && same; ++i) {
      same = ascii_lower((*extension)[i]) == entry[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace nivra
