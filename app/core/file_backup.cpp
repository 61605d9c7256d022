#include "app/core/file_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "app/core/start_folder.h"
#include "platform/text.h"
#include "storage/registers/safe_file.h"

namespace fs = std::filesystem;

namespace {

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// Anything but a folder stands under the name (a dangling link counts).
bool IsTakenName(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return false;
  if (S_ISLNK(info.st_mode)) {
    struct stat target {};
    return ::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode);
  }
  return true;
}

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

enum class TMoveResult { Moved, TargetExists, Failed };

// Renames without ever replacing what stands under `to`.
TMoveResult MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TMoveResult::Moved;
  if (errno == EEXIST) return TMoveResult::TargetExists;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return TMoveResult::Failed;
  // The file system cannot rename without replacing: a hard link fails on an
  // existing name, and the old name goes only once the new one stands.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return TMoveResult::Moved;
  }
  if (errno == EEXIST) return TMoveResult::TargetExists;
  if (IsTakenName(to) || fs::exists(to)) return TMoveResult::TargetExists;
  return std::rename(from.c_str(), to.c_str()) == 0 ? TMoveResult::Moved : TMoveResult::Failed;
}

// Names with a number never need more; the bound only ends a loop that
// something outside keeps feeding.
constexpr int kMaxNumberedNames = 1000000;

}  // namespace

bool RenameToBAKFile(const std::string& path, bool deleteOlderBackup) {
  if (path.empty() || !IsExistingFile(path)) return true;
  // The rename replaces an older backup in one step: the file is never lost.
  if (deleteOlderBackup) return RenameToBAKFile(fs::path(path));
  const std::string backup = path + ".BAK";
  for (int number = 0; number <= kMaxNumberedNames; ++number) {
    const std::string candidate = number == 0 ? backup : backup + std::to_string(number);
    if (IsTakenName(candidate)) continue;
    switch (MoveWithoutReplacing(path, candidate)) {
      case TMoveResult::Moved:
        return true;
      case TMoveResult::TargetExists:
        continue;  // a folder, or a name that appeared meanwhile
      case TMoveResult::Failed:
        return false;
    }
  }
  return false;
}

bool CreateNumberedTmpFile(std::string& base, const std::optional<std::wstring>& text, bool cpxExtension) {
  // The base becomes part of a file name: no folder parts, no zero bytes.
  if (base.find('/') != std::string::npos || base.find('\0') != std::string::npos || base == "." ||
      base == "..")
    return false;
  const fs::path folder = fs::path(StartFolder()) / "tmp";
  std::error_code error;
  if (!fs::is_directory(folder, error)) fs::create_directory(folder, error);
  std::string contents;
  if (text) contents = "UTF-8\n\n" + platform::WideToUtf8(*text);
  const std::string extension = cpxExtension ? ".cpx" : ".cp";
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const std::string candidate = (folder / (base + std::to_string(number) + extension)).string();
    const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    size_t written = 0;
    bool failed = false;
    while (written < contents.size()) {
      const ssize_t count = ::write(descriptor, contents.data() + written, contents.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        failed = true;
        break;
      }
      written += static_cast<size_t>(count);
    }
    if (::close(descriptor) != 0) failed = true;
    if (failed) {
      ::unlink(candidate.c_str());
      return false;
    }
    base = candidate;
    return true;
  }
  return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxBytes) {
  data.clear();
  TFilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  struct stat info {};
  if (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size > maxBytes || size > data.max_size()) return false;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    data.clear();
    return false;
  }
  if (std::fread(data.data(), 1, data.size(), file.get()) != data.size()) {
    data.clear();
    return false;
  }
  return true;
}

bool CreateEmptyFileIfMissing(const std::string& path) {
  if (path.empty()) return false;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

bool IsDirectoryCached(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, bool> cache;
  {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = cache.find(path);
    if (found != cache.end()) return found->second;
  }
  std::error_code error;
  const bool folder = fs::is_directory(path, error) && !error;
  std::lock_guard<std::mutex> guard(lock);
  cache[path] = folder;
  return folder;
}

bool WidenByteFileToWords(const std::string& dataPath, const std::string& backupPath) {
  return WidenByteFileToWords(dataPath, backupPath, [](const void* data, size_t size, std::FILE* file) {
    return std::fwrite(data, 1, size, file);
  });
}

bool WidenByteFileToWords(const std::string& dataPath, const std::string& backupPath, const TWriteBytes& write) {
  if (dataPath.empty() || backupPath.empty() || dataPath == backupPath || !IsExistingFile(dataPath)) return false;
  if (IsTakenName(backupPath)) {
    RenameToBAKFile(backupPath, false);
    if (IsTakenName(backupPath)) return false;  // never write over an older backup
  }
  if (MoveWithoutReplacing(dataPath, backupPath) != TMoveResult::Moved) return false;

  // Puts the byte data back under its own name; whatever was written goes.
  const auto restore = [&]() {
    std::error_code error;
    fs::remove(dataPath, error);
    fs::rename(backupPath, dataPath, error);
  };

  TFilePtr source(std::fopen(backupPath.c_str(), "rb"));
  if (!source) {
    restore();
    return false;
  }
  const int descriptor = ::open(dataPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  TFilePtr target(descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb"));
  if (!target) {
    if (descriptor >= 0) ::close(descriptor);
    source.reset();
    if (descriptor >= 0) restore();
    else {
      std::error_code error;  // the data name is not ours: leave it, bring the bytes back only if free
      if (!IsTakenName(dataPath)) fs::rename(backupPath, dataPath, error);
    }
    return false;
  }

  constexpr size_t kReadChunk = 16u << 20;
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  try {
    input.resize(kReadChunk);
    output.resize(2 * kReadChunk);
  } catch (const std::bad_alloc&) {
    target.reset();
    source.reset();
    restore();
    return false;
  }

  bool failed = false;
  while (true) {
    const size_t count = std::fread(input.data(), 1, input.size(), source.get());
    if (count == 0) {
      failed = std::ferror(source.get()) != 0;
      break;
    }
    for (size_t i = 0; i < count; ++i) {
      output[2 * i] = input[i];
      output[2 * i + 1] = 0;
    }
    if (write(output.data(), 2 * count, target.get()) != 2 * count) {
      failed = true;
      break;
    }
  }
  source.reset();
  if (std::fclose(target.release()) != 0) failed = true;
  if (failed) {
    restore();
    return false;
  }
  return true;
}
