// SPDX-License-Identifier: MIT
// A new file that takes the place of an old one only once it is complete:
// made beside it under a hidden name, flushed to the disk, then put in its
// place by ReplaceFileW, which keeps the old file's access rights,
// attributes and creation time (or, on a file system that cannot, moved
// over it).
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform/host_file.h"
#include "platform/signals.h"
#include "platform/windows/handles.h"
#include "platform/windows/system_errors.h"

namespace platform {

struct HostFile::Replacement {
  bool keepDate = false;
  LARGE_INTEGER lastWrite{};  // the old file's
  DWORD attributes = 0;       // the old file's, for a new file moved into place
  wchar_t* target = nullptr;  // the name the new file takes
  wchar_t* newPath = nullptr;
};

namespace {

// The longest name of a folder entry.
constexpr std::size_t nameLimit = 255;
// The attributes a file moved into place takes from the old one: not
// read-only, which would keep the next run from replacing it.
constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool isSeparator(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// The length of a name without the separators after it.
std::size_t trimmedLength(const wchar_t* name) {
  std::size_t end = std::wcslen(name);
  while (end > 1 && isSeparator(name[end - 1])) --end;
  return end;
}

// Where the last component of a name starts: after its last separator, or
// after the colon of a drive ("C:NAME").
std::size_t leafStart(const wchar_t* name, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && !isSeparator(name[start - 1])) --start;
  if (start == 0 && end >= 2 && name[1] == L':') start = 2;
  return start;
}

// Texts joined into new memory: null when there is none.
wchar_t* joined(const wchar_t* first, std::size_t firstLength, const wchar_t* second, std::size_t secondLength) {
  auto* text = static_cast<wchar_t*>(std::malloc((firstLength + secondLength + 1) * sizeof(wchar_t)));
  if (text == nullptr) return nullptr;
  std::wmemcpy(text, first, firstLength);
  std::wmemcpy(text + firstLength, second, secondLength);
  text[firstLength + secondLength] = L'\0';
  return text;
}

// The full name of the file the open handle holds, where its symbolic
// links lead; null when the system cannot tell it.
wchar_t* finalPathOf(HANDLE handle) {
  constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
  if (needed == 0) return nullptr;
  auto* path = static_cast<wchar_t*>(std::malloc(needed * sizeof(wchar_t)));
  if (path == nullptr) return nullptr;
  const DWORD length = GetFinalPathNameByHandleW(handle, path, needed, flags);
  if (length == 0 || length >= needed) {
    std::free(path);
    return nullptr;
  }
  return path;
}

// The name the new file takes: without a folder, the file itself where
// its links lead (or its name as given when the system cannot tell);
// with one, FOLDER\NAME for the last component NAME of the name.
Result<wchar_t*> targetOf(const char* name, const char* folder, HANDLE original) {
  const windows::WideName wide(name);
  if (wide.text() == nullptr) return Code::outOfMemory;
  if (folder == nullptr) {
    if (wchar_t* final = finalPathOf(original)) return final;
    wchar_t* copy = joined(wide.text(), std::wcslen(wide.text()), L"", 0);
    if (copy == nullptr) return Code::outOfMemory;
    return copy;
  }
  const std::size_t end = trimmedLength(wide.text());
  const std::size_t start = leafStart(wide.text(), end);
  if (start == end) return Code::pathNotFound;
  const windows::WideName wideFolder(folder);
  if (wideFolder.text() == nullptr) return Code::outOfMemory;
  const std::size_t folderLength = std::wcslen(wideFolder.text());
  const wchar_t last = folderLength > 0 ? wideFolder.text()[folderLength - 1] : L'\\';
  const bool separated = isSeparator(last) || (folderLength == 2 && last == L':');
  wchar_t* inFolder = joined(wideFolder.text(), folderLength, L"\\", separated ? 0 : 1);
  if (inFolder == nullptr) return Code::outOfMemory;
  wchar_t* target = joined(inFolder, std::wcslen(inFolder), wide.text() + start, end - start);
  std::free(inFolder);
  if (target == nullptr) return Code::outOfMemory;
  return target;
}

// Makes the new file under a hidden name of its own beside the target,
// ".NAME.XXXXXX": never one that exists. Its name is kept in newPath.
Result<HANDLE> createNew(const wchar_t* target, wchar_t*& newPath) {
  const std::size_t end = trimmedLength(target);
  const std::size_t start = leafStart(target, end);
  const std::size_t leafLength = end - start < nameLimit - 8 ? end - start : nameLimit - 8;
  // The folder part, "." and the leaf, "." and six hexadecimal digits.
  const std::size_t length = start + 1 + leafLength + 7;
  auto* path = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
  if (path == nullptr) return Code::outOfMemory;
  std::wmemcpy(path, target, start);
  path[start] = L'.';
  std::wmemcpy(path + start + 1, target + start, leafLength);
  path[start + 1 + leafLength] = L'.';
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u ^ static_cast<unsigned>(counter.QuadPart);
  for (int tries = 0; tries < 100; ++tries) {
    seed = seed * 1103515245u + 12345u;
    for (std::size_t digit = 0; digit < 6; ++digit)
      path[start + 2 + leafLength + digit] = L"0123456789abcdef"[(seed >> (20 - 4 * digit)) & 0xFu];
    path[length] = L'\0';
    // Shared for deleting: a console event that ends the run removes it
    // while it is open.
    const HANDLE handle = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (windows::usable(handle)) {
      newPath = path;
      return handle;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    std::free(path);
    return windows::codeFromSystemError(error, FileOperation::create);
  }
  std::free(path);
  return Code::accessDenied;
}

bool missing(const wchar_t* path) {
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND;
}

bool moveOver(const wchar_t* from, const wchar_t* to) {
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Puts the closed new file in the target's place. Sets kept when the old
// file is gone already and the new one could not take its name: the new
// one is then the only copy of the text.
Code putInPlace(const wchar_t* newPath, const wchar_t* target, bool& kept) {
  const auto moved = [&] {
    return moveOver(newPath, target) ? Code{} : windows::codeFromSystemError(GetLastError(), FileOperation::close);
  };
  // A name that is new in the folder.
  if (missing(target)) return moved();
  // A file open in a program that does not share it for deleting cannot
  // be replaced: asked first, so that nothing is begun.
  const HANDLE probe = CreateFileW(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (!windows::usable(probe)) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) return Code::accessDenied;
  } else {
    CloseHandle(probe);
  }
  if (ReplaceFileW(target, newPath, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return {};
  switch (GetLastError()) {
    // Open in a program that does not share it for deleting, read-only, or
    // not the user's to replace: it stays.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return Code::accessDenied;
    // The old file has gone, and the new one kept its own name.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT: {
      const Code failure = moved();
      kept = isFailure(failure);
      return failure;
    }
    // Another file system: the new file is moved over the old one.
    default:
      return moved();
  }
}

}  // namespace

Result<void> HostFile::openReplacement(const char* name, const char* folder, const HostFile& original,
                                       bool keepDate) {
  drop();
  if (!original.isOpen()) return Code::invalidHandle;
  const HANDLE old = windows::toHandle(original.descriptor_);
  FILE_BASIC_INFO oldInfo{};
  if (!GetFileInformationByHandleEx(old, FileBasicInfo, &oldInfo, sizeof oldInfo))
    return windows::codeFromSystemError(GetLastError(), FileOperation::open);
  auto* replacement = static_cast<Replacement*>(std::calloc(1, sizeof(Replacement)));
  if (replacement == nullptr) return Code::outOfMemory;
  replacement->keepDate = keepDate;
  replacement->lastWrite = oldInfo.LastWriteTime;
  replacement->attributes = oldInfo.FileAttributes & keptAttributes;
  Result<wchar_t*> target = targetOf(name, folder, old);
  if (!target.ok()) {
    std::free(replacement);
    return target.failure();
  }
  replacement->target = target.value();
  const Result<HANDLE> created = createNew(replacement->target, replacement->newPath);
  if (!created.ok()) {
    std::free(replacement->target);
    std::free(replacement);
    return created.failure();
  }
  replacement_ = replacement;
  windows::removeFileAtSignalEnd(replacement->newPath);
  return adopt(windows::fromHandle(created.value()), FileOperation::create, true);
}

bool HostFile::wouldBeReplacedBy(const char* name, const char* folder) const {
  if (!isOpen()) return false;
  const HANDLE own = windows::toHandle(descriptor_);
  const Result<wchar_t*> target = targetOf(name, folder, own);
  if (!target.ok()) return false;
  const bool same = windows::leadsToFileOf(target.value(), own);
  std::free(target.value());
  return same;
}

Result<void> HostFile::completeReplacement() {
  Replacement& replacement = *replacement_;
  Code failure{};
  if (!isOpen()) failure = Code::invalidHandle;
  if (!isFailure(failure)) {
    const HANDLE handle = windows::toHandle(descriptor_);
    if (!FlushFileBuffers(handle)) failure = windows::codeFromSystemError(GetLastError(), FileOperation::write);
    // Not temporary any longer, with the old file's attributes for a move
    // (ReplaceFileW gives it the old file's own), and its date if kept.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = replacement.attributes != 0 ? replacement.attributes : FILE_ATTRIBUTE_NORMAL;
    if (replacement.keepDate) basic.LastWriteTime = replacement.lastWrite;
    if (!isFailure(failure)) SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    if (!CloseHandle(handle) && !isFailure(failure))
      failure = windows::codeFromSystemError(GetLastError(), FileOperation::close);
    descriptor_ = -1;
  }
  bool kept = false;
  if (!isFailure(failure)) failure = putInPlace(replacement.newPath, replacement.target, kept);
  if (isFailure(failure) && !kept) DeleteFileW(replacement.newPath);
  keepAtSignalEnd();
  std::free(replacement_->target);
  std::free(replacement_->newPath);
  std::free(replacement_);
  replacement_ = nullptr;
  if (isFailure(failure)) return failure;
  return {};
}

void HostFile::dropReplacement() {
  if (isOpen()) CloseHandle(windows::toHandle(descriptor_));
  descriptor_ = -1;
  DeleteFileW(replacement_->newPath);
  keepAtSignalEnd();
  std::free(replacement_->target);
  std::free(replacement_->newPath);
  std::free(replacement_);
  replacement_ = nullptr;
}

}  // namespace platform
