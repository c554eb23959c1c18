// The platform interface on Windows. File names travel through the program as UTF-8 and meet the
// system as UTF-16 (the "W" functions), so any name the file system holds can be opened; the
// standard streams are written through their handles, so no byte is translated.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/Platform.h"

namespace mirvak {

namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
  return utf8;
}

PlatformResult LastError() { return PlatformResult::System(static_cast<int>(::GetLastError())); }

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (Valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  // Closes now; false when the system reports a failure.
  bool Close() {
    const bool closed = !Valid() || ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.Exists = true;
  stamp.Device = info.dwVolumeSerialNumber;
  stamp.Inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime;  // 100 ns since 1601
  stamp.ModifiedSeconds = static_cast<std::int64_t>(ticks / 10000000);
  stamp.ModifiedNanoseconds = static_cast<std::int64_t>(ticks % 10000000) * 100;
  return stamp;
}

// The stamp of the file at `path`; Exists is false when it cannot be opened.
FileStamp StampOfPath(const std::wstring& path) {
  Handle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info)) return {};
  return StampOf(info);
}

// Reads to the end, straight into `bytes`; a pipe whose writer has gone ends the data. The buffer
// starts at `expected` bytes and one more (so that the end is seen without growing it) and `spare`
// beyond, and from there grows with the bytes that really arrive, never from a claimed size.
PlatformResult ReadToEnd(HANDLE handle, std::string& bytes, std::size_t expected = 0,
                         std::size_t spare = 0) {
  constexpr std::size_t kFirstRead = std::size_t{1} << 16;
  bytes.clear();
  if (expected != 0) bytes.reserve(expected + 1 + spare);
  bytes.resize(expected != 0 ? expected + 1 : kFirstRead);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const DWORD room = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(handle, bytes.data() + filled, room, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      bytes.clear();
      return PlatformResult::System(static_cast<int>(error));
    }
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return {};
}

PlatformResult WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr)) return LastError();
    bytes.remove_prefix(written);
  }
  return {};
}

// The temporary file that a Ctrl+C or a closed console must not leave behind. The handler runs on
// a thread of its own; it only asks for the deletion, which the system carries out once the
// process's handle to the file is gone.
wchar_t gTemporaryName[32768];
std::atomic<bool> gTemporaryNamed{false};

BOOL WINAPI RemoveTemporaryOnExit(DWORD) {
  if (gTemporaryNamed.load()) ::DeleteFileW(gTemporaryName);
  return FALSE;  // the default handler ends the process
}

class TemporaryNameGuard {
 public:
  explicit TemporaryNameGuard(const std::wstring& name) {
    if (name.size() >= std::size(gTemporaryName)) return;
    std::copy(name.begin(), name.end(), gTemporaryName);
    gTemporaryName[name.size()] = L'\0';
    gTemporaryNamed.store(true);
    installed_ = ::SetConsoleCtrlHandler(RemoveTemporaryOnExit, TRUE) != 0;
  }
  ~TemporaryNameGuard() {
    gTemporaryNamed.store(false);
    if (installed_) ::SetConsoleCtrlHandler(RemoveTemporaryOnExit, FALSE);
  }
  TemporaryNameGuard(const TemporaryNameGuard&) = delete;
  TemporaryNameGuard& operator=(const TemporaryNameGuard&) = delete;

 private:
  bool installed_ = false;
};

// Where Ctrl+C or Ctrl+Break asks a long task to stop. The system calls the handler on a thread of
// its own; it only stores into lock-free atomics.
std::atomic<std::atomic<bool>*> gStopTarget{nullptr};
std::atomic<int> gStopSignal{0};
bool gStopInstalled = false;
constexpr int kInterruptSignal = 2;   // SIGINT's number, as StopSignal reports it
constexpr int kTerminateSignal = 15;  // SIGTERM's

BOOL WINAPI RequestStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // During a replacement the temporary file's handler (registered later, so called first) has
  // asked for its removal; the process ends as it would without this handler.
  if (gTemporaryNamed.load()) return FALSE;
  int none = 0;
  gStopSignal.compare_exchange_strong(none,
                                      event == CTRL_C_EVENT ? kInterruptSignal : kTerminateSignal);
  if (std::atomic<bool>* stop = gStopTarget.load()) stop->store(true);
  return TRUE;
}

}  // namespace

PlatformResult ReadRegularFile(const std::string& path, std::string& bytes, FileStamp& stamp,
                               SpareRoom spare) {
  // Other programs may go on reading, writing and renaming the file meanwhile.
  Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return LastError();
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return {PlatformStatus::NotRegularFile, 0};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.Get(), &info)) return LastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return PlatformResult::System(ERROR_ACCESS_DENIED);
  }
  stamp = StampOf(info);
  // The size is taken at its word only where the file is not sparse: a sparse file's size need
  // not be held anywhere.
  const std::uint64_t size = stamp.Size;
  const bool sizeHeld = size != 0 && size < SIZE_MAX / 2 &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) == 0;
  const std::size_t expected = sizeHeld ? static_cast<std::size_t>(size) : 0;
  return ReadToEnd(file.Get(), bytes, expected, spare != nullptr ? spare(expected) : 0);
}

