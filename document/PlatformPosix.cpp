// The platform interface on POSIX systems (Linux first: an unnamed temporary file where the file
// system offers one).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>

#include "document/Platform.h"

namespace mirvak {

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.Exists = true;
  stamp.Device = static_cast<std::uint64_t>(info.st_dev);
  stamp.Inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.Size = static_cast<std::uint64_t>(info.st_size);
  stamp.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp.ModifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

// Waits until `fd` is ready, for a stream that was handed over in non-blocking mode.
void AwaitReady(int fd, short events) {
  struct pollfd ready {};
  ready.fd = fd;
  ready.events = events;
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// Asks the system to map the pages of [begin, begin + size) at once, where it can: a large
// buffer that is about to be filled otherwise takes one page fault per page, each a trip into the
// kernel (a dear one on a virtual machine). The range is offered huge pages first (where the
// system gives them on request), so that a file of many megabytes is mapped in pieces of
// megabytes instead of thousands of small pages, and the text is later read through fewer
// address translations. A huge page is only ever placed wholly inside the advised range, and
// only whole pages inside the range are touched, so neither step costs memory that filling the
// range would not; where the system cannot, nothing happens.
void PrepareForWriting(char* begin, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(begin) + size) / page * page;
  if (last > first) {
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
#else
  (void)begin;
  (void)size;
#endif
}

// Reads to the end, straight into `bytes`. The buffer is made at `expected` bytes and one more
// (so that the end is seen without growing it) and `spare` beyond; past that it grows with the
// bytes that really arrive, never from a size the file claims: a sparse file that claims 100 GB
// costs what is read, and running out of memory raises std::bad_alloc for the program to report.
// The buffer is opened a piece at a time, just before a read fills it, so that the zeros a string
// must be given first are still in the cache when the read overwrites them.
PlatformResult ReadToEnd(int fd, std::string& bytes, std::size_t expected = 0,
                         std::size_t spare = 0) {
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  bytes.clear();
  if (expected != 0) {
    bytes.reserve(expected + 1 + spare);
    PrepareForWriting(bytes.data(), expected + 1);
  }
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      const std::size_t end = expected != 0 && filled <= expected ? expected + 1 : SIZE_MAX;
      bytes.resize(std::min(filled + kPiece, end));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        AwaitReady(fd, POLLIN);
        continue;
      }
      bytes.clear();
      return PlatformResult::System(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return {};
}

PlatformResult WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        AwaitReady(fd, POLLOUT);
        continue;
      }
      return PlatformResult::System(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// The name of a temporary file that must go if a signal ends the process while it exists. Only
// async-signal-safe calls touch it from the handler: unlink, then the signal's default action.
char gTemporaryName[4096];
std::atomic<bool> gTemporaryNamed{false};

extern "C" void RemoveTemporaryAndDie(int signalNumber) {
  if (gTemporaryNamed.load()) ::unlink(gTemporaryName);
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act at once.
  ::raise(signalNumber);
}

// While it lives, a signal that ends the process removes the named temporary file first.
class TemporaryNameGuard {
 public:
  explicit TemporaryNameGuard(const std::string& name) {
    if (name.size() >= sizeof gTemporaryName) return;
    std::memcpy(gTemporaryName, name.c_str(), name.size() + 1);
    gTemporaryNamed.store(true);
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      ::sigaction(kCleanupSignals[i], nullptr, &previous_[i]);
      // A signal the user had ignored stays ignored.
      if (previous_[i].sa_handler != SIG_IGN) ::sigaction(kCleanupSignals[i], &action, nullptr);
    }
    installed_ = true;
  }
  // Call with the signals blocked, once the name is gone or belongs to the target.
  ~TemporaryNameGuard() {
    if (!installed_) return;
    gTemporaryNamed.store(false);
    for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      ::sigaction(kCleanupSignals[i], &previous_[i], nullptr);
    }
  }
  TemporaryNameGuard(const TemporaryNameGuard&) = delete;
  TemporaryNameGuard& operator=(const TemporaryNameGuard&) = delete;

 private:
  bool installed_ = false;
  struct sigaction previous_[std::size(kCleanupSignals)]{};
};

