/*
 * Passes host events to the page as calls to a JavaScript function, holding them in a queue until
 * the page is ready.
 */
#include "events.h"

namespace nivra {

void EventSink::emit(const std::string& event, const nlohmann::json& payload) {
  if (!ready_ || view_ == nullptr) {
    waiting_.emplace_back(event, payload);
    return;
  }
  send(event, payload);
}

void EventSink::page_ready() {
  ready_ = true;
  // The queue is emptied before sending, so an event goes out once and the next page load starts
  // with none left over.
  auto waiting = std::exchange(waiting_, {});
  for (const auto& [event, payload] : waiting) send(event, payload);
}

void EventSink::send(const std::string& event, const nlohmann::json& payload) {
  // Both values are JSON, which is valid JavaScript; nothing from them is interpreted.
  const std::string script = "window.__NIVRA_SHELL_EMIT__(" + nlohmann::json(event).dump() + ", " + payload.dump() + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace nivra
