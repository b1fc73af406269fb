// SPDX-License-Identifier: MIT
// The arguments of a Windows program: its wide command line, split by the
// rules every program there follows (CommandLineToArgvW). The C library's
// argv would be in the ANSI code page and lose what it lacks. Each
// argument is kept twice: in code page 866, which the tools compare and
// show, and as given, which opens the file it names. Both stay for the
// whole run, in memory of the host layer's own.
//
// cmd leaves * and ? to the program: a word that holds them is replaced by
// the names of the files it matches, sorted, each with the folder part of
// the word in front. Options are left alone (a word that begins with "-",
// the folder after -o, and "/?"), but not the words after "--". A word
// that matches no file stays as it is.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/command_line.h"
#include "platform/cp866.h"
#include "platform/windows/handles.h"

namespace platform {
namespace {

struct Split {
  const wchar_t** given = nullptr;  // the words, after the program's name, as given or as a pattern matched them
  const char** shown = nullptr;     // in code page 866, in the same order; a name is known by its address here
  const char** words = nullptr;     // the words after the name, handed out to be reordered
  int count = 0;                    // of given and shown
};

Split split;

char inCodePage866(wchar_t unit) {
  const int byte = cp866::fromCodePoint(static_cast<char32_t>(unit));
  return byte > 0 ? static_cast<char>(byte) : '?';
}

// The words while the command line is split: each a word as given, or a
// name a pattern matched, kept in a text of its own that grows.
class WordList {
 public:
  WordList() = default;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList() {
    std::free(entries_);
    std::free(text_);
  }

  int count() const { return count_; }
  const wchar_t* word(int index) const {
    const Entry& entry = entries_[index];
    return entry.given != nullptr ? entry.given : text_ + entry.offset;
  }

  bool addGiven(const wchar_t* word) { return add({word, 0}); }
  // The folder part of a pattern, then a name it matched.
  bool addMatch(const wchar_t* folder, std::size_t folderLength, const wchar_t* name) {
    const std::size_t nameLength = std::wcslen(name);
    if (!reserveText(folderLength + nameLength + 1)) return false;
    const std::size_t offset = textUsed_;
    std::wmemcpy(text_ + offset, folder, folderLength);
    std::wmemcpy(text_ + offset + folderLength, name, nameLength + 1);
    textUsed_ += folderLength + nameLength + 1;
    return add({nullptr, offset});
  }

  // The words from first on, sorted by name: letter case aside, as the
  // file system sees names, then as they are spelt.
  void sortFrom(int first) {
    std::sort(entries_ + first, entries_ + count_, [this](const Entry& a, const Entry& b) {
      const wchar_t* left = a.given != nullptr ? a.given : text_ + a.offset;
      const wchar_t* right = b.given != nullptr ? b.given : text_ + b.offset;
      const int order = CompareStringOrdinal(left, -1, right, -1, TRUE);
      if (order != CSTR_EQUAL) return order == CSTR_LESS_THAN;
      return std::wcscmp(left, right) < 0;
    });
  }

 private:
  struct Entry {
    const wchar_t* given;  // null for a match
    std::size_t offset;    // of a match in the text
  };

  bool add(Entry entry) {
    if (count_ == capacity_) {
      const int capacity = capacity_ == 0 ? 16 : 2 * capacity_;
      auto* entries = static_cast<Entry*>(std::realloc(entries_, static_cast<std::size_t>(capacity) * sizeof(Entry)));
      if (entries == nullptr) return false;
      entries_ = entries;
      capacity_ = capacity;
    }
    entries_[count_++] = entry;
    return true;
  }

  bool reserveText(std::size_t units) {
    if (textUsed_ + units <= textCapacity_) return true;
    std::size_t capacity = textCapacity_ == 0 ? 1024 : 2 * textCapacity_;
    while (capacity < textUsed_ + units) capacity *= 2;
    auto* text = static_cast<wchar_t*>(std::realloc(text_, capacity * sizeof(wchar_t)));
    if (text == nullptr) return false;
    text_ = text;
    textCapacity_ = capacity;
    return true;
  }

