/*
 * Checks the switches that ask for information and the program's version. The switch table
 * compares only the first line of each answer, and another test looks for the switches in the body
 * of the help. The version must be three numbers, and its numeric form has to print as the text
 * form.
 */
#include "program_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace nivra {
namespace {

struct Case {
  std::vector<std::string> arguments;
  // Absent when no argument asks for information.
  std::optional<std::string> first_line;
};

std::optional<std::string> first_line(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Without a line break, find gives npos and substr returns the whole text.
  return text->substr(0, text->find('\n'));
}

TEST(InformationRequest, AnswersTheFirstSwitchThatAsks) {
  const std::string version = "nivra " + std::string(program_version());
  const std::string usage = "Usage: nivra [OPTION]... [FILE]...";
  // The first switch that asks wins wherever it stands, and only an exact match asks: "--help=all"
  // and "-help" get no answer.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"notes.md", "-x", "--verbose"}, std::nullopt},
      {{"--version"}, version},
      {{"notes.md", "--help"}, usage},
      {{"-h"}, usage},
      {{"--version", "--help"}, version},
      {{"--help", "--version"}, usage},
      {{"--versions", "-help", "--help=all"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_line(information_request(c.arguments)), c.first_line) << testing::PrintToString(c.arguments);
  }
}

TEST(ProgramVersion, IsThreeNumbers) {
  const std::string version(program_version());
  int major = -1, minor = -1, patch = -1;
  char rest = 0;
  // The trailing %c catches anything after the third number: "1.2.3" fills three fields, "1.2.3x"
  // fills four and fails.
  EXPECT_EQ(std::sscanf(version.c_str(), "%d.%d.%d%c", &major, &minor, &patch, &rest), 3) << version;
  EXPECT_GE(std::min({major, minor, patch}), 0) << version;
}

TEST(ProgramVersion, TheNumbersAreTheTextsOwn) {
  const VersionNumbers numbers = program_version_numbers();
  EXPECT_EQ(std::to_string(numbers.major) + "." + std::to_string(numbers.minor) + "." + std::to_string(numbers.patch),
            program_version());
}

TEST(InformationRequest, HelpListsEverySwitchItAnswers) {
  const std::string help = *information_request({"--help"});
  for (const char* shown : {"-h, --help", "--version", "--export-html OUT IN", "--print-pdf OUT IN"})
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace nivra
