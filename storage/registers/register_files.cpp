#include "storage/registers/register_files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/position/chessboard_id.h"
#include "platform/solver_error.h"
#include "platform/paths.h"
#include "problems/fen.h"
#include "storage/compression/lz4.h"
#include "storage/registers/safe_file.h"
#include "storage/registers/shell_services.h"
#include "storage/registers/temporary_register.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kCompressedSaveBufferCap = uint64_t(1) << 30;
constexpr uint32_t kLoadLogLinesPerOpen = 65536;

void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void EncodeRecord(uint8_t* out, const TChessboardRegisterEntry& entry) {
  WriteU16(out, entry.MovesMate);
  WriteU16(out + 2, entry.MovesNoMate);
  std::memcpy(out + 4, entry.item.m_aBoard, 64);
}

void EncodeSeparator(uint8_t* out, int64_t key) {
  std::memset(out, 0xFF, 4);
  uint64_t bits = uint64_t(key);
  for (int i = 0; i < 8; ++i) out[4 + i] = uint8_t(bits >> (8 * i));
}

bool IsSeparator(const uint8_t* unit) { return unit[0] == 0xFF && unit[1] == 0xFF && unit[2] == 0xFF && unit[3] == 0xFF; }

int64_t SeparatorKey(const uint8_t* unit) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(unit[4 + i]) << (8 * i);
  return int64_t(bits);
}

// Whether `written` has come within one record of the limit.
bool LimitReached(uint64_t written, uint64_t limit) { return written + (kSavedRecordSize - 1) >= limit; }

template <typename F>
bool ForEachEntryUntil(TRegisterCombinedMap& store, F&& f) {
  for (uint32_t i = 0; i < store.BucketCount(); ++i) {
    TRegisterBucket& bucket = store.BucketAt(i);
    if (bucket.IsEmpty()) continue;
    if (bucket.IsSorted()) {
      for (const TChessboardRegisterEntry& entry : *bucket.Sorted())
        if (!f(entry)) return false;
    } else {
      for (const TChessboardRegisterEntry& entry : *bucket.Unsorted())
        if (!f(entry)) return false;
    }
  }
  return true;
}

bool WriteSeparator(TRegisterRecordSink& sink, int64_t key, uint64_t& written) {
  uint8_t separator[kSavedSeparatorSize];
  EncodeSeparator(separator, key);
  switch (sink.Write(separator, sizeof separator)) {
    case TRegisterRecordSink::TResult::Failed:
      throw SolverError("Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact");
    case TRegisterRecordSink::TResult::NoRoom:
      return false;
    case TRegisterRecordSink::TResult::Written:
      break;
  }
  written += kSavedSeparatorSize;
  return true;
}

bool SaveStorePass(TTemporaryChessboardRegisterBase& reg, TRegisterRecordSink& sink, uint64_t limit,
                   uint64_t& written, int g) {
  CSharedSpinHold hold(reg.m_StoreLock);
  return SaveExact(reg.m_Store, sink, limit, written, g);
}

bool SaveAllPasses(TAggregatedTemporaryChessboardRegister* reg, TRegisterRecordSink& sink, uint64_t limit,
                   uint64_t& written, int D, int* failingDepth) {
  for (int g = D; g > 0; g -= 2) {
    if (!SaveExact(reg, sink, limit, written, g)) {
      if (failingDepth != nullptr) *failingDepth = g;
      return false;
    }
  }
  return true;
}

// ---- loading ----

// Bytes of a saved register, from the file or from decoded memory.
class TRecordSource {
 public:
  virtual ~TRecordSource() = default;
  // Up to `size` bytes; fewer only at the end of the data.
  virtual size_t Read(uint8_t* out, size_t size) = 0;
};

