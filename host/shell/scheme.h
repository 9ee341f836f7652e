// The application's own scheme, nivra://app/: the UI's files from the embedded table,
// and host commands at /__ipc/{command} (POST only, from the application's own pages).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "dispatcher.h"

namespace nivra {

inline constexpr const char* kAppScheme = "nivra";
inline constexpr const char* kAppOrigin = "nivra://app";
inline constexpr const char* kStartPage = "nivra://app/index.html";
// The sealed page the start page draws diagrams in, inside a frame of its own.
inline constexpr const char* kDiagramFramePage = "nivra://app/diagram-frame.html";

// Whether a URI belongs to the application's own pages.
bool is_app_uri(const char* uri);

class AppScheme {
 public:
  // `dispatcher` is borrowed and outlives the scheme. `is_app_view` tells whether a
  // request comes from the application's own web view.
  // `automation` adds /__automation/zeros?size=N (N zero bytes), which the benchmarks
  // fetch to compare the command channel with a plain load from the page's own scheme.
  AppScheme(const Dispatcher& dispatcher, std::function<bool(WebKitWebView*)> is_app_view, bool automation)
      : dispatcher_(dispatcher), is_app_view_(std::move(is_app_view)), automation_(automation) {}

  void register_with(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve_file(WebKitURISchemeRequest* request, const std::string& path) const;
  void serve_command(WebKitURISchemeRequest* request, const std::string& name) const;

  const Dispatcher& dispatcher_;
  std::function<bool(WebKitWebView*)> is_app_view_;
  bool automation_;
};

}  // namespace nivra