// Holds back the signals that end a process while a name is given to or taken from a temporary
// file, so that no signal finds it half done; they arrive when the section ends.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : kCleanupSignals) sigaddset(&blocked, signalNumber);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_{};
};

// A short name for a temporary file, unlike any other of this process: it fits a folder whatever
// the length of the target's own name.
std::string TemporaryName(const std::filesystem::path& folder, unsigned attempt) {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char name[64];
  std::snprintf(name, sizeof name, ".mirvak-%ld-%u-%llx", static_cast<long>(::getpid()), attempt,
                static_cast<unsigned long long>(ticks) & 0xFFFFFFull);
  return (folder / name).string();
}

// Where a signal asks a long task to stop. The handler only stores into lock-free atomics, which
// is all a handler may safely do.
constexpr int kStopSignals[] = {SIGINT, SIGTERM};
std::atomic<std::atomic<bool>*> gStopTarget{nullptr};
std::atomic<int> gStopSignal{0};
struct sigaction gStopPrevious[std::size(kStopSignals)];
bool gStopInstalled = false;
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void RequestStop(int signalNumber) {
  int none = 0;
  gStopSignal.compare_exchange_strong(none, signalNumber);
  if (std::atomic<bool>* stop = gStopTarget.load()) stop->store(true);
}

bool SameFile(const std::string& path, const FileStamp& expected) {
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) return false;
  return StampOf(now) == expected;
}

}  // namespace

PlatformResult ReadRegularFile(const std::string& path, std::string& bytes, FileStamp& stamp,
                               SpareRoom spare) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return PlatformResult::System(errno);
  struct stat info {};
  PlatformResult result;
  if (::fstat(fd, &info) != 0) {
    result = PlatformResult::System(errno);
  } else if (S_ISDIR(info.st_mode)) {
    result = PlatformResult::System(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    result.Status = PlatformStatus::NotRegularFile;
  } else {
    stamp = StampOf(info);
    // The size is taken at its word only where the file's blocks hold that many bytes.
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const bool sizeHeld = size != 0 && size < SIZE_MAX / 2 &&
                          static_cast<std::uint64_t>(info.st_blocks) * 512 >= size;
    const std::size_t expected = sizeHeld ? static_cast<std::size_t>(size) : 0;
    try {
      result = ReadToEnd(fd, bytes, expected, spare != nullptr ? spare(expected) : 0);
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
  return result;
}

FileStamp StampOfFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return StampOf(info);
}

PlatformResult ReadStandardInput(std::string& bytes) { return ReadToEnd(STDIN_FILENO, bytes); }

PlatformResult ReadStandardInputSome(char* buffer, std::size_t size, std::size_t& read) {
  read = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, size);
    if (got >= 0) {
      read = static_cast<std::size_t>(got);
      return {};
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitReady(STDIN_FILENO, POLLIN);
      continue;
    }
    return PlatformResult::System(errno);
  }
}

PlatformResult WriteStandardOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes);
}

PlatformResult WriteStandardError(std::string_view bytes) { return WriteAll(STDERR_FILENO, bytes); }