class TFileSource : public TRecordSource {
 public:
  TFileSource(std::FILE* file, uint64_t length) : m_pFile(file), m_nLeft(length) {}
  size_t Read(uint8_t* out, size_t size) override {
    size_t wanted = size_t(std::min<uint64_t>(size, m_nLeft));
    size_t got = wanted == 0 ? 0 : std::fread(out, 1, wanted, m_pFile);
    if (got < wanted && std::ferror(m_pFile))
      throw SolverError("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
    m_nLeft -= got;
    return got;
  }

 private:
  std::FILE* m_pFile;
  uint64_t m_nLeft;
};

class TMemorySource : public TRecordSource {
 public:
  explicit TMemorySource(const std::vector<uint8_t>& data) : m_Data(data) {}
  size_t Read(uint8_t* out, size_t size) override {
    size_t n = std::min(size, m_Data.size() - m_nPos);
    if (n != 0) std::memcpy(out, m_Data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }

 private:
  const std::vector<uint8_t>& m_Data;
  size_t m_nPos = 0;
};

bool HoldsUnknownBlackMan(const uint8_t* board) {
  for (int sq = 0; sq < 64; ++sq)
    if (board[sq] != 0 && FigureCodeToFENLetter(board[sq]) == 'e') return true;
  return false;
}

// The insertion protocol of the loader for the main store: evict when the
// register is full and drop the record when it stays full.
void InsertLoadedRespectingCapacity(TAggregatedTemporaryChessboardRegister* reg, uint16_t n,
                                    const TChessboardRegisterItem& item, bool bThereIsMate) {
  uint32_t cap = reg->m_nMaxItems.load(std::memory_order_relaxed);
  if (reg->GetItemCount() >= cap) {
    if (cap != 0) EmptySomeDataWhenRegisterFull(reg, false);
    if (reg->GetItemCount() >= cap) return;
  }
  reg->InsertLoaded(n, item, bThereIsMate);
}

class TRegisterLoader {
 public:
  TRegisterLoader(TAggregatedTemporaryChessboardRegister* reg, bool log) : m_pReg(reg), m_bLog(log) {}

  // Reads units until the data ends; false when an invalid position was seen.
  bool Run(TRecordSource& source) {
    uint8_t unit[kSavedRecordSize];
    bool first = true;
    while (source.Read(unit, kSavedRecordSize) == kSavedRecordSize) {
      if (first && std::all_of(unit, unit + 66, [](uint8_t b) { return b == 0; })) {
        first = false;
        continue;  // a leading empty unit
      }
      first = false;
      if (!SkipSeparators(source, unit)) break;
      FileRecord(unit);
    }
    return !m_bInvalidPosition;
  }

 private:
  // Separators set the key; the unit then starts 12 bytes later. False when the data ends.
  bool SkipSeparators(TRecordSource& source, uint8_t* unit) {
    while (IsSeparator(unit)) {
      m_nKey = SeparatorKey(unit);
      std::memmove(unit, unit + kSavedSeparatorSize, kSavedRecordSize - kSavedSeparatorSize);
      uint8_t* tail = unit + kSavedRecordSize - kSavedSeparatorSize;
      if (source.Read(tail, kSavedSeparatorSize) < kSavedSeparatorSize) return false;
    }
    return true;
  }

  void FileRecord(const uint8_t* unit) {
    uint16_t m = ReadU16(unit);
    uint16_t k = ReadU16(unit + 2);
    const uint8_t* board = unit + 4;
    if (HoldsUnknownBlackMan(board)) m_bInvalidPosition = true;
    uint32_t heur = uint32_t(uint64_t(m_nKey));
    uint32_t heurParams = uint32_t(uint64_t(m_nKey) >> 32);
    TChessboardRegisterItem item = TChessboardRegisterItem::FromBoard(board);
    if (m_nKey != 0 && (m != 0 || k != 0) && !SubRegisterAffordable()) {
      m_bInvalidPosition = true;  // more heuristic states than the memory allows
      m = k = 0;
    }
    if (m_nKey != 0) std::memcpy(m_Scratch.m_aBoard, board, 64);
    if (m != 0) {
      if (m_nKey != 0) {
        InsertIntoSubRegisterWithMateFlag(m_pReg, m, &m_Scratch, heur, heurParams, false);
      } else {
        InsertLoadedRespectingCapacity(m_pReg, m, item, true);
      }
    }
    if (k != 0) {
      if (m_nKey != 0) {
        InsertIntoSubRegisterWithMateFlag(m_pReg, k, &m_Scratch, heur, heurParams, true);
      } else {
        InsertLoadedRespectingCapacity(m_pReg, k, item, false);
      }
    }
    if (m_bLog) LogTmpRegLoadRecord(m, k, int32_t(heur), int32_t(heurParams), board);
  }

  // Every sub-register brings a bucket array of its own, so a damaged file
  // naming ever new keys could ask for far more memory than its records:
  // new sub-registers are made only while their arrays fit the memory limit.
  bool SubRegisterAffordable() {
    CSharedSpinHold hold(m_pReg->m_Lock);
    if (m_pReg->m_mapSubRegisters.count(m_nKey) != 0) return true;
    uint64_t arrayBytes = uint64_t(std::max<uint32_t>(m_pReg->m_nSubBucketCount.load(), 1)) * sizeof(TRegisterBucket);
    uint64_t arrays = uint64_t(m_pReg->m_mapSubRegisters.size()) + 1;
    return arrays * arrayBytes <= m_pReg->m_qwUsableMemory.load(std::memory_order_relaxed);
  }

