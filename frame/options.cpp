// SPDX-License-Identifier: MIT
#include "frame/options.h"

#include <string_view>

namespace frame {
namespace {

using Action = ProgramOptions::Action;
using Refusal = ProgramOptions::Refusal;

std::string_view textOf(platform::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A lone "-" has one byte and so never counts as an option here.
bool looksLikeOption(std::string_view word) { return word.size() >= 2 && word[0] == '-'; }

// A whole number from 0 to 255, in decimal digits (leading zeros too).
bool isParameterNumber(std::string_view text) {
  if (text.empty()) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return false;
  }
  return true;
}

// An option that takes a value: -x VALUE, --name=VALUE or --name VALUE.
// Gives whether the word is the option; the value, when there is one, is
// set, and next moves past a value in the next word.
bool takesValue(std::string_view word, char shortName, std::string_view longName, const platform::CommandLine& words,
                int& next, const char*& value, bool& hasValue) {
  const bool shortForm = shortName != 0 && word.size() == 2 && word[0] == '-' && word[1] == shortName;
  const bool longForm = word.size() >= 2 + longName.size() && word.substr(0, 2) == "--" &&
                        word.substr(2, longName.size()) == longName;
  if (!shortForm && !longForm) return false;
  if (longForm && word.size() > 2 + longName.size()) {
    if (word[2 + longName.size()] != '=') return false;  // another option that begins alike
    value = words.name(next) + 3 + longName.size();
    hasValue = true;
    return true;
  }
  hasValue = next < words.count();
  if (hasValue) value = words.name(++next);
  return true;
}

// The parameter option the word names, or none.
const ParameterOption* parameterOptionOf(std::string_view word, std::span<const ParameterOption> parameterOptions) {
  for (const ParameterOption& option : parameterOptions) {
    const std::string_view longName(option.longName);
    if (option.shortName != 0 && word.size() == 2 && word[0] == '-' && word[1] == option.shortName) return &option;
    if (!word.starts_with("--") || word.substr(2, longName.size()) != longName) continue;
    const std::string_view rest = word.substr(2 + longName.size());
    if (rest.empty() || (option.takesNumber && rest[0] == '=')) return &option;
  }
  return nullptr;
}

// Whether the words ask for a batch: -i or -o before --.
bool asksForBatch(const platform::CommandLine& commandLine) {
  for (int i = 1; i <= commandLine.count(); ++i) {
    const std::string_view word = textOf(commandLine.argument(i));
    if (word == "--") return false;
    if (word == "-i" || word == "--in-place" || word == "-o" || word == "--output-dir" ||
        word.starts_with("--output-dir="))
      return true;
  }
  return false;
}

platform::ByteView bytesOf(const char* text) {
  return {reinterpret_cast<const platform::Byte*>(text), std::string_view(text).size()};
}

}  // namespace

ProgramOptions parseOptions(const platform::CommandLine& commandLine, int argumentsTaken,
                            std::span<const ParameterOption> parameterOptions) {
  ProgramOptions options;
  const bool batch = asksForBatch(commandLine);
  // The first word that decides the run's action keeps it.
  const auto decide = [&options](Action action, Refusal refusal = Refusal::none, platform::ByteView word = {}) {
    if (options.action != Action::run) return;
    options.action = action;
    options.refusal = refusal;
    options.refusedWord = word;
  };
  // The arguments move to the front of the words, in their order: the
  // word at i is read before place arguments can reach it.
  const char** const words = commandLine.words();
  int arguments = 0;
  bool optionsEnded = false;
  for (int i = 1; i <= commandLine.count(); ++i) {
    if (optionsEnded) {
      words[arguments++] = commandLine.name(i);
      continue;
    }
    const platform::ByteView given = commandLine.argument(i);
    const std::string_view word = textOf(given);
    const char* value = nullptr;
    bool hasValue = false;
    if (word == "--") {
      optionsEnded = true;
    } else if (word == "--unix" || word == "-u") {
      options.unixText = true;
    } else if (word == "--utf8" || word == "-8") {
      options.utf8Text = true;
    } else if (word == "--quiet" || word == "-q") {
      options.quiet = true;
    } else if (word == "--help" || word == "-h" || (platform::hostHelpWord != nullptr && word == platform::hostHelpWord)) {
      decide(Action::help);
    } else if (word == "--version" || word == "-V") {
      decide(Action::version);
    } else if (word == "--in-place" || word == "-i") {
      options.inPlace = true;
    } else if (word == "--keep-date" || word == "-k") {
      options.keepDate = true;
    } else if (takesValue(word, 'o', "output-dir", commandLine, i, value, hasValue)) {
      if (!hasValue || *value == '\0') decide(Action::refuse, Refusal::noFolder, given);
      else options.outputFolder = value;
    } else if (const ParameterOption* option = parameterOptionOf(word, parameterOptions)) {
      const std::size_t slot = static_cast<std::size_t>(option->argument - ProgramOptions::firstParameter);
      if (!option->takesNumber) {
        options.parameters[slot] = option->value;
      } else {
        takesValue(word, option->shortName, option->longName, commandLine, i, value, hasValue);
        if (hasValue && isParameterNumber(value)) options.parameters[slot] = value;
        else decide(Action::refuse, Refusal::badNumber, given);
      }
    } else {
      words[arguments++] = commandLine.name(i);
      // A word that looks like an option is the tool's own only where a
      // parameter of the tool stands: never in a batch, whose words are
      // FILEs.
      const int place = arguments;
      if (looksLikeOption(word) && (batch || place <= 2 || place > argumentsTaken))
        decide(Action::refuse, Refusal::unknownOption, given);
    }
  }
  options.arguments = platform::CommandLine(words, arguments);
  if (options.inPlace && options.outputFolder != nullptr) decide(Action::refuse, Refusal::inPlaceAndFolder);
  if (options.unixText && options.utf8Text) decide(Action::refuse, Refusal::unixAndUtf8);
  // A parameter given both as an option and as an argument.
  for (const ParameterOption& option : parameterOptions) {
    const std::size_t slot = static_cast<std::size_t>(option.argument - ProgramOptions::firstParameter);
    if (!batch && options.parameters[slot] != nullptr && arguments >= option.argument)
      decide(Action::refuse, Refusal::givenTwice, bytesOf(option.longName));
  }
  return options;
}

}  // namespace frame
