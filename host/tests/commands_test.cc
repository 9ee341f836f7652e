#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "commands.h"
#include "temp_dir.h"
#include "worker_pool.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;

std::string hex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class Commands : public ::testing::Test {
 protected:
  Commands() : host_(ProcessStart::now(), {}), dispatcher_(std::make_shared<WorkerPool>(2)) {
    register_file_commands(dispatcher_, host_);
    register_process_commands(dispatcher_, host_);
  }

  CommandAnswer call(CommandRequest request) {
    std::promise<CommandAnswer> answered;
    dispatcher_.dispatch(std::move(request), [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
    return answered.get_future().get();
  }

  CommandAnswer call_json(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return call(CommandRequest{name, std::move(arguments), std::nullopt, {}});
  }

  CommandAnswer write(const std::optional<std::string>& header, std::string body) {
    CommandRequest request{"write_file", std::nullopt, std::move(body), {}};
    if (header) request.headers["x-nivra-path"] = *header;
    return call(std::move(request));
  }

  static std::string error_of(const CommandAnswer& answer) {
    if (const auto* error = std::get_if<CommandError>(&answer)) return error->text();
    if (const auto* shell = std::get_if<ShellError>(&answer)) return "shell: " + shell->text;
    return "no error";
  }

  TempDir dir_;
  HostState host_;
  Dispatcher dispatcher_;
};

TEST_F(Commands, WriteFileChecksRunInOrder) {
  const std::string known_exe = dir_.write("tool.exe", "binary");
  const std::string unknown = dir_.write("notes.md", "x");
  host_.known_files.remember({known_exe});

  struct Case {
    std::optional<std::string> header;
    const char* error;
  } cases[] = {
      {std::nullopt, "BadRequest|missing path"},
      {"abc", "BadRequest|invalid path encoding"},
      {"", "BadRequest|path must be absolute"},
      {hex("relative/notes.md"), "BadRequest|path must be absolute"},
      {hex(unknown), nullptr},
      {hex(known_exe), nullptr},
  };
  EXPECT_EQ(error_of(write(cases[0].header, "x")), cases[0].error);
  EXPECT_EQ(error_of(write(cases[1].header, "x")), cases[1].error);
  EXPECT_EQ(error_of(write(cases[2].header, "x")), cases[2].error);
  EXPECT_EQ(error_of(write(cases[3].header, "x")), cases[3].error);
  EXPECT_EQ(error_of(write(cases[4].header, "x")), "NotAllowed|" + unknown + " wasn't opened in Nivra");
  EXPECT_EQ(error_of(write(cases[5].header, "x")), "NotAllowed|Nivra only saves documents, not " + known_exe);
  EXPECT_EQ(read_whole(known_exe), "binary");
  EXPECT_EQ(error_of(call_json("write_file", {{"path", unknown}})), "BadRequest|expected file contents");
}

TEST_F(Commands, WriteFileSavesKnownDocumentsAndExports) {
  const std::string page = dir_.file("Page.HTML");
  std::filesystem::create_symlink(dir_.write("real.md", "old"), dir_.file("link.md"));
  host_.known_files.remember({page, dir_.file("real.md")});

  auto saved = write(hex(page), "<p>exported</p>");
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(saved)) << error_of(saved);
  const auto& stat = std::get<nlohmann::ordered_json>(saved);
  EXPECT_EQ(stat.dump().substr(0, 8), "{\"path\":");
  EXPECT_EQ(stat["size"], 15);
  EXPECT_EQ(read_whole(page), "<p>exported</p>");

  // Known through the link's target.
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(write(hex(dir_.file("link.md")), "new")));
  EXPECT_EQ(read_whole(dir_.file("real.md")), "new");
}

