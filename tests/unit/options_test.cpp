// SPDX-License-Identifier: MIT
#include "frame/options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scratch.h"

namespace {

using frame::ProgramOptions;

// Runs the option parser over lists of words and compares the action, the flags and the words left
// over as arguments. parse() builds an argv with a program name in front, passes it on with the
// number of arguments the tool takes, and copies the remaining arguments into strings for
// comparison. After the table come two checks of which option is named as unknown, and a last test
// pins the numbering of CommandLine itself.
struct Parsed {
  ProgramOptions options;
  std::vector<std::string> arguments;
};

Parsed parse(std::vector<const char*> words, int argumentsTaken = 2) {
  static std::vector<std::vector<const char*>> kept;  // the words outlive the views
  kept.push_back(std::move(words));
  std::vector<const char*>& given = kept.back();
  const ProgramOptions options =
      frame::parseOptions(platform::CommandLine(given.data(), static_cast<int>(given.size())), argumentsTaken);
  Parsed parsed{options, {}};
  for (int i = 1; i <= options.arguments.count(); ++i) parsed.arguments.push_back(textOf(options.arguments.argument(i)));
  // The arguments are the front of the words given, in their order.
  EXPECT_EQ(options.arguments.words(), given.data());
  for (std::size_t i = 0; i < parsed.arguments.size(); ++i) EXPECT_EQ(given[i], parsed.arguments[i]);
  return parsed;
}

TEST(Options, AreTakenWhereverTheyStandBeforeTheDashes) {
  using Action = ProgramOptions::Action;
  const struct {
    std::vector<const char*> words;
    int argumentsTaken;
    Action action;
    bool unixText;
    bool quiet;
    std::vector<std::string> arguments;
  } cases[] = {
      {{"in", "out"}, 2, Action::run, false, false, {"in", "out"}},
      {{"--unix", "in", "out"}, 2, Action::run, true, false, {"in", "out"}},
      {{"in", "out", "--unix"}, 2, Action::run, true, false, {"in", "out"}},
      {{"in", "-u", "out"}, 2, Action::run, true, false, {"in", "out"}},
      {{"-q", "in", "out"}, 2, Action::run, false, true, {"in", "out"}},
      {{"in", "out", "60", "--quiet", "n"}, 4, Action::run, false, true, {"in", "out", "60", "n"}},
      {{"-u", "-q", "in", "out"}, 2, Action::run, true, true, {"in", "out"}},
      // After -- every word is an argument.
      {{"--", "-in", "out"}, 2, Action::run, false, false, {"-in", "out"}},
      {{"in", "--", "--unix"}, 2, Action::run, false, false, {"in", "--unix"}},
      {{"-u", "--", "--", "-q"}, 2, Action::run, true, false, {"--", "-q"}},
      {{"in", "out", "--", "-h"}, 3, Action::run, false, false, {"in", "out", "-h"}},
      // "-" is a stream; numbers and the fourth argument of zeltu5 are the tool's.
      {{"-", "-"}, 2, Action::run, false, false, {"-", "-"}},
      {{"in", "out", "-1", "-Y1"}, 4, Action::run, false, false, {"in", "out", "-1", "-Y1"}},
      {{"in", "out", "-$10"}, 3, Action::run, false, false, {"in", "out", "-$10"}},
      {{"in", "-u", "out", "-5", "-"}, 4, Action::run, true, false, {"in", "out", "-5", "-"}},
      {{"", "out"}, 2, Action::run, false, false, {"", "out"}},
      {{"a", "b", "c", "d"}, 2, Action::run, false, false, {"a", "b", "c", "d"}},
      {{"--help"}, 2, Action::help, false, false, {}},
      {{"-h"}, 2, Action::help, false, false, {}},
      {{"in", "out", "--help"}, 2, Action::help, false, false, {"in", "out"}},
      {{"-u", "--version", "in"}, 2, Action::version, true, false, {"in"}},
      {{"in", "-V"}, 2, Action::version, false, false, {"in"}},
      {{"--help", "--version"}, 2, Action::help, false, false, {}},
      {{"-V", "-h"}, 2, Action::version, false, false, {}},
      {{"in", "out", "-x", "--help"}, 4, Action::help, false, false, {"in", "out", "-x"}},
      // An unknown option where a name or no argument of the tool goes.
      {{"-x", "in", "out"}, 2, Action::refuse, false, false, {"-x", "in", "out"}},
      {{"in", "--unx"}, 2, Action::refuse, false, false, {"in", "--unx"}},
      {{"in", "out", "-1"}, 2, Action::refuse, false, false, {"in", "out", "-1"}},
      {{"in", "out", "60", "n", "-y"}, 4, Action::refuse, false, false, {"in", "out", "60", "n", "-y"}},
      {{"--unix=yes", "in", "out"}, 2, Action::refuse, false, false, {"--unix=yes", "in", "out"}},
      {{"-uq", "in", "out"}, 2, Action::refuse, false, false, {"-uq", "in", "out"}},
      {{"-x", "--help"}, 2, Action::refuse, false, false, {"-x"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* word : c.words) shown += std::string(word) + " ";
    SCOPED_TRACE(shown + "taking " + std::to_string(c.argumentsTaken));
    const Parsed parsed = parse(c.words, c.argumentsTaken);
    EXPECT_EQ(parsed.options.action, c.action);
    EXPECT_EQ(parsed.options.unixText, c.unixText);
    EXPECT_EQ(parsed.options.quiet, c.quiet);
    EXPECT_EQ(parsed.arguments, c.arguments);
  }
  EXPECT_EQ(textOf(parse({"-u", "-x", "--bad"}).options.refusedWord), "-x") << "the first unknown option is named";
  EXPECT_EQ(textOf(parse({"in", "out", "-5", "--bad"}, 3).options.refusedWord), "--bad");
}

TEST(CommandLine, ArgumentIIsWordI) {
  const char* words[] = {"", "out.txt", " \t", "my book.txt"};
  const platform::CommandLine line(words, 4);
  ASSERT_EQ(line.count(), 4);
  EXPECT_EQ(textOf(line.argument(1)), "");
  EXPECT_TRUE(platform::isBlank(line.argument(1)));
  EXPECT_EQ(textOf(line.argument(2)), "out.txt");
  EXPECT_TRUE(platform::isBlank(line.argument(3)));
  EXPECT_EQ(textOf(line.argument(4)), "my book.txt") << "blanks inside a name stay";
  EXPECT_EQ(textOf(line.argument(5)), "");
  EXPECT_EQ(textOf(line.argument(0)), "");
  EXPECT_STREQ(line.name(2), "out.txt");
  EXPECT_STREQ(line.name(5), "");
}

TEST(CommandLine, TheProgramsWordsFollowItsName) {
  char program[] = "zeltu5", in[] = "in.txt", out[] = "out.txt";
  char* argv[] = {program, in, out, nullptr};
  const platform::Result<platform::CommandLine> line = platform::CommandLine::ofProgram(3, argv);
  ASSERT_TRUE(line.ok());
  ASSERT_EQ(line.value().count(), 2);
  EXPECT_EQ(textOf(line.value().argument(1)), "in.txt");
  EXPECT_EQ(textOf(line.value().argument(2)), "out.txt");
  const platform::Result<platform::CommandLine> alone = platform::CommandLine::ofProgram(1, argv);
  ASSERT_TRUE(alone.ok());
  EXPECT_EQ(alone.value().count(), 0) << "the program's name is no argument";
}

}  // namespace