FileStamp StampOfFile(const std::string& path) { return StampOfPath(Wide(path)); }

PlatformResult ReadStandardInput(std::string& bytes) {
  return ReadToEnd(::GetStdHandle(STD_INPUT_HANDLE), bytes);
}

PlatformResult ReadStandardInputSome(char* buffer, std::size_t size, std::size_t& read) {
  read = 0;
  DWORD got = 0;
  const DWORD room = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, room, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {};
    return PlatformResult::System(static_cast<int>(error));
  }
  read = got;
  return {};
}

PlatformResult WriteStandardOutput(std::string_view bytes) {
  return WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

PlatformResult WriteStandardError(std::string_view bytes) {
  return WriteAll(::GetStdHandle(STD_ERROR_HANDLE), bytes);
}

PlatformResult ReplaceRegularFile(const std::string& path, const FileStamp* readStamp,
                                  const std::function<bool(const ByteWriter& write)>& produce,
                                  FileStamp* writtenStamp) {
  // A full path: ReplaceFileW does not take every relative one.
  std::error_code ignored;
  std::wstring target = std::filesystem::absolute(Wide(path), ignored).wstring();
  if (target.empty()) target = Wide(path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) return LastError();
  if (exists) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {PlatformStatus::NotRegularFile, 0};
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return PlatformResult::System(ERROR_ACCESS_DENIED);
    }
    Handle probe(::CreateFileW(target.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (probe.Valid() && ::GetFileType(probe.Get()) != FILE_TYPE_DISK) {
      return {PlatformStatus::NotRegularFile, 0};
    }
  }
  if (readStamp != nullptr && (!exists || StampOfPath(target) != *readStamp)) {
    return {PlatformStatus::ChangedSinceRead, 0};
  }

  const std::filesystem::path targetPath(target);
  const std::filesystem::path folder =
      targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(L".");
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; created == INVALID_HANDLE_VALUE; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, std::size(name), L".mirvak-%lu-%u", ::GetCurrentProcessId(), attempt);
    temporary = (folder / name).wstring();
    created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE &&
        (::GetLastError() != ERROR_FILE_EXISTS || attempt > 100)) {
      return LastError();
    }
  }
  Handle file(created);
  TemporaryNameGuard cleanup(temporary);

  DWORD writeError = 0;
  const ByteWriter write = [&file, &writeError](std::string_view bytes) {
    const PlatformResult written = WriteAll(file.Get(), bytes);
    if (!written.Ok()) writeError = static_cast<DWORD>(written.ErrorCode);
    return written.Ok();
  };
  PlatformResult result;
  bool produced = false;
  try {
    produced = produce(write);
  } catch (...) {
    file.Close();
    ::DeleteFileW(temporary.c_str());
    throw;
  }
  if (!produced) {
    result =
        PlatformResult::System(static_cast<int>(writeError != 0 ? writeError : ERROR_WRITE_FAULT));
  } else if (!::FlushFileBuffers(file.Get())) {
    result = LastError();
  }
  if (!file.Close() && result.Ok()) result = LastError();
  if (result.Ok() && readStamp != nullptr && StampOfPath(target) != *readStamp) {
    result = {PlatformStatus::ChangedSinceRead, 0};
  }
  if (result.Ok()) {
    // Replacing keeps the old file's attributes and access rights; a new file is simply moved.
    const bool replaced =
        exists ? ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : ::MoveFileExW(temporary.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) result = LastError();
  }
  if (!result.Ok()) ::DeleteFileW(temporary.c_str());
  if (result.Ok() && writtenStamp != nullptr) *writtenStamp = StampOfPath(target);
  return result;
}

void BeginStopOnSignal(std::atomic<bool>* stop) {
  gStopTarget.store(stop);
  if (!gStopInstalled) gStopInstalled = ::SetConsoleCtrlHandler(RequestStop, TRUE) != 0;
}

void EndStopOnSignal() {
  if (gStopInstalled) ::SetConsoleCtrlHandler(RequestStop, FALSE);
  gStopInstalled = false;
  gStopTarget.store(nullptr);
}

int StopSignal() { return gStopSignal.load(); }

// The Windows heap keeps and reuses the blocks a process frees of its own accord.
void KeepFreedMemoryForReuse() {}

std::string SystemErrorText(int errorCode) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Error " + std::to_string(errorCode);
  std::string message = Utf8(std::wstring_view(text, length));
  ::LocalFree(text);
  return message;
}

std::vector<std::string> ProgramArguments(int, char**) {
  // The wide command line holds every name as typed; the narrow argv only what the code page can.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

}  // namespace mirvak