  Entry* entries_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  wchar_t* text_ = nullptr;
  std::size_t textUsed_ = 0;
  std::size_t textCapacity_ = 0;
};

bool holdsWildcard(const wchar_t* word) { return std::wcspbrk(word, L"*?") != nullptr; }

// The folder part of a name: up to its last separator, or its drive ("C:").
std::size_t folderPartLength(const wchar_t* word) {
  std::size_t length = word[0] != L'\0' && word[1] == L':' ? 2 : 0;
  for (std::size_t i = 0; word[i] != L'\0'; ++i)
    if (word[i] == L'\\' || word[i] == L'/') length = i + 1;
  return length;
}

// Adds the files the pattern matches, sorted, or the pattern itself when
// it matches none. Folders, hidden and system files are left out, as cmd
// leaves them out of its own patterns.
bool addMatches(const wchar_t* pattern, WordList& words) {
  const int first = words.count();
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    const std::size_t folderLength = folderPartLength(pattern);
    constexpr DWORD leftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    bool added = true;
    do {
      if ((found.dwFileAttributes & leftOut) != 0) continue;  // "." and ".." are folders
      added = words.addMatch(pattern, folderLength, found.cFileName);
    } while (added && FindNextFileW(search, &found));
    FindClose(search);
    if (!added) return false;
  }
  if (words.count() == first) return words.addGiven(pattern);
  words.sortFrom(first);
  return true;
}

// The words after the program's name, with their patterns expanded.
bool expandWords(wchar_t** given, int count, WordList& words) {
  bool optionsEnded = false, folderNext = false;
  for (int i = 1; i < count; ++i) {
    const wchar_t* word = given[i];
    const bool option = !optionsEnded && (word[0] == L'-' || std::wcscmp(word, L"/?") == 0);
    const bool folder = folderNext;
    folderNext = option && (std::wcscmp(word, L"-o") == 0 || std::wcscmp(word, L"--output-dir") == 0);
    if (option && std::wcscmp(word, L"--") == 0) optionsEnded = true;
    const bool added = option || folder || !holdsWildcard(word) ? words.addGiven(word) : addMatches(word, words);
    if (!added) return false;
  }
  return true;
}

// Splits the command line once; a failure leaves nothing behind, so that
// a later call tries again.
Result<void> splitCommandLine() {
  if (split.given != nullptr) return {};
  int given = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &given);
  if (argv == nullptr) return Code::outOfMemory;  // it fails for want of memory only
  WordList list;
  if (given > 1 && !expandWords(argv, given, list)) {
    LocalFree(argv);
    return Code::outOfMemory;
  }
  // One block: the three arrays of words, then the wide texts, then the
  // texts in code page 866 (and a byte more, so that the block is never
  // empty).
  const int count = list.count();
  const auto slots = static_cast<std::size_t>(count);
  std::size_t units = 0;
  for (int i = 0; i < count; ++i) units += std::wcslen(list.word(i)) + 1;
  void* block = std::malloc(3 * slots * sizeof(void*) + units * sizeof(wchar_t) + units + 1);
  if (block == nullptr) {
    LocalFree(argv);
    return Code::outOfMemory;
  }
  auto** wide = static_cast<const wchar_t**>(block);
  auto** shown = reinterpret_cast<const char**>(wide + slots);
  auto* wideText = reinterpret_cast<wchar_t*>(shown + 2 * slots);
  char* text = reinterpret_cast<char*>(wideText + units);
  for (int i = 0; i < count; ++i) {
    const wchar_t* word = list.word(i);
    const std::size_t length = std::wcslen(word);
    std::wmemcpy(wideText, word, length + 1);
    wide[i] = wideText;
    wideText += length + 1;
    shown[i] = text;
    for (std::size_t unit = 0; unit < length; ++unit) *text++ = inCodePage866(word[unit]);
    *text++ = '\0';
  }
  LocalFree(argv);
  split = {wide, shown, shown + slots, count};
  return {};
}

