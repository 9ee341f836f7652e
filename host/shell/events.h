// Host-to-page events. An event is sent only once the page's bridge has said it is
// ready; until then, and while the page reloads, events wait here in order.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace nivra {

class EventSink {
 public:
  // `view` is borrowed; it outlives the sink's use.
  void attach(WebKitWebView* view) { view_ = view; }
  void emit(const std::string& event, const nlohmann::json& payload);
  // The bridge of a freshly loaded page answered.
  void page_ready();
  // A new page load began: its bridge is not there yet.
  void page_gone() {
    ready_ = false;
    if (on_page_gone_) on_page_gone_();
  }
  // What the departed page held in the host (its file watches) is let go here.
  void set_page_gone_hook(std::function<void()> hook) { on_page_gone_ = std::move(hook); }

 private:
  void send(const std::string& event, const nlohmann::json& payload);

  WebKitWebView* view_ = nullptr;
  bool ready_ = false;
  std::function<void()> on_page_gone_;
  std::vector<std::pair<std::string, nlohmann::json>> waiting_;
};

}  // namespace nivra
