#include "storage/registers/safe_file.h"

#include <atomic>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

TSafeFileWriter::TSafeFileWriter(fs::path target) : m_Target(std::move(target)) {
  std::error_code ec;
  if (m_Target.has_parent_path()) fs::create_directories(m_Target.parent_path(), ec);
  // Unique per writer: two writers of one target (two problems with the same
  // start position) never share their unfinished file.
  static std::atomic<uint64_t> s_nWriters{0};
  m_Temporary = m_Target;
  m_Temporary += ".part" + std::to_string(::getpid()) + "_" + std::to_string(s_nWriters.fetch_add(1));
  m_pFile = std::fopen(m_Temporary.c_str(), "wb");
  m_bFailed = m_pFile == nullptr;
}

TSafeFileWriter::~TSafeFileWriter() {
  if (m_pFile == nullptr) return;
  std::fclose(m_pFile);
  std::error_code ec;
  fs::remove(m_Temporary, ec);
}

bool TSafeFileWriter::Write(const void* data, size_t size) {
  if (m_bFailed || m_pFile == nullptr) return false;
  if (size != 0 && std::fwrite(data, 1, size, m_pFile) != size) m_bFailed = true;
  return !m_bFailed;
}

bool TSafeFileWriter::Commit(bool keepBackup) {
  if (m_pFile == nullptr) return false;
  bool ok = !m_bFailed && std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
  ok = std::fclose(m_pFile) == 0 && ok;
  m_pFile = nullptr;
  std::error_code ec;
  if (ok && keepBackup) ok = RenameToBAKFile(m_Target);
  if (ok) {
    fs::rename(m_Temporary, m_Target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(m_Temporary, ec);
  return ok;
}

bool RenameToBAKFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return true;
  fs::path backup = path;
  backup += ".BAK";
  fs::rename(path, backup, ec);
  return !ec;
}