TEST_F(Commands, ReadingNeedsAKnownRegularFile) {
  const std::string notes = dir_.write("notes.md", "hello");
  std::filesystem::create_directory(dir_.file("folder.md"));
  host_.known_files.remember({notes, dir_.file("folder.md")});

  auto bytes = call_json("read_file", {{"path", notes}});
  ASSERT_TRUE(std::holds_alternative<RawBytes>(bytes));
  EXPECT_EQ(std::get<RawBytes>(bytes).bytes, "hello");

  EXPECT_EQ(error_of(call_json("stat_file", {{"path", dir_.file("folder.md")}})),
            "NotAFile|" + dir_.file("folder.md") + " is not a file");
  EXPECT_EQ(error_of(call_json("read_file", {{"path", dir_.file("never.md")}})),
            "NotAllowed|" + dir_.file("never.md") + " wasn't opened in Nivra");
  EXPECT_EQ(error_of(call_json("stat_file", {{"path", 42}})),
            "shell: invalid args `path` for command `stat_file`: expected a string");
  EXPECT_EQ(error_of(call_json("no_such_command")), "shell: command no_such_command not found");
}

TEST_F(Commands, ReadLaunchFileFramesTheStatBeforeTheBytes) {
  const std::string notes = dir_.write("notes.md", "launch bytes");
  host_.known_files.remember({notes});
  host_.read_ahead = ReadAhead::start(notes);
  const std::string other = dir_.write("other.md", "other bytes");
  host_.known_files.remember({other});

  for (const auto& [path, body] : {std::pair{notes, std::string("launch bytes")}, std::pair{other, std::string("other bytes")},
                                   std::pair{notes, std::string("launch bytes")}}) {
    auto answer = call_json("read_launch_file", {{"path", path}});
    ASSERT_TRUE(std::holds_alternative<RawBytes>(answer)) << error_of(answer);
    const std::string& raw = std::get<RawBytes>(answer).bytes;
    const uint32_t length = static_cast<unsigned char>(raw[0]) | static_cast<unsigned char>(raw[1]) << 8 |
                            static_cast<unsigned char>(raw[2]) << 16 | static_cast<unsigned char>(raw[3]) << 24;
    const auto stat = nlohmann::json::parse(raw.substr(4, length));
    EXPECT_EQ(stat["path"], path);
    EXPECT_EQ(raw.substr(4 + length), body);
  }
}

TEST_F(Commands, ReadLaunchFileAnswersTheNewContentAfterAnotherProgramSaved) {
  const std::string notes = dir_.write("notes.md", "old");
  host_.known_files.remember({notes});
  host_.read_ahead = ReadAhead::start(notes);
  host_.read_ahead->wait_until_ready_for_testing();
  dir_.write("notes.md", "changed meanwhile");
  auto answer = call_json("read_launch_file", {{"path", notes}});
  ASSERT_TRUE(std::holds_alternative<RawBytes>(answer));
  EXPECT_TRUE(std::get<RawBytes>(answer).bytes.ends_with("changed meanwhile"));
}

TEST_F(Commands, ProcessTimings) {
  host_.steps.record("setup");
  auto steps = std::get<nlohmann::ordered_json>(call_json("startup_steps"));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0][0], "setup");
  EXPECT_TRUE(steps[0][1].is_number());
  EXPECT_TRUE(std::get<nlohmann::ordered_json>(call_json("process_start_ms")).is_number());
  EXPECT_GE(std::get<nlohmann::ordered_json>(call_json("process_uptime_ms")).get<double>(), 0.0);
  EXPECT_EQ(std::get<nlohmann::ordered_json>(call_json("launch_files")), nlohmann::ordered_json::array());
}

TEST_F(Commands, AHandlerThatThrowsAnswersOther) {
  dispatcher_.add("explode", [](const CommandRequest&) -> CommandAnswer { throw std::runtime_error("boom"); });
  EXPECT_EQ(error_of(call_json("explode")), "Other|boom");
}

TEST(ProcessStartRecord, BeforeTheEpochIsNull) {
  ProcessStart start = ProcessStart::now();
  start.wall = std::chrono::system_clock::time_point(std::chrono::seconds(-10));
  EXPECT_FALSE(start.wall_ms().has_value());
}

}  // namespace
}  // namespace nivra