  TAggregatedTemporaryChessboardRegister* m_pReg;
  bool m_bLog;
  int64_t m_nKey = 0;
  bool m_bInvalidPosition = false;
  TChessboard m_Scratch{false};
};

std::vector<uint8_t> ReadCompressedFile(std::FILE* file, const uint8_t magic[4], uint64_t fileLength) {
  if (fileLength < 4) throw SolverError("Error reading file");
  std::vector<uint8_t> packed;
  try {
    packed.resize(size_t(fileLength) + 16);
  } catch (const std::exception&) {
    throw SolverError("Error allocating memory");
  }
  std::memcpy(packed.data(), magic, 4);
  size_t rest = size_t(fileLength - 4);
  if (rest != 0 && std::fread(packed.data() + 4, 1, rest, file) != rest) throw SolverError("Error reading file");
  std::vector<uint8_t> decoded;
  if (!DecompressLZ4Data(packed.data(), size_t(fileLength), decoded))
    throw SolverError("An error occurred during LZ4 decompression.");
  return decoded;
}

// A copy of the decoded bytes for inspection; a failure only costs the copy.
void WriteDecodedCopy(const std::vector<uint8_t>& decoded) {
  TSafeFileWriter writer(platform::ToLocalPath(".\\UncompressedTmpRegLoadData.tmpReg"));
  writer.Write(decoded.data(), decoded.size());
  writer.Commit(false);
}

bool LoadRegister(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file, uint32_t bucketCount,
                  uint64_t fileLength, bool log) {
  SetBucketCount(reg, bucketCount, true);
  long start = std::ftell(file);
  uint8_t magic[4];
  if (std::fread(magic, 1, 4, file) < 4) throw SolverError("Error - data file is empty.");
  if (IsLZ4Magic(magic, 4)) {
    std::vector<uint8_t> decoded = ReadCompressedFile(file, magic, fileLength);
    if (log) WriteDecodedCopy(decoded);
    TMemorySource source(decoded);
    return TRegisterLoader(reg, log).Run(source);
  }
  if (start < 0 || std::fseek(file, start, SEEK_SET) != 0)
    throw SolverError("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
  TFileSource source(file, fileLength);
  return TRegisterLoader(reg, log).Run(source);
}

}  // namespace

TRegisterRecordSink::TResult TFileRecordSink::Write(const uint8_t* data, size_t size) {
  return std::fwrite(data, 1, size, m_pFile) == size ? TResult::Written : TResult::Failed;
}

TRegisterRecordSink::TResult TBufferRecordSink::Write(const uint8_t* data, size_t size) {
  if (size > m_nCapacity - m_nUsed) return TResult::NoRoom;
  std::memcpy(m_pBuffer + m_nUsed, data, size);
  m_nUsed += size;
  return TResult::Written;
}

bool SaveExact(TRegisterCombinedMap& store, TRegisterRecordSink& sink, uint64_t limit, uint64_t& written, int g) {
  uint8_t record[kSavedRecordSize];
  return ForEachEntryUntil(store, [&](const TChessboardRegisterEntry& entry) {
    if (!BelongsToPass(entry.MovesMate, entry.MovesNoMate, g)) return true;
    EncodeRecord(record, entry);
    switch (sink.Write(record, sizeof record)) {
      case TRegisterRecordSink::TResult::Failed:
        throw SolverError("Cannot write to file in TRegisterCombinedMap::SaveExact");
      case TRegisterRecordSink::TResult::NoRoom:
        return false;
      case TRegisterRecordSink::TResult::Written:
        break;
    }
    written += kSavedRecordSize;
    return !LimitReached(written, limit);
  });
}

bool SaveExact(TAggregatedTemporaryChessboardRegister* reg, TRegisterRecordSink& sink, uint64_t limit,
               uint64_t& written, int g) {
  if (!WriteSeparator(sink, 0, written) || !SaveStorePass(*reg, sink, limit, written, g)) return false;
  CSharedSpinHold hold(reg->m_Lock);
  for (const auto& [key, sub] : reg->m_mapSubRegisters) {
    if (sub == nullptr) continue;
    if (!WriteSeparator(sink, key, written) || !SaveStorePass(*sub, sink, limit, written, g)) return false;
  }
  return true;
}

bool SaveTemporaryRegister(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file, uint64_t limit,
                           uint64_t& written, int D, int* failingDepth) {
  TFileRecordSink sink(file);
  return SaveAllPasses(reg, sink, limit, written, D, failingDepth);
}

bool SaveTemporaryRegisterToBuffer(TAggregatedTemporaryChessboardRegister* reg, uint8_t* buffer, uint64_t limit,
                                   uint64_t& written, int D, int* failingDepth) {
  // The buffer holds `limit` bytes; what is already written is taken as used.
  if (written > limit) written = limit;
  TBufferRecordSink sink(buffer + written, size_t(limit - written));
  return SaveAllPasses(reg, sink, limit, written, D, failingDepth);
}

bool LoadTemporaryRegister(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file, uint32_t bucketCount,
                           uint64_t fileLength) {
  return LoadRegister(reg, file, bucketCount, fileLength, true);
}

bool LoadTemporaryRegisterQuiet(TAggregatedTemporaryChessboardRegister* reg, std::FILE* file,
                                uint32_t bucketCount, uint64_t fileLength) {
  return LoadRegister(reg, file, bucketCount, fileLength, false);
}

void LogTmpRegLoadRecord(uint16_t movesMate, uint16_t movesNoMate, int32_t keyLow, int32_t keyHigh,
                         const uint8_t board[64]) {
  static std::mutex lock;
  static std::FILE* log = nullptr;
  static uint64_t lines = 0;
  TChessboard scratch(false);
  std::memcpy(scratch.m_aBoard, board, 64);
  std::string placement = GetFENString(&scratch, true);
  std::lock_guard guard(lock);
  if (log == nullptr) log = std::fopen(platform::ToLocalPath(".\\TmpRegLoad.log").c_str(), "ab");
  if (log == nullptr) return;
  if (lines == 0) std::fputs("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n", log);
  std::fprintf(log, "%d,%d,%d,%d,%s\n", int(int16_t(movesMate)), int(int16_t(movesNoMate)), int(keyLow), int(keyHigh),
               placement.c_str());
  std::fflush(log);
  if (++lines % kLoadLogLinesPerOpen == 0) {
    std::fclose(log);
    log = nullptr;
  }
}

std::filesystem::path SavedTemporaryRegisterPath(const TChessboard* startPosition) {
  TChessboardId id;
  BuildChessboardId(&id, startPosition->m_aBoard);
  std::string text = ToAlphanum6(id);
  return platform::DataFolder() / "SavedTmpRegisterData" / (text + "." + GetCaseSignature(text) + ".tmpReg");
}

namespace {

bool SavePlain(TAggregatedTemporaryChessboardRegister* reg, TSafeFileWriter& writer, uint64_t limit, int D,
               TRegisterSaveOutcome& outcome) {
  outcome.everything = SaveTemporaryRegister(reg, writer.File(), limit, outcome.bytes, D, &outcome.failingDepth);
  return true;
}

// False when the buffer could not be had (the caller then saves plain).
bool SaveCompressed(TAggregatedTemporaryChessboardRegister* reg, TSafeFileWriter& writer, uint64_t megabytes,
                    int D, TRegisterSaveOutcome& outcome) {
  uint64_t size = megabytes > kCompressedSaveBufferCap / (5 * kMiB) ? kCompressedSaveBufferCap : megabytes * 5 * kMiB;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(std::max<uint64_t>(size, 1))]);
  if (!buffer) return false;
  outcome.everything = SaveTemporaryRegisterToBuffer(reg, buffer.get(), size, outcome.bytes, D, &outcome.failingDepth);
  if (outcome.bytes == 0) return true;
  std::vector<uint8_t> packed;
  if (!CompressTemporaryRegisterData(buffer.get(), size_t(outcome.bytes), packed))
    throw SolverError("Cannot compress the register data");
  if (!writer.Write(packed.data(), packed.size()))
    throw SolverError("Cannot write to file in TRegisterCombinedMap::SaveExact");
  return true;
}

}  // namespace

