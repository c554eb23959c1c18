// The door to the operating system for the document code and `mirvak`: reading files and standard
// input, the standard streams, a file's identity, the safe replacement of a file, and the signals
// that may cut it short.
//
// Every such call lives behind this interface, with one implementation per system; the rest of
// the document code and `mirvak` include no system header and write to no standard stream but
// through it. The layer below has a door of its own, as it cannot use this one:
// base/LargeBlocks.cpp is the one place there that asks the system for memory (mmap, madvise).
// Messages are not made here: a call reports what happened (a status and the system's error
// number) and the caller words it for the user.
//
// Invariants kept by every implementation:
//  - reading never waits on a file that is not a regular file and never reserves memory from a
//    size the file claims: a buffer grows only as bytes really arrive;
//  - a replaced file is either wholly the old one or wholly the new one, and no temporary file
//    is left behind, also when the write fails or the process is interrupted by a signal.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvak {

enum class PlatformStatus {
  Ok,
  SystemError,       // the system refused; ErrorCode holds its error number
  NotRegularFile,    // a device, FIFO, socket or (for writing) a folder
  ChangedSinceRead,  // the file is no longer the one that was read
};

struct PlatformResult {
  PlatformStatus Status = PlatformStatus::Ok;
  int ErrorCode = 0;

  bool Ok() const { return Status == PlatformStatus::Ok; }
  static PlatformResult System(int errorCode) { return {PlatformStatus::SystemError, errorCode}; }
};

// Who a file is and what state it was in: equal stamps mean the same file, unchanged as far as
// the system can tell (the modification time is compared to the nanosecond).
struct FileStamp {
  bool Exists = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// How much room a caller wants after a text of `size` bytes, so that the text can grow a little
// in its own buffer afterwards instead of being copied into a larger one.
using SpareRoom = std::size_t (*)(std::size_t size);

// Reads the whole regular file at `path` and the stamp it had when it was opened. A name that
// leads to anything but a regular file is refused at once with NotRegularFile, without waiting
// for a writer or reader at its other end; a folder is refused with the system's own error.
//
// The file's size is trusted only where the file's storage holds that many bytes (not a sparse
// file, nor one that claims no size): the buffer is then made once, at that size and `spare`
// more, and read into directly. Otherwise it grows with the bytes that really arrive, so that a
// file that claims 100 GB without holding them costs what is read.
PlatformResult ReadRegularFile(const std::string& path, std::string& bytes, FileStamp& stamp,
                               SpareRoom spare = nullptr);

// The stamp of the file at `path` as it is now, after following links; Exists is false when
// there is none or it cannot be looked at. Equal to the stamp ReadRegularFile gave while the file
// is unchanged.
FileStamp StampOfFile(const std::string& path);

// Reads standard input to its end, whatever it is (a pipe, a terminal, a file).
PlatformResult ReadStandardInput(std::string& bytes);
// Reads what standard input has ready, at most `size` bytes and at least one, waiting for it when
// there is none; `read` is 0 at the end of the input. For a program that converses over it.
PlatformResult ReadStandardInputSome(char* buffer, std::size_t size, std::size_t& read);

// Every byte, NUL bytes included, to standard output or standard error.
PlatformResult WriteStandardOutput(std::string_view bytes);
PlatformResult WriteStandardError(std::string_view bytes);

// Receives the bytes of a new file piece by piece; false when the file refused them.
using ByteWriter = std::function<bool(std::string_view bytes)>;

// Replaces the file at `path` (after following links) with the bytes that `produce` hands to its
// writer, or creates it. `produce` returns false when it could not finish; the platform then
// reports the writer's failure, or EIO when the writer had none.
//
// Nothing is replaced when the target exists and is not a regular file (NotRegularFile), when
// the user may not write it (the system's reason, even where the folder is writable), or, with
// `readStamp` given, when the file is not the one read at that stamp just before it is replaced
// (ChangedSinceRead; a vanished file counts as changed). The new file keeps the old one's mode
// and, where the process may set them, its owner and group; a new file gets the usual mode.
// With `writtenStamp`, a successful write stores the stamp of the new file there, which is what
// the next write of the same document must find.
PlatformResult ReplaceRegularFile(const std::string& path, const FileStamp* readStamp,
                                  const std::function<bool(const ByteWriter& write)>& produce,
                                  FileStamp* writtenStamp = nullptr);

// From this call until EndStopOnSignal, an interrupt or a request to terminate (SIGINT and
// SIGTERM; on Windows Ctrl+C and Ctrl+Break) no longer ends the process: it sets `*stop`, which
// a long task looks at to stop cleanly, and StopSignal() tells which signal it was. The handler
// does nothing else, so it is safe whenever it comes. A signal the process ignores stays
// ignored. While a file is being replaced, the replacement's own handling takes over: the
// signal removes the temporary file and ends the process as before, and this one is back once
// the replacement is done. `stop` must be lock-free and outlive EndStopOnSignal.
void BeginStopOnSignal(std::atomic<bool>* stop);
// Puts back what the signals did before BeginStopOnSignal. A stop already requested stays
// recorded.
void EndStopOnSignal();
// The number of the first signal that requested a stop (SIGINT is 2, SIGTERM 15, on every
// system), or 0 when none did.
int StopSignal();

// Asks the memory allocator to keep the blocks the process frees for its next allocations, rather
// than hand each large one back to the system and take fresh pages, a fault each, for the next:
// for a process that keeps making and dropping buffers of a document's size, as the language
// server does for every document it is sent. What is kept is no more than the process has held at
// once; where the allocator cannot be asked, nothing happens.
void KeepFreedMemoryForReuse();

// The system's text for an error number, as the system gives it.
std::string SystemErrorText(int errorCode);

// The program's arguments, its own name first. Where the system hands programs a wider form of
// the command line than `argv` (Windows), they come from that, in UTF-8, like every file name the
// program passes to this interface.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace mirvak
