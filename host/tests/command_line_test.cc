#include "command_line.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

TEST(CommandLine, ShellSwitchesAndFiles) {
  using Args = std::vector<std::string>;
  struct Case {
    Args arguments;
    bool automation;
    std::optional<std::string> answers;
    Args rest;
  } cases[] = {
      {{"notes.md"}, false, std::nullopt, {"notes.md"}},
      {{"--automation", "--dialog-answers", "a.json", "notes.md"}, true, "a.json", {"notes.md"}},
      {{"--dialog-answers=a.json", "--automation"}, true, "a.json", {}},
      // Without automation the switch means nothing and the file after it still opens.
      {{"--dialog-answers", "notes.md"}, false, std::nullopt, {"--dialog-answers", "notes.md"}},
      {{"--dialog-answers=a.json", "b.md"}, false, std::nullopt, {"--dialog-answers=a.json", "b.md"}},
      {{"--automation", "--dialog-answers"}, true, std::nullopt, {"--dialog-answers"}},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.automation, c.automation);
    EXPECT_EQ(line.dialog_answers, c.answers);
    EXPECT_EQ(line.rest, c.rest);
  }
}

}  // namespace
}  // namespace nivra
