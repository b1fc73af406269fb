// SPDX-License-Identifier: MIT
// Files of a Windows host, by handle: CreateFileW, ReadFile and WriteFile,
// always binary. Pipes are read and written by the stream worker, so that
// the break key leaves a wait on them at once.
#include "platform/host_file.h"

#include <windows.h>

#include <cstring>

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
// bits on ReFS, folded into 64), whether it is a folder, and its size.
struct Identity {
  bool regular;
  std::uint64_t volume;
  std::uint64_t index;
  std::uint64_t size;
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
  // Pipes, consoles and the NUL device have no identity, so the comparisons built on this function
  // answer false for them.
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  FILE_ID_INFO id{};
  FILE_STANDARD_INFO standard{};
  // Both queries must succeed, since the first does not tell the size or whether it is a folder;
  // otherwise the older call below supplies everything.
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) &&
      GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    identity = {!standard.Directory, id.VolumeSerialNumber, folded(id.FileId),
                static_cast<std::uint64_t>(standard.EndOfFile.QuadPart)};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  // The index and the size come as 32-bit halves, widened before the shift so that no bits are
  // lost: high 1 and low 5 give 4294967301.
  identity = {(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0, info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
              (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
  return true;
}

bool identifyName(const char* name, Identity& identity) {
  // Asking only for the attributes identifies a file whose data may not be read, and the backup
  // flag is what lets CreateFileW open a folder at all.
  const HANDLE handle = CreateFileW(windows::wideName(name).c_str(), FILE_READ_ATTRIBUTES, sharedAccess, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (!windows::usable(handle)) return false;
  const bool known = identify(handle, identity);
  CloseHandle(handle);
  return known;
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

// Opens an existing file for reading, or a file for writing, created when
// missing and keeping its bytes until emptied. A folder is refused.
HANDLE openName(const char* name, DWORD access, FileOperation operation, std::uint16_t& failed) {
  // CREATE_ALWAYS would empty the file as it opens, before holdsSameDataAs can tell whether it is
  // also the input. Emptying is left to emptyIfRegular.
  const DWORD disposition = access == GENERIC_READ ? OPEN_EXISTING : OPEN_ALWAYS;
  const HANDLE handle =
      CreateFileW(windows::wideName(name).c_str(), access, sharedAccess, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The code is set only on failure, so callers start it at 0 and adopt the handle only if it is
  // still 0.
  if (!windows::usable(handle)) failed = windows::codeFromSystemError(GetLastError(), operation);
  return handle;
}

void writeWhole(HANDLE handle, const void* bytes, std::size_t count) {
  windows::writeScreenText(handle, static_cast<const char*>(bytes), count, windows::StreamWait::untilBreak);
}

}  // namespace

HostFile::~HostFile() {
  if (isOpen() && owned_) CloseHandle(toHandle(descriptor_));
}

// Classifies the handle, records its identity and takes it over, returning 0 or an error code. The
// descriptor is stored last, so a refused handle is never kept, and an owned one is closed on
// refusal. A file held before must be closed first, because its descriptor is simply overwritten.
std::uint16_t HostFile::adopt(int descriptor, FileOperation operation, bool owned) {
  const HANDLE handle = toHandle(descriptor);
  // The code is worked out as the argument, before CloseHandle runs and can change the last error.
  const auto refuse = [&](std::uint16_t code) {
    if (owned) CloseHandle(handle);
    return code;
  };
  if (!windows::usable(handle)) return code::invalidHandle;
  const DWORD type = GetFileType(handle);
  // An unknown type is also a valid answer; only the last error tells it from a failed call.
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
    return refuse(windows::codeFromSystemError(GetLastError(), operation));
  // Pipes and handles of unknown type both become streams, which read and write send through the
  // stream worker.
  identity_.kind = type == FILE_TYPE_DISK ? FileKind::regular : type == FILE_TYPE_CHAR ? FileKind::characterDevice
                                                                               : FileKind::stream;
  identity_.device = identity_.inode = 0;
  sizeWhenOpened_ = 0;
  if (identity_.kind == FileKind::regular) {
    Identity identity{};
    if (!identify(handle, identity)) return refuse(windows::codeFromSystemError(GetLastError(), operation));
    if (!identity.regular) return refuse(code::accessDenied);
    identity_.device = identity.volume;
    identity_.inode = identity.index;
    sizeWhenOpened_ = identity.size;
  }
  descriptor_ = descriptor;
  owned_ = owned;
  return 0;
}

OpenResult HostFile::openForReading(const char* name) {
  close();
  std::uint16_t failed = 0;
  const HANDLE handle = openName(name, GENERIC_READ, FileOperation::open, failed);
  return {failed != 0 ? failed : adopt(fromHandle(handle), FileOperation::open, true), false};
}

OpenResult HostFile::openForWriting(const char* name) {
  close();
  std::uint16_t failed = 0;
  const HANDLE handle = openName(name, GENERIC_WRITE, FileOperation::create, failed);
  return {failed != 0 ? failed : adopt(fromHandle(handle), FileOperation::create, true), false};
}

std::uint16_t HostFile::useStandardInput() {
  close();
  // The handle may be the NUL device put there by openClosedStandardDescriptors, which would pass
  // for an empty input instead of a missing one.
  if (closedAtStart[0]) return code::invalidHandle;
  // The standard handle is taken as owned, so close or the destructor closes it for the whole
  // process.
  return adopt(fromHandle(GetStdHandle(STD_INPUT_HANDLE)), FileOperation::open, true);
}

std::uint16_t HostFile::useStandardOutput() {
  close();
  // Without this test, output meant for a missing stream would vanish into the NUL device and seem
  // written.
  if (closedAtStart[1]) return code::invalidHandle;
  return adopt(fromHandle(GetStdHandle(STD_OUTPUT_HANDLE)), FileOperation::create, true);
}

std::uint16_t HostFile::emptyIfRegular() {
  if (identity_.kind != FileKind::regular) return 0;
  const HANDLE handle = toHandle(descriptor_);
  LARGE_INTEGER start{};
  // SetEndOfFile cuts at the current position, so the move to the start must come first; later
  // writes then begin there as well.
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
    return windows::codeFromSystemError(GetLastError(), FileOperation::create);
  return 0;
}

bool HostFile::holdsSameDataAs(const HostFile& other) const {
  if (!isOpen() || !other.isOpen()) return false;
  // Devices and streams all carry device 0 and inode 0, so without this test any two of them would
  // look like the same file.
  if (identity_.kind != FileKind::regular || other.identity_.kind != FileKind::regular) return false;
  return sameFile(identity_.device, identity_.inode, other.identity_.device, other.identity_.inode);
}

bool HostFile::isStandardOutput() const {
  Identity output{};
  // The standard output handle is identified afresh on every call, so the answer follows whatever
  // the handle is now.
  if (!isOpen() || identity_.kind != FileKind::regular || !identify(GetStdHandle(STD_OUTPUT_HANDLE), output)) return false;
  return output.regular && sameFile(output.volume, output.index, identity_.device, identity_.inode);
}

ReadResult HostFile::read(void* into, std::size_t capacity) {
  if (!isOpen()) return {0, code::invalidHandle, false};
  const HANDLE handle = toHandle(descriptor_);
  DWORD got = 0;
  DWORD error = 0;
  if (identity_.kind == FileKind::stream) {
    const windows::StreamTransfer transfer = windows::readStream(handle, into, capacity);
    // An interrupted read reports no error but sets the flag, which tells it from the end of the
    // data, where the count is also 0.
    if (transfer.interrupted) return {0, 0, true};
    got = transfer.count;
    error = transfer.error;
  } else if (!ReadFile(handle, into, piece(capacity), &got, nullptr)) {
    error = GetLastError();
  }
  // A pipe whose writer has gone, like a file, is at its end.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0, false};
  if (error != 0) return {0, windows::codeFromSystemError(error, FileOperation::read), false};
  return {got, 0, false};
}

WriteResult HostFile::write(const void* bytes, std::size_t count) {
  if (!isOpen()) return {0, code::invalidHandle, false};
  const HANDLE handle = toHandle(descriptor_);
  auto* next = static_cast<const char*>(bytes);
  std::size_t written = 0;
  // One call may take only part of the bytes, a stream at most 1 MiB, so the loop goes on from
  // what was taken. Every early return gives the count written so far.
  while (written < count) {
    DWORD put = 0;
    DWORD error = 0;
    if (identity_.kind == FileKind::stream) {
      const windows::StreamTransfer transfer = windows::writeStream(handle, next + written, count - written);
      if (transfer.interrupted) return {written, 0, true};
      put = transfer.count;
      error = transfer.error;
    } else if (!WriteFile(handle, next + written, piece(count - written), &put, nullptr)) {
      error = GetLastError();
    }
    // This does not return for a lost reader: the process ends here, and the caller sees no error
    // code.
    if (windows::isBrokenPipe(error)) endRunOnBrokenPipe();
    if (error != 0) return {written, windows::codeFromSystemError(error, FileOperation::write), false};
    // Success with nothing taken is reported as a full disk, which also keeps the loop from
    // running forever.
    if (put == 0) return {written, code::diskFull, false};
    written += put;
    // The break is asked only while bytes remain, so a write that has just finished is reported as
    // complete.
    if (written < count && breakRequested()) return {written, 0, true};
  }
  return {written, 0, false};
}

// Writes what it can and reports nothing. Unlike write, it neither ends the run on a broken pipe
// nor asks for a break between pieces of a file; without waitForReader, a stalled pipe is left
// after a short wait.
void HostFile::writeLast(const void* bytes, std::size_t count, bool waitForReader) {
  if (!isOpen()) return;
  const HANDLE handle = toHandle(descriptor_);
  auto* next = static_cast<const char*>(bytes);
  while (count > 0) {
    DWORD put = 0;
    if (identity_.kind == FileKind::stream) {
      const windows::StreamTransfer transfer = windows::writeStream(
          handle, next, count, waitForReader ? windows::StreamWait::untilBreak : windows::StreamWait::aMoment);
      if (transfer.interrupted || transfer.error != 0) return;
      put = transfer.count;
    } else if (!WriteFile(handle, next, piece(count), &put, nullptr)) {
      return;
    }
    if (put == 0) return;
    next += put;
    count -= put;
  }
}

std::uint16_t HostFile::close() {
  if (!isOpen()) return 0;
  const HANDLE handle = toHandle(descriptor_);
  const bool owned = owned_;
  // Forgotten before CloseHandle, so that even after a failed close the destructor does not try
  // the same handle value again.
  descriptor_ = -1;
  if (owned && !CloseHandle(handle)) return windows::codeFromSystemError(GetLastError(), FileOperation::close);
  return 0;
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
