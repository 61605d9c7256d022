// Small file and system functions of the shell: moving a file aside to a
// ".BAK" name before it is replaced, numbered problem files in the start
// folder's "tmp" folder, reading a whole file, creating an empty file, a
// cached folder test and widening a file of byte entries to 16-bit entries.
// None shows a message: each reports by its result.
//
// Provided elsewhere and used as they are:
// - moving a file to path + ".BAK", replacing an older backup (the variant
//   the collection writer uses): RenameToBAKFile(path), storage/registers/safe_file.h;
// - the machine's memory and processors: platform/machine.h;
// - the saved temporary register's file, "<id>.<case>.tmpReg":
//   SavedTemporaryRegisterPath, storage/registers/register_files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

// Moves an existing file (not a folder) aside: to path + ".BAK"; with
// `deleteOlderBackup` an older backup of that name is replaced, otherwise it
// stays and the file goes to the first free name of path + ".BAK1", ".BAK2",
// ... A name counts as taken when anything but a folder stands under it. The
// file is never moved over an existing backup it should keep. True when the
// file was moved or there was nothing to move.
bool RenameToBAKFile(const std::string& path, bool deleteOlderBackup);

// Creates StartFolder()/tmp/<base><n>.cp (".cpx" with `cpxExtension`) for
// the first n = 1, 2, ... whose name is free, creating "tmp" when missing.
// With a text the file holds "UTF-8", an empty line and the text in UTF-8.
// On success `base` becomes the created file's path; on failure nothing is
// left behind and `base` is unchanged.
bool CreateNumberedTmpFile(std::string& base, const std::optional<std::wstring>& text, bool cpxExtension);

// Reads the whole file into `data` (replaced). False, with `data` emptied,
// when the file is missing, empty, larger than `maxBytes`, or cannot be read
// completely.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxBytes = UINT64_MAX);

// Creates an empty file when nothing stands under the path; true only when
// it created one (an existing file or a folder gives false).
bool CreateEmptyFileIfMissing(const std::string& path);

// Whether the path names a folder; the answer is remembered for the rest of
// the process (any thread).
bool IsDirectoryCached(const std::string& path);

// Rewrites a file of one-byte entries as two-byte little-endian entries: the
// data file first moves to `backupPath` (an older file there goes aside with
// RenameToBAKFile, keeping older backups), then the data file is written
// again from it. On any failure the data file is restored from the backup
// and false is returned; on success the old bytes stay under `backupPath`.
bool WidenByteFileToWords(const std::string& dataPath, const std::string& backupPath);

// The same with the write step given: returns the bytes it wrote (tests make
// it fail part-way).
using TWriteBytes = std::function<size_t(const void* data, size_t size, std::FILE* file)>;
bool WidenByteFileToWords(const std::string& dataPath, const std::string& backupPath, const TWriteBytes& write);

// Total physical memory in bytes.
inline uint64_t GetTotalPhysicalMemory() { return platform::PhysicalMemoryBytes(); }
