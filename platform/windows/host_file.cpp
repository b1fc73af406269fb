// SPDX-License-Identifier: MIT
// Files of a Windows host, by handle: CreateFileW, ReadFile and WriteFile,
// always binary. Pipes are read and written by the stream worker, so that
// the break key leaves a wait on them at once.
#include "platform/host_file.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/signals.h"
#include "platform/windows/console_text.h"
#include "platform/windows/handles.h"
#include "platform/windows/stream_worker.h"
#include "platform/windows/system_errors.h"

namespace platform {
namespace {

using windows::fromHandle;
using windows::toHandle;

// The standard streams that were missing when the run started.
bool closedAtStart[3] = {};
constexpr DWORD standardStreams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// Sharing everything lets one file be open for reading and for writing at once, so that two
// HostFile objects can hold it and be compared.
constexpr DWORD sharedAccess = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a DWORD, and a plain cast of 4 GiB would give 0. A longer write goes
// in pieces: 2.5 GiB as 1, 1 and 0.5 GiB.
constexpr DWORD pieceLimit = 1u << 30;

DWORD piece(std::size_t count) { return count < pieceLimit ? static_cast<DWORD>(count) : pieceLimit; }

// The identity of a file on disk: its volume and its index there (128
// bits on ReFS, folded into 64), whether it is a folder, its size and its
// number of names (hard links).
struct Identity {
  bool regular;
  std::uint64_t volume;
  std::uint64_t index;
  std::uint64_t size;
  std::uint64_t links;
};

// Joins the two halves by exclusive or; an id whose upper half is zero keeps its lower half
// unchanged.
std::uint64_t folded(const FILE_ID_128& id) {
  std::uint64_t low = 0, high = 0;
  std::memcpy(&low, id.Identifier, 8);
  std::memcpy(&high, id.Identifier + 8, 8);
  return low ^ high;
}

// FileIdInfo first: Wine answers it for every handle, and
// GetFileInformationByHandle not for the standard handles it made of
// POSIX descriptors; older Windows has only the second.
bool identify(HANDLE handle, Identity& identity) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  FILE_ID_INFO id{};
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) &&
      GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    identity = {!standard.Directory, id.VolumeSerialNumber, folded(id.FileId),
                static_cast<std::uint64_t>(standard.EndOfFile.QuadPart), standard.NumberOfLinks};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity = {(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0, info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
              (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, info.nNumberOfLinks};
  return true;
}

bool identifyPath(const wchar_t* path, Identity& identity) {
  const HANDLE handle =
      CreateFileW(path, FILE_READ_ATTRIBUTES, sharedAccess, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (!windows::usable(handle)) return false;
  const bool known = identify(handle, identity);
  CloseHandle(handle);
  return known;
}

bool identifyName(const char* name, Identity& identity) {
  const windows::WideName wide(name);
  return wide.text() != nullptr && identifyPath(wide.text(), identity);
}

// Wine gives the standard handles it made of POSIX descriptors no volume
// (serial number 0): then the index alone decides, on the safe side.
bool sameFile(std::uint64_t volumeA, std::uint64_t indexA, std::uint64_t volumeB, std::uint64_t indexB) {
  // With index 7 on both sides, volumes 3 and 5 differ, but volumes 0 and 5 count as the same
  // file.
  return indexA == indexB && (volumeA == volumeB || volumeA == 0 || volumeB == 0);
}

bool sameData(const Identity& a, const Identity& b) {
  return a.regular && b.regular && sameFile(a.volume, a.index, b.volume, b.index);
}

}  // namespace

bool windows::leadsToFileOf(const wchar_t* path, HANDLE file) {
  Identity named{}, open{};
  return identifyPath(path, named) && identify(file, open) && sameData(named, open);
}

namespace {

// True when the last component of a name holds * or ?: a pattern that
// matched no file, which names none.
bool isPattern(const wchar_t* name) {
  const wchar_t* leaf = name;
  for (const wchar_t* unit = name; *unit != L'\0'; ++unit)
    if (*unit == L'\\' || *unit == L'/') leaf = unit + 1;
  return std::wcspbrk(leaf, L"*?") != nullptr;
}

// Opens an existing file for reading, or a file for writing, created when
// missing and keeping its bytes until truncated. A folder is refused.
Result<HANDLE> openName(const char* name, DWORD access, FileOperation operation) {
  const windows::WideName wide(name);
  if (wide.text() == nullptr) return Code::outOfMemory;
  const DWORD disposition = access == GENERIC_READ ? OPEN_EXISTING : OPEN_ALWAYS;
  const HANDLE handle =
      CreateFileW(wide.text(), access, sharedAccess, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (windows::usable(handle)) return handle;
  const DWORD error = GetLastError();
  if (error == ERROR_INVALID_NAME && isPattern(wide.text())) return Code::fileNotFound;
  return windows::codeFromSystemError(error, operation);
}

void writeWhole(HANDLE handle, const void* bytes, std::size_t count) {
  windows::writeScreenText(handle, static_cast<const char*>(bytes), count, windows::StreamWait::untilBreak);
}

// One read or write of a handle: a stream's through the stream worker, any
// other's at once. A failure is the system's error, as the worker gives it.
windows::Transfer transferOfCall(BOOL done, DWORD count) {
  return windows::transferOf(done ? 0 : GetLastError(), count);
}

windows::Transfer readOnce(HANDLE handle, FileKind kind, void* into, std::size_t capacity) {
  if (kind == FileKind::stream) return windows::readStream(handle, into, capacity);
  DWORD got = 0;
  const BOOL done = ReadFile(handle, into, piece(capacity), &got, nullptr);
  return transferOfCall(done, got);
}

windows::Transfer writeOnce(HANDLE handle, FileKind kind, const void* bytes, std::size_t count,
                            windows::StreamWait wait) {
  if (kind == FileKind::stream) return windows::writeStream(handle, bytes, count, wait);
  DWORD put = 0;
  const BOOL done = WriteFile(handle, bytes, piece(count), &put, nullptr);
  return transferOfCall(done, put);
}

}  // namespace

HostFile::~HostFile() { drop(); }

void HostFile::drop() {
  if (replacement_ != nullptr) return dropReplacement();
  if (isOpen() && owned_) CloseHandle(toHandle(descriptor_));
  descriptor_ = -1;
}

Result<void> HostFile::adopt(int descriptor, FileOperation operation, bool owned) {
  const HANDLE handle = toHandle(descriptor);
  const auto refuse = [&](Code code) {
    if (owned) CloseHandle(handle);
    return code;
  };
  if (!windows::usable(handle)) return Code::invalidHandle;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
    return refuse(windows::codeFromSystemError(GetLastError(), operation));
  const FileKind kind = type == FILE_TYPE_DISK   ? FileKind::regular
                        : type == FILE_TYPE_CHAR ? FileKind::characterDevice
                                                 : FileKind::stream;
  Identity identity{};
  if (kind == FileKind::regular) {
    if (!identify(handle, identity)) return refuse(windows::codeFromSystemError(GetLastError(), operation));
    if (!identity.regular) return refuse(Code::accessDenied);
  }
  descriptor_ = descriptor;
  owned_ = owned;
  kind_ = kind;
  device_ = identity.volume;
  inode_ = identity.index;
  sizeWhenOpened_ = identity.size;
  linkCount_ = identity.links;
  pipe_ = false;
  // The run's writes begin where the handle stands: at the end of a file
  // that cmd opened for appending (>>).
  LARGE_INTEGER offset{};
  startOffset_ = kind == FileKind::regular && SetFilePointerEx(handle, LARGE_INTEGER{}, &offset, FILE_CURRENT) &&
                         offset.QuadPart > 0
                     ? static_cast<std::uint64_t>(offset.QuadPart)
                     : 0;
  return {};
}

Result<void> HostFile::openForReading(const char* name) {
  drop();
  const HANDLE handle = TRY(openName(name, GENERIC_READ, FileOperation::open));
  return adopt(fromHandle(handle), FileOperation::open, true);
}

Result<void> HostFile::openForWriting(const char* name) {
  drop();
  const HANDLE handle = TRY(openName(name, GENERIC_WRITE, FileOperation::create));
  return adopt(fromHandle(handle), FileOperation::create, true);
}

Result<void> HostFile::useStandardInput() {
  drop();
  if (closedAtStart[0]) return Code::invalidHandle;
  return adopt(fromHandle(GetStdHandle(STD_INPUT_HANDLE)), FileOperation::open, true);
}

Result<void> HostFile::useStandardOutput() {
  drop();
  if (closedAtStart[1]) return Code::invalidHandle;
  return adopt(fromHandle(GetStdHandle(STD_OUTPUT_HANDLE)), FileOperation::create, true);
}

Result<void> HostFile::truncate() {
  if (kind_ != FileKind::regular) return {};
  const HANDLE handle = toHandle(descriptor_);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
    return windows::codeFromSystemError(GetLastError(), FileOperation::create);
  return {};
}

void HostFile::cutToWholeBlocks(std::size_t blockSize) {
  if (!isOpen() || kind_ != FileKind::regular) return;
  const HANDLE handle = toHandle(descriptor_);
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &end, FILE_CURRENT)) return;
  if (end.QuadPart < 0 || static_cast<std::uint64_t>(end.QuadPart) < startOffset_) return;
  const std::uint64_t written = static_cast<std::uint64_t>(end.QuadPart) - startOffset_;
  LARGE_INTEGER kept{};
  kept.QuadPart = static_cast<LONGLONG>(startOffset_ + written - written % blockSize);
  if (kept.QuadPart == end.QuadPart) return;
  if (SetFilePointerEx(handle, kept, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
}

bool HostFile::holdsSameDataAs(const HostFile& other) const {
  if (!isOpen() || !other.isOpen()) return false;
  if (kind_ != FileKind::regular || other.kind_ != FileKind::regular) return false;
  return sameFile(device_, inode_, other.device_, other.inode_);
}

bool HostFile::isStandardOutput() const {
  Identity output{};
  if (!isOpen() || kind_ != FileKind::regular || !identify(GetStdHandle(STD_OUTPUT_HANDLE), output)) return false;
  return output.regular && sameFile(output.volume, output.index, device_, inode_);
}

Result<std::size_t> HostFile::read(void* into, std::size_t capacity) {
  if (!isOpen()) return Code::invalidHandle;
  const windows::Transfer got = readOnce(toHandle(descriptor_), kind_, into, capacity);
  if (got.ok()) return std::size_t{got.value()};
  if (got.failure().waitLeft) return Code::breakKey;  // a pipe without data is left at once
  // A pipe whose writer has gone, like a file, is at its end.
  const DWORD error = got.failure().error;
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return std::size_t{0};
  return windows::codeFromSystemError(error, FileOperation::read);
}

Result<std::size_t> HostFile::write(const void* bytes, std::size_t count) {
  if (!isOpen()) return Code::invalidHandle;
  const HANDLE handle = toHandle(descriptor_);
  auto* next = static_cast<const char*>(bytes);
  std::size_t written = 0;
  while (written < count) {
    const windows::Transfer put =
        writeOnce(handle, kind_, next + written, count - written, windows::StreamWait::untilBreak);
    if (!put.ok()) {
      if (put.failure().waitLeft) return written;  // a pipe that does not drain is left at once
      const DWORD error = put.failure().error;
      if (windows::isBrokenPipe(error)) endRunOnBrokenPipe();
      return windows::codeFromSystemError(error, FileOperation::write);
    }
    if (put.value() == 0) return Code::diskFull;
    written += put.value();
    if (written < count && breakRequested()) return written;
  }
  return written;
}

void HostFile::writeLast(const void* bytes, std::size_t count, bool waitForReader) {
  if (!isOpen()) return;
  const HANDLE handle = toHandle(descriptor_);
  const windows::StreamWait wait = waitForReader ? windows::StreamWait::untilBreak : windows::StreamWait::aMoment;
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const windows::Transfer put = writeOnce(handle, kind_, next, count, wait);
    if (!put.ok() || put.value() == 0) return;
    next += put.value();
    count -= put.value();
  }
}

Result<void> HostFile::close() {
  if (replacement_ != nullptr) return completeReplacement();
  if (!isOpen()) return {};
  const HANDLE handle = toHandle(descriptor_);
  const bool owned = owned_;
  descriptor_ = -1;
  if (owned && !CloseHandle(handle)) return windows::codeFromSystemError(GetLastError(), FileOperation::close);
  return {};
}

bool namesSpecialFile(const char* name) {
  Identity identity{};
  return identifyName(name, identity) && !identity.regular;
}

// Compares identities, not contents or spelling, so two paths to one file match. A name that
// cannot be opened, or that is a folder, gives false.
bool sameExistingFile(const char* first, const char* second) {
  Identity a{}, b{};
  return identifyName(first, a) && identifyName(second, b) && sameData(a, b);
}

bool namesStandardInput(const char* name) {
  Identity named{}, input{};
  return identifyName(name, named) && identify(GetStdHandle(STD_INPUT_HANDLE), input) && sameData(named, input);
}

bool sameDataAsStandardStream(const char* name, StandardStream stream) {
  Identity named{}, standard{};
  const DWORD which = stream == StandardStream::input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE;
  return identifyName(name, named) && identify(GetStdHandle(which), standard) && sameData(named, standard);
}

// A standard stream missing at the start has no name that leads to it.
bool leadsToStreamClosedAtStart(const char*) { return false; }

// A standard handle that is missing gets the NUL device, so that every
// write to it is taken and dropped; which were missing is noted.
void openClosedStandardDescriptors() {
  for (int i = 0; i < 3; ++i) {
    if (windows::usable(GetStdHandle(standardStreams[i]))) continue;
    // Noted even if the NUL device cannot be opened below. This must run before useStandardInput
    // and useStandardOutput, which read the note.
    closedAtStart[i] = true;
    const DWORD access = i == 0 ? GENERIC_READ : GENERIC_WRITE;
    const HANDLE nul = CreateFileW(L"NUL", access, sharedAccess, nullptr, OPEN_EXISTING, 0, nullptr);
    if (windows::usable(nul)) SetStdHandle(standardStreams[i], nul);
  }
}

// These two go by the screen route, so a console gets converted text, whereas HostFile::write
// passes the bytes on unchanged.
void writeStandardOutput(const void* bytes, std::size_t count) { writeWhole(GetStdHandle(STD_OUTPUT_HANDLE), bytes, count); }
void writeStandardError(const void* bytes, std::size_t count) { writeWhole(GetStdHandle(STD_ERROR_HANDLE), bytes, count); }

}  // namespace platform
