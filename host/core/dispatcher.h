// Named commands: one table from command name to handler. Handlers answer a JSON value,
// raw bytes or a command error; argument problems are answered with the shell's own
// text. Nothing a handler throws crosses the dispatcher: it becomes an Other error.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_error.h"

namespace nivra {

class WorkerPool;

struct CommandRequest {
  std::string name;
  // Exactly one of these is set: JSON arguments (an object) or a raw byte body.
  std::optional<nlohmann::json> arguments;
  std::optional<std::string> body;
  std::map<std::string, std::string> headers;  // names lower-cased

  const std::string* header(const std::string& lower_name) const;
};

struct RawBytes {
  std::string bytes;
};

// The shell's own rejection (unknown command, malformed arguments): not a command error.
struct ShellError {
  std::string text;
};

// JSON answers keep their keys in the order they were built.
using CommandAnswer = std::variant<nlohmann::ordered_json, RawBytes, CommandError, ShellError>;

// Reads named arguments; a missing one or one of the wrong JSON type becomes a ShellError.
class Arguments {
 public:
  explicit Arguments(const CommandRequest& request) : request_(request) {}
  std::optional<std::string> string(std::string_view key);
  // A string that names a file. One holding a NUL byte is "BadRequest|invalid path": the
  // system would read only the text before it, which is not the path that was checked.
  std::optional<std::string> path(std::string_view key);
  // `path`, absent or null allowed.
  std::optional<std::string> optional_path(std::string_view key);
  // Absent or null gives an empty optional without an error.
  std::optional<std::string> optional_string(std::string_view key);
  std::optional<bool> boolean(std::string_view key);
  // A whole number from 0 up to 2^53, the range a page's number holds exactly.
  std::optional<uint64_t> count(std::string_view key);
  const nlohmann::json* array(std::string_view key);
  // An array of `path` strings; absent or null gives an empty list without an error.
  std::vector<std::string> optional_paths(std::string_view key);
  bool failed() const { return error_.has_value(); }
  CommandAnswer error() const { return *error_; }

 private:
  const nlohmann::json* find(std::string_view key);
  void fail(std::string_view key, std::string_view expected);
  std::optional<std::string> refuse_nul(std::optional<std::string> path);

  const CommandRequest& request_;
  std::optional<CommandAnswer> error_;
};

class Dispatcher {
 public:
  using Reply = std::function<void(CommandAnswer)>;
  using Handler = std::function<CommandAnswer(const CommandRequest&)>;

  // `workers` serve the commands that touch the disk, so that a long read or a save to a
  // slow disk never holds up the thread that receives requests (the shell's main thread);
  // `dialogs` serve the dialog commands, whose calls wait for the user, so that open
  // dialogs never hold a worker a read needs.
  Dispatcher(std::shared_ptr<WorkerPool> workers, std::shared_ptr<WorkerPool> dialogs)
      : workers_(std::move(workers)), dialogs_(std::move(dialogs)) {}

  // Runs to completion on the calling thread.
  void add(std::string name, Handler handler);
  // Runs on the worker pool; the reply comes from a worker thread.
  void add_blocking(std::string name, Handler handler);
  // Which line a request waits in: requests of one line run one at a time, in the order
  // they were dispatched, so their replies come in that order too.
  using LineOf = std::function<std::string(const CommandRequest&)>;
  // Runs on the worker pool after the earlier requests of its line; the reply comes from
  // a worker thread.
  void add_in_line(std::string name, LineOf line_of, Handler handler);
  // Runs on the dialog pool; the reply comes from its thread.
  void add_dialog(std::string name, Handler handler);
  // Starts on the calling thread and answers later through the reply it is given.
  using AsyncHandler = std::function<void(const CommandRequest&, Reply)>;
  void add_async(std::string name, AsyncHandler handler);

  bool knows(const std::string& name) const { return handlers_.contains(name); }

  // Answers through `reply`, exactly once.
  void dispatch(CommandRequest request, Reply reply) const;

 private:
  struct Entry {
    Handler handler;
    AsyncHandler async;
    WorkerPool* pool = nullptr;  // borrowed from the members below; none: the calling thread
    LineOf line_of;              // set: the request waits for the earlier ones of its line
  };
  std::map<std::string, Entry, std::less<>> handlers_;
  std::shared_ptr<WorkerPool> workers_;
  std::shared_ptr<WorkerPool> dialogs_;
};

}  // namespace nivra
