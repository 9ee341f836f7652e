/*
 * Runs parse_command_line over two tables of argument lists and compares the fields it fills. The
 * first table covers shell switches and file names, which end up in automation, dialog_answers and
 * rest. The second covers the export switches, which give either an export request or an error
 * text, with rest left empty in both outcomes. The loops hold the assertions, so a new spelling
 * needs just a new row.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

TEST(CommandLine, ShellSwitchesAndFiles) {
  using Args = std::vector<std::string>;
  // A switch the parser does not take stays in rest word for word. That includes a
  // --dialog-answers with nothing after it, even under --automation.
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

TEST(CommandLine, Exports) {
  using Args = std::vector<std::string>;
  // format decides what a row expects: nullopt means a refusal, so output and input are left empty
  // and are not compared.
  struct Case {
    Args arguments;
    std::optional<ExportFormat> format;
    std::string output;
    std::string input;
    std::optional<std::string> error;
  } cases[] = {
      {{"--export-html", "out.html", "in.md"}, ExportFormat::kHtml, "out.html", "in.md", std::nullopt},
      {{"--print-pdf", "/tmp/out.pdf", "notes/in.md"}, ExportFormat::kPdf, "/tmp/out.pdf", "notes/in.md", std::nullopt},
      {{"--export-html", "out.html"},
       std::nullopt,
       "",
       "",
       "--export-html needs an output file and a Markdown file: --export-html OUT IN"},
      {{"--print-pdf"}, std::nullopt, "", "", "--print-pdf needs an output file and a Markdown file: --print-pdf OUT IN"},
      {{"other.md", "--export-html", "out.html", "in.md"},
       std::nullopt,
       "",
       "",
       "unexpected argument beside --export-html: other.md"},
      {{"--export-html", "out.html", "in.md", "--automation"},
       std::nullopt,
       "",
       "",
       "unexpected argument beside --export-html: --automation"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.error, c.error) << c.arguments.front();
    EXPECT_TRUE(line.rest.empty());
    // Stops the test on a mismatch, because the lines below dereference export_request.
    ASSERT_EQ(line.export_request.has_value(), c.format.has_value()) << c.arguments.front();
    if (!c.format) continue;
    EXPECT_EQ(line.export_request->format, *c.format);
    EXPECT_EQ(line.export_request->output, c.output);
    EXPECT_EQ(line.export_request->input, c.input);
  }
}

}  // namespace
}  // namespace nivra
