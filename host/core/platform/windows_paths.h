// The Windows implementation's own path helpers, shared by its files and its tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nivra::platform {

// ---- Text alone (windows_path_text.cc)

enum class TextVerdict {
  kPlain,
  // The "\\.\" device namespace, a "\\?\" form other than a drive or UNC path, or a
  // component that Windows takes for a device whatever its folder: CON, NUL, COM1,
  // also with an extension ("nul.md").
  kDevice,
  // A component with a ":": an alternate data stream ("notes.md:secret") or a drive-
  // relative path, neither of which names the file it seems to.
  kStream,
};
TextVerdict judge_path_text(std::string_view path);

struct NetworkRoot {
  std::string server;  // lower-cased in the ASCII range
  std::string share;   // "" when the path names the server alone
  bool operator==(const NetworkRoot&) const = default;
};
// The server and share a path lies on, judged by its text alone; none for a local path.
std::optional<NetworkRoot> network_root(std::string_view path);

// ---- Conversions (windows.cc)

// None for text that is not UTF-8.
std::optional<std::wstring> to_wide(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view wide);
// A final path as the host shows it: "\\?\C:\…" as "C:\…", "\\?\UNC\server\…" as "\\server\…".
std::wstring shown_form(std::wstring path);
// The long-path form ("\\?\C:\…", "\\?\UNC\server\share\…") the system is handed, so no
// path is cut at 260 characters; devices and streams are refused. 0 or the error number.
int system_path(const std::string& path, std::wstring& out);

}  // namespace nivra::platform