PlatformResult ReplaceRegularFile(const std::string& path, const FileStamp* readStamp,
                                  const std::function<bool(const ByteWriter& write)>& produce,
                                  FileStamp* writtenStamp) {
  namespace fs = std::filesystem;
  // Writing through a link replaces what it points at, not the link itself.
  std::string target = path;
  struct stat linkInfo {};
  if (::lstat(path.c_str(), &linkInfo) == 0) {
    if (S_ISLNK(linkInfo.st_mode)) {
      if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
      } else {
        std::error_code ignored;
        const fs::path weakly = fs::weakly_canonical(path, ignored);
        if (!weakly.empty()) target = weakly.string();
      }
    }
  } else if (errno != ENOENT) {
    return PlatformResult::System(errno);
  }

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return PlatformResult::System(errno);
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return {PlatformStatus::NotRegularFile, 0};
    if (::access(target.c_str(), W_OK) != 0) return PlatformResult::System(errno);
  }
  if (readStamp != nullptr && (!exists || StampOf(existing) != *readStamp)) {
    return {PlatformStatus::ChangedSinceRead, 0};
  }

  const fs::path targetPath(target);
  const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");

  // An unnamed file in the target's folder cannot outlive the process; it gets a name only in
  // the short section below, where the signals wait. Linking it needs /proc.
  int fd = -1;
  bool unnamed = false;
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed = fd >= 0;
  }
  std::string temporary;
  std::unique_ptr<TemporaryNameGuard> cleanup;
  if (!unnamed) {
    temporary = (folder / ".mirvak-XXXXXX").string();
    {
      SignalBlock quiet;
      fd = ::mkostemp(temporary.data(), O_CLOEXEC);
      if (fd < 0) return PlatformResult::System(errno);
      cleanup = std::make_unique<TemporaryNameGuard>(temporary);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (!exists) ::fchmod(fd, 0666 & ~mask);
  }
  if (exists) {
    // Owner and group where the process may give them (the group alone is often allowed);
    // the mode after them, since changing the owner may clear the set-id bits.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    ::fchmod(fd, existing.st_mode & 07777);
  }

  int writeError = 0;
  const ByteWriter write = [fd, &writeError](std::string_view bytes) {
    const PlatformResult written = WriteAll(fd, bytes);
    if (!written.Ok()) writeError = written.ErrorCode;
    return written.Ok();
  };
  PlatformResult result;
  bool produced = false;
  try {
    produced = produce(write);
  } catch (...) {
    SignalBlock quiet;
    ::close(fd);
    if (!unnamed) ::unlink(temporary.c_str());
    cleanup.reset();
    throw;
  }
  if (!produced) {
    result = PlatformResult::System(writeError != 0 ? writeError : EIO);
  } else if (::fsync(fd) != 0) {
    result = PlatformResult::System(errno);
  }
  // The new file's stamp: neither the link nor the rename below changes it.
  FileStamp newStamp;
  struct stat written {};
  if (result.Ok() && ::fstat(fd, &written) == 0) newStamp = StampOf(written);

  {
    SignalBlock quiet;
    if (result.Ok() && unnamed) {
      const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
      for (unsigned attempt = 0;; ++attempt) {
        temporary = TemporaryName(folder, attempt);
        if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, temporary.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
          break;
        }
        if (errno != EEXIST || attempt > 100) {
          result = PlatformResult::System(errno);
          temporary.clear();
          break;
        }
      }
    }
    if (::close(fd) != 0 && result.Ok()) result = PlatformResult::System(errno);
    // Last look at the target, as close to the rename as can be.
    if (result.Ok() && readStamp != nullptr && !SameFile(target, *readStamp)) {
      result = {PlatformStatus::ChangedSinceRead, 0};
    }
    if (result.Ok() && readStamp == nullptr) {
      struct stat now {};
      if (::stat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        result = {PlatformStatus::NotRegularFile, 0};
      }
    }
    if (result.Ok() && ::rename(temporary.c_str(), target.c_str()) != 0) {
      result = PlatformResult::System(errno);
    }
    if (!result.Ok() && !temporary.empty()) ::unlink(temporary.c_str());
    cleanup.reset();
  }
  if (!result.Ok()) return result;
  if (writtenStamp != nullptr) *writtenStamp = newStamp;

  // The rename itself lasts only once the folder's entry is on the disk.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return result;
}

void BeginStopOnSignal(std::atomic<bool>* stop) {
  if (gStopInstalled) EndStopOnSignal();
  gStopTarget.store(stop);
  struct sigaction action {};
  action.sa_handler = RequestStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &gStopPrevious[i]);
    // A signal the user had ignored (a background job of a shell ignores SIGINT) stays ignored.
    if (gStopPrevious[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &action, nullptr);
  }
  gStopInstalled = true;
}

void EndStopOnSignal() {
  if (!gStopInstalled) return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], &gStopPrevious[i], nullptr);
  }
  gStopTarget.store(nullptr);
  gStopInstalled = false;
}

int StopSignal() { return gStopSignal.load(); }

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // A block up to this size comes from the heap, whose freed memory the next blocks reuse, not
  // from a mapping of its own that is unmapped as it is freed (glibc takes no larger value); and
  // free memory at the heap's top goes back to the system only beyond twice that.
  constexpr int kLargestHeapBlock = 32 << 20;
  ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  ::mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
#endif
}

std::string SystemErrorText(int errorCode) { return std::strerror(errorCode); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace mirvak