// The wide form of a name given in code page 866 by the shown form of a
// word or a place inside one (the value of --output-dir=FOLDER): each unit
// of the word is one byte there. Null for any other name.
const wchar_t* givenFormOf(const char* name) {
  const auto address = reinterpret_cast<std::uintptr_t>(name);
  for (int i = 0; i < split.count; ++i) {
    const auto start = reinterpret_cast<std::uintptr_t>(split.shown[i]);
    if (address >= start && address <= start + std::strlen(split.shown[i])) return split.given[i] + (address - start);
  }
  return nullptr;
}

}  // namespace

const char* const hostHelpWord = "/?";
const char* const manualPageBefore = "";
const char* const manualPageAfter = ".1.txt";
const char folderSeparator = '\\';

bool isNameSeparator(Byte byte) { return byte == '/' || byte == '\\' || byte == ':'; }

// The words come from the wide command line, not from argv. Each call hands
// them out afresh, in their order.
Result<CommandLine> CommandLine::ofProgram(int, char**) {
  TRY(splitCommandLine());
  if (split.count == 0) return CommandLine();
  for (int i = 0; i < split.count; ++i) split.words[i] = split.shown[i];
  return CommandLine(split.words, split.count);
}

// Windows compares the names of a folder with letter case folded, by its
// own table of capitals, and takes "/" for "\".
bool spelledAlike(const char* first, const char* second) {
  const windows::WideName a(first), b(second);
  if (a.text() == nullptr || b.text() == nullptr) return std::strcmp(first, second) == 0;
  const wchar_t* left = a.text();
  const wchar_t* right = b.text();
  for (;; ++left, ++right) {
    const wchar_t l = *left == L'/' ? L'\\' : *left;
    const wchar_t r = *right == L'/' ? L'\\' : *right;
    if (l == L'\0' || r == L'\0') return l == r;
    if (l != r && CompareStringOrdinal(&l, 1, &r, 1, TRUE) != CSTR_EQUAL) return false;
  }
}

namespace {

// The last component of a wide name, without the separators after it nor
// the dots and spaces that Windows drops from the end of a name.
struct WideLeaf {
  const wchar_t* text;
  int length;
};
WideLeaf wideLeafOf(const wchar_t* name) {
  const auto separates = [](wchar_t unit) { return unit == L'/' || unit == L'\\' || unit == L':'; };
  std::size_t end = std::wcslen(name);
  while (end > 1 && separates(name[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !separates(name[start - 1])) --start;
  while (end > start && (name[end - 1] == L'.' || name[end - 1] == L' ')) --end;
  return {name + start, static_cast<int>(end - start)};
}

}  // namespace

bool lastComponentsAlike(const char* first, const char* second) {
  const windows::WideName a(first), b(second);
  if (a.text() == nullptr || b.text() == nullptr) return std::strcmp(first, second) == 0;
  const WideLeaf left = wideLeafOf(a.text()), right = wideLeafOf(b.text());
  return CompareStringOrdinal(left.text, left.length, right.text, right.length, TRUE) == CSTR_EQUAL;
}

namespace windows {

WideName::WideName(const char* name) {
  if (const wchar_t* given = givenFormOf(name)) {
    text_ = given;
    return;
  }
  convert(name, std::strlen(name));
}

WideName::WideName(const char* name, std::size_t length) { convert(name, length); }

WideName::~WideName() { std::free(owned_); }

void WideName::convert(const char* name, std::size_t length) {
  owned_ = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
  if (owned_ == nullptr) return;
  for (std::size_t i = 0; i < length; ++i)
    owned_[i] = static_cast<wchar_t>(cp866::toCodePoint(static_cast<std::uint8_t>(name[i])));
  owned_[length] = L'\0';
  text_ = owned_;
}

}  // namespace windows
}  // namespace platform
