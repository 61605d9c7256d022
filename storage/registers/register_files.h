// Saved temporary registers (".tmpReg"): the main store and every
// sub-register as runs of 68-byte records (MovesMate u16, MovesNoMate u16,
// the 64 board bytes), deepest results first, each run opened by a 12-byte
// separator (0xFFFFFFFF and the store key: 0 for the main store, else
// (HeurParams << 32) | Heur). A compressed file holds the same bytes as an
// "LZ4 " unit or an "lz4 " container.
//
// Files are untrusted: loading checks every read against the real size and
// reports damage with the texts below; saving reports every failed write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class TRegisterCombinedMap;
class TAggregatedTemporaryChessboardRegister;
struct TChessboard;

inline constexpr size_t kSavedRecordSize = 68;
inline constexpr size_t kSavedSeparatorSize = 12;

// Where the records of a save go: a file or a fixed buffer.
class TRegisterRecordSink {
 public:
  enum class TResult { Written, NoRoom, Failed };
  virtual ~TRegisterRecordSink() = default;
  virtual TResult Write(const uint8_t* data, size_t size) = 0;
};

class TFileRecordSink : public TRegisterRecordSink {
 public:
  explicit TFileRecordSink(std::FILE* file) : m_pFile(file) {}
  TResult Write(const uint8_t* data, size_t size) override;

 private:
  std::FILE* m_pFile;
};

// Never writes past the buffer's end: a unit that does not fit is refused.
class TBufferRecordSink : public TRegisterRecordSink {
 public:
  TBufferRecordSink(uint8_t* buffer, size_t capacity) : m_pBuffer(buffer), m_nCapacity(capacity) {}
  TResult Write(const uint8_t* data, size_t size) override;
  size_t Used() const { return m_nUsed; }

 private:
  uint8_t* m_pBuffer;
  size_t m_nCapacity;
  size_t m_nUsed = 0;
};

// The largest odd depth not above the plies: the first pass of a save.
inline int FirstSavePass(int plies) { return ((plies + 1) & ~1) - 1; }

// Whether an entry (m = MovesMate, k = MovesNoMate) is written in pass g.
inline bool BelongsToPass(uint16_t m, uint16_t k, int g) {
  return (k == g || (m == g && g >= k)) && g >= m;
}

// Appends the store's records of pass g; false when `written` came within a
// record of `limit` (or the sink had no room). A failed write throws a
// SolverError "Cannot write to file in TRegisterCombinedMap::SaveExact". The caller
// holds the store's lock.
bool SaveExact(TRegisterCombinedMap& store, TRegisterRecordSink& sink, uint64_t limit, uint64_t& written,
               int g);
// One pass over the register: separator and records of the main store, then
// of each sub-register in key order. A failed separator write throws
// a SolverError "Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact".
bool SaveExact(TAggregatedTemporaryChessboardRegister* reg, TRegisterRecordSink& sink, uint64_t limit,
               uint64_t& written, int g);

// The passes D, D - 2, ... down to 1 or 2. True when everything fitted; else
// false with the depth of the pass that reached the limit.
bool SaveTemporaryRegister(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file, uint64_t limit,
                           uint64_t& written, int D, int* failingDepth);
bool SaveTemporaryRegisterToBuffer(TAggregatedTemporaryChessboardRegister* reg, uint8_t* buffer, uint64_t limit,
                                   uint64_t& written, int D, int* failingDepth);

// Adds the records of a saved file (plain or compressed) of `fileLength`
// bytes to the register, after giving it `bucketCount` buckets. False when
// the file held a position with a man of unknown kind. Throws a SolverError
// with "Error - data file is empty.", "Error allocating memory", "Error
// reading file", "An error occurred during LZ4 decompression." and "Error
// reading file in TAggregatedTemporaryChessboardRegister::Load"; records
// read before the failure stay in the register.
// LoadTemporaryRegister also writes every record to "TmpRegLoad.log" and a
// compressed file's decoded bytes to "UncompressedTmpRegLoadData.tmpReg" (in
// the working folder); LoadTemporaryRegisterQuiet does neither.
bool LoadTemporaryRegister(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file, uint32_t bucketCount,
                           uint64_t fileLength);
bool LoadTemporaryRegisterQuiet(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file,
                                uint32_t bucketCount, uint64_t fileLength);

// One line of "TmpRegLoad.log" (the header line first in a process).
void LogTmpRegLoadRecord(uint16_t movesMate, uint16_t movesNoMate, int32_t keyLow, int32_t keyHigh,
                         const uint8_t board[64]);

// ---- the save and load commands ----

// DataFolder()/SavedTmpRegisterData/<id text>.<case signature>.tmpReg of the start position.
std::filesystem::path SavedTemporaryRegisterPath(const TChessboard* startPosition);

struct TRegisterSaveOutcome {
  bool written = false;     // the file is complete on disk
  bool everything = false;  // every pass fitted within the limit
  int failingDepth = 0;     // pass that reached the limit (when !everything)
  uint64_t bytes = 0;       // bytes of records and separators (before compression)
  std::string error;        // why the file was not written
};

// Saves the register of a problem of `plies` plies: at most `megabytes` MiB
// of records, plain or compressed (a compressed save collects up to five
// times as much and falls back to plain when that memory is not available).
// The file is written under a temporary name and replaces `path` only when
// complete.
TRegisterSaveOutcome SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister* reg,
                                               const std::filesystem::path& path, uint64_t megabytes, int plies,
                                               bool compress);

// Loads a saved file into the register of a problem of `plies` plies (the
// bucket count follows the depth). Throws SolverErrors with the texts of
// LoadTemporaryRegister and "Cannot open file " + path.
bool LoadTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister* reg, const std::filesystem::path& path,
                               int plies, bool logRecords);
