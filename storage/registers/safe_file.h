// Files that replace an older version only once they are completely written:
// the data goes to a temporary name beside the target, every write and the
// close are checked, and only then is the target replaced (optionally keeping
// the old one as ".BAK").
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

class TSafeFileWriter {
 public:
  // Creates the target's folder when missing and opens the temporary file.
  explicit TSafeFileWriter(std::filesystem::path target);
  ~TSafeFileWriter();  // an uncommitted file is removed
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  bool IsOpen() const { return m_pFile != nullptr; }
  // False (and every later write false) once a write has failed.
  bool Write(const void* data, size_t size);
  std::FILE* File() const { return m_pFile; }
  // Closes and moves the file to the target; with keepBackup an existing
  // target becomes target + ".BAK" first. False when anything failed.
  bool Commit(bool keepBackup);

 private:
  std::filesystem::path m_Target;
  std::filesystem::path m_Temporary;
  std::FILE* m_pFile = nullptr;
  bool m_bFailed = false;
};

// Renames an existing regular file to path + ".BAK" (an older backup is
// replaced). True when there was nothing to rename or the rename worked.
bool RenameToBAKFile(const std::filesystem::path& path);
