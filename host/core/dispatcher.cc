/*
 * Reads typed arguments out of a request and runs the handler registered under the request's name.
 * The Arguments readers look values up through find and leave the first problem in error_, so a
 * handler can read several arguments and check failed() once. Each add method stores an Entry
 * whose pool and line_of tell dispatch where to run it: on the calling thread, on a pool, or on a
 * pool behind earlier requests of its line. The table has no lock, so registration must not
 * overlap a dispatch on another thread.
 */
#include "dispatcher.h"

#include <exception>

#include "worker_pool.h"

namespace nivra {

const std::string* CommandRequest::header(const std::string& lower_name) const {
  const auto found = headers.find(lower_name);
  return found == headers.end() ? nullptr : &found->second;
}

// The pointer leads into the request's own JSON and is valid only while that request lives. A
// request without an argument object looks the same as one missing the key.
const nlohmann::json* Arguments::find(std::string_view key) {
  if (!request_.arguments || !request_.arguments->is_object()) return nullptr;
  const auto found = request_.arguments->find(key);
  return found == request_.arguments->end() ? nullptr : &*found;
}

void Arguments::fail(std::string_view key, std::string_view expected) {
  // The first problem wins; later ones are dropped, so the answer names the argument that failed
  // first.
  if (error_) return;
  error_ = ShellError{"invalid args `" + std::string(key) + "` for command `" + request_.name + "`: expected " +
                      std::string(expected)};
}

std::optional<std::string> Arguments::string(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || !value->is_string()) {
    fail(key, "a string");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::string> Arguments::optional_string(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    fail(key, "a string or null");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::string> Arguments::refuse_nul(std::optional<std::string> path) {
  // An empty optional passes through as it is, keeping either the error or the silent absence its
  // reader left.
  if (!path || path->find('\0') == std::string::npos) return path;
  if (!error_) error_ = make_error(ErrorKind::kBadRequest, "invalid path");
  return std::nullopt;
}

std::optional<std::string> Arguments::path(std::string_view key) { return refuse_nul(string(key)); }

std::optional<std::string> Arguments::optional_path(std::string_view key) { return refuse_nul(optional_string(key)); }

std::optional<bool> Arguments::boolean(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || !value->is_boolean()) {
    fail(key, "a boolean");
    return std::nullopt;
  }
  return value->get<bool>();
}

std::optional<uint64_t> Arguments::count(std::string_view key) {
  // 2^53 is 9007199254740992; above it neighbouring whole numbers share one double.
  constexpr uint64_t kLargestExact = uint64_t{1} << 53;
  const auto* value = find(key);
  // The sign is tested before the unsigned read, since -1 would convert to a huge number. Unsigned
  // values skip the signed read, which could turn very large ones negative.
  if (value != nullptr && value->is_number_integer() && (value->is_number_unsigned() || value->get<int64_t>() >= 0) &&
      value->get<uint64_t>() <= kLargestExact) {
    return value->get<uint64_t>();
  }
  if (value != nullptr && value->is_number_float()) {
    const double number = value->get<double>();
    // The range is checked before the cast, because converting an out-of-range double is
    // undefined. 3.0 is accepted as 3, while 3.5 truncates to 3 and fails the comparison.
    if (number >= 0 && number <= static_cast<double>(kLargestExact) &&
        number == static_cast<double>(static_cast<uint64_t>(number))) {
      return static_cast<uint64_t>(number);
    }
  }
  fail(key, "a whole number from 0");
  return std::nullopt;
}

const nlohmann::json* Arguments::array(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || !value->is_array()) {
    fail(key, "an array");
    return nullptr;
  }
  return value;
}

// One bad entry drops the whole list, so an empty result needs failed() to tell an error from an
// absent list.
std::vector<std::string> Arguments::optional_paths(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return {};
  constexpr std::string_view kExpected = "an array of strings or null";
  if (!value->is_array()) {
    fail(key, kExpected);
    return {};
  }
  std::vector<std::string> paths;
  for (const auto& entry : *value) {
    if (!entry.is_string()) {
      fail(key, kExpected);
      return {};
    }
    auto path = refuse_nul(entry.get<std::string>());
    if (!path) return {};
    paths.push_back(*std::move(path));
  }
  return paths;
}

void Dispatcher::add(std::string name, Handler handler) {
  // Adding a name again replaces its earlier entry.
  handlers_[std::move(name)] = Entry{std::move(handler), nullptr, nullptr};
}

void Dispatcher::add_blocking(std::string name, Handler handler) {
  handlers_[std::move(name)] = Entry{std::move(handler), nullptr, workers_.get()};
}

void Dispatcher::add_in_line(std::string name, LineOf line_of, Handler handler) {
  handlers_[std::move(name)] = Entry{std::move(handler), nullptr, workers_.get(), std::move(line_of)};
}

void Dispatcher::add_dialog(std::string name, Handler handler) {
  handlers_[std::move(name)] = Entry{std::move(handler), nullptr, dialogs_.get()};
}

void Dispatcher::add_async(std::string name, AsyncHandler handler) {
  handlers_[std::move(name)] = Entry{nullptr, std::move(handler), nullptr};
}

namespace {

CommandAnswer run_guarded(const Dispatcher::Handler& handler, const CommandRequest& request) {
  try {
    return handler(request);
  } catch (const std::exception& failure) {
    return make_error(ErrorKind::kOther, failure.what());
  } catch (...) {
    // Covers thrown values not derived from std::exception, so that the request still gets an
    // answer.
    return make_error(ErrorKind::kOther, "unknown failure");
  }
}

}  // namespace

void Dispatcher::dispatch(CommandRequest request, Reply reply) const {
  const auto found = handlers_.find(request.name);
  if (found == handlers_.end()) {
    reply(ShellError{"command " + request.name + " not found"});
    return;
  }
  const Entry& entry = found->second;
  if (entry.async) {
    try {
      // The handler gets its own copy of reply and may call it after dispatch returns. The request
      // ends with this call, so a handler that answers later must copy what it needs from it.
      entry.async(request, reply);
    } catch (const std::exception& failure) {
      reply(make_error(ErrorKind::kOther, failure.what()));
    }
    return;
  }
  if (entry.pool == nullptr) {
    reply(run_guarded(entry.handler, request));
    return;
  }
  // The line is worked out here, on the calling thread, because the request is moved into the task
  // next.
  const std::string line = entry.line_of ? entry.line_of(request) : std::string();
  // The task owns its handler and request, as it may run after this call has ended. Reply is
  // copied, not moved, so it can still answer below when the task is not queued.
  auto task = [handler = entry.handler, request = std::move(request), reply]() mutable {
    reply(run_guarded(handler, request));
  };
  const bool queued = entry.line_of ? entry.pool->post_in_line(line, std::move(task)) : entry.pool->post(std::move(task));
  if (!queued) reply(make_error(ErrorKind::kOther, "the background task could not be started"));
}

}  // namespace nivra
