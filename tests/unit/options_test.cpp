// SPDX-License-Identifier: MIT
#include "frame/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"

namespace {

using frame::ProgramOptions;

struct Parsed {
  ProgramOptions options;
  std::vector<std::string> arguments;
};

Parsed parse(std::vector<const char*> words) {
  words.insert(words.begin(), "zeltu1");
  static std::vector<std::vector<const char*>> kept;  // argv outlives the views
  kept.push_back(words);
  const ProgramOptions options =
      frame::parseOptions(platform::CommandLine(static_cast<int>(kept.back().size()), kept.back().data()));
  Parsed parsed{options, {}};
  for (int i = 1; i <= options.arguments.count(); ++i) parsed.arguments.push_back(textOf(options.arguments.argument(i)));
  return parsed;
}

TEST(Options, OnlyTheWordsBeforeTheNamesAreOptions) {
  using Action = ProgramOptions::Action;
  const struct {
    std::vector<const char*> words;
    Action action;
    bool unixText;
    std::vector<std::string> arguments;
  } cases[] = {
      {{"in", "out"}, Action::run, false, {"in", "out"}},
      {{"--unix", "in", "out"}, Action::run, true, {"in", "out"}},
      {{"-u", "in", "out", "-u"}, Action::run, true, {"in", "out", "-u"}},
      {{"in", "--unix"}, Action::run, false, {"in", "--unix"}},
      {{"--", "-in", "out"}, Action::run, false, {"-in", "out"}},
      {{"-u", "--", "--", "out"}, Action::run, true, {"--", "out"}},
      {{"-", "-"}, Action::run, false, {"-", "-"}},
      {{"in", "out", "60", "-Y"}, Action::run, false, {"in", "out", "60", "-Y"}},
      {{"", "out"}, Action::run, false, {"", "out"}},
      {{"--help"}, Action::help, false, {}},
      {{"-u", "--version", "in"}, Action::version, true, {"in"}},
      {{"--help", "--version"}, Action::help, false, {}},
      {{"-x", "in", "out"}, Action::refuse, false, {"in", "out"}},
      {{"--unix=yes", "in", "out"}, Action::refuse, false, {"in", "out"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* word : c.words) shown += std::string(word) + " ";
    SCOPED_TRACE(shown);
    const Parsed parsed = parse(c.words);
    EXPECT_EQ(parsed.options.action, c.action);
    EXPECT_EQ(parsed.options.unixText, c.unixText);
    EXPECT_EQ(parsed.arguments, c.arguments);
  }
  EXPECT_EQ(textOf(parse({"-u", "-x", "--bad"}).options.unknownOption), "-x") << "the first unknown option is named";
}

TEST(CommandLine, ArgumentIIsArgvElementI) {
  const char* argv[] = {"zeltu5", "", "out.txt", " \t", "my book.txt"};
  const platform::CommandLine line(5, argv);
  ASSERT_EQ(line.count(), 4);
  EXPECT_EQ(textOf(line.argument(1)), "");
  EXPECT_TRUE(platform::isBlank(line.argument(1)));
  EXPECT_EQ(textOf(line.argument(2)), "out.txt");
  EXPECT_TRUE(platform::isBlank(line.argument(3)));
  EXPECT_EQ(textOf(line.argument(4)), "my book.txt") << "blanks inside a name stay";
  EXPECT_EQ(textOf(line.argument(5)), "");
  EXPECT_EQ(textOf(line.from(3).argument(1)), " \t");
  EXPECT_EQ(line.from(9).count(), 0);
}

}  // namespace