TRegisterSaveOutcome SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister* reg,
                                               const std::filesystem::path& path, uint64_t megabytes, int plies,
                                               bool compress) {
  TRegisterSaveOutcome outcome;
  TSafeFileWriter writer(path);
  if (!writer.IsOpen()) {
    outcome.error = "Cannot open file " + path.string();
    return outcome;
  }
  int D = FirstSavePass(plies);
  uint64_t limit = megabytes > (UINT64_MAX >> 20) ? UINT64_MAX : megabytes * kMiB;
  try {
    if (!compress || !SaveCompressed(reg, writer, megabytes, D, outcome)) SavePlain(reg, writer, limit, D, outcome);
  } catch (const SolverError& error) {
    outcome.error = error.Message();
    return outcome;
  }
  outcome.written = writer.Commit(false);
  if (!outcome.written) outcome.error = "Cannot write file " + path.string();
  return outcome;
}

bool LoadTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister* reg, const std::filesystem::path& path,
                               int plies, bool logRecords) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw SolverError("Cannot open file " + path.string());
  std::error_code ec;
  uint64_t length = std::filesystem::file_size(path, ec);
  if (ec) throw SolverError("Error reading file");
  uint32_t buckets = BucketCountForDepth(uint16_t(std::max(plies, 0)));
  return logRecords ? LoadTemporaryRegister(reg, file.get(), buckets, length)
                    : LoadTemporaryRegisterQuiet(reg, file.get(), buckets, length);
}
