#include "storage/compression/lz4.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/machine.h"
#include "platform/thread.h"

namespace {

constexpr uint32_t kChainCount = 65536;
constexpr uint16_t kChainGrowLimit = 2047;  // a chain longer than this ...
constexpr uint16_t kChainKeep = 2032;       // ... keeps its newest positions
constexpr size_t kMinMatch = 4;
constexpr size_t kShortOffsetLimit = 16;     // nearer matches never outrun their offset
constexpr size_t kLastLiterals = 5;          // a block ends with at least 5 literals
constexpr size_t kLastMatchStart = 12;       // and no match starts in its last 12 bytes
constexpr uint32_t kWindow = 0xFFFF;         // 2-byte offsets
constexpr uint32_t kExtendedWindow = 0xFFFFFF;  // 3-byte offsets of LZ4e
constexpr size_t kExtendedMatchMin = 19;     // a 3-byte offset needs the match nibble 15

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t ChainOf(uint32_t v) { return ((v >> 15) ^ v) & 0xFFFF; }

struct TMatch {
  size_t length = 0;
  size_t offset = 0;
};

// Positions indexed by the four bytes starting there, one chain per hash;
// links older than the window are never followed.
class TMatchFinder {
 public:
  TMatchFinder(const uint8_t* data, size_t length, bool extended)
      : m_pData(data),
        m_nLength(length),
        m_nWindow(extended ? kExtendedWindow : kWindow),
        m_bExtended(extended),
        m_Heads(kChainCount, 0),
        m_Counts(kChainCount, 0),
        m_Links(std::max<size_t>(1, std::min<size_t>(length, size_t(m_nWindow) + 1)), 0) {}

  void Insert(size_t pos) {
    if (pos + 4 > m_nLength) return;
    uint32_t chain = ChainOf(ReadU32(m_pData + pos));
    m_Links[pos % m_Links.size()] = m_Heads[chain];
    m_Heads[chain] = uint32_t(pos + 1);
    if (++m_Counts[chain] > kChainGrowLimit) m_Counts[chain] = kChainKeep;
  }

  // Longest match for `pos` of at most `maxLength` bytes; the nearer one wins a tie.
  TMatch Find(size_t pos, size_t maxLength) const {
    TMatch best;
    if (maxLength < kMinMatch) return best;
    uint32_t value = ReadU32(m_pData + pos);
    uint32_t chain = ChainOf(value);
    uint32_t link = m_Heads[chain];
    for (uint32_t seen = 0; seen < m_Counts[chain] && link != 0; ++seen) {
      size_t cand = link - 1;
      size_t distance = pos - cand;
      if (distance > m_nWindow) break;
      link = m_Links[cand % m_Links.size()];
      if (distance < kMinMatch || ReadU32(m_pData + cand) != value) continue;
      size_t cap = distance < kShortOffsetLimit ? std::min(maxLength, distance) : maxLength;
      if (cap <= best.length || m_pData[cand + best.length] != m_pData[pos + best.length]) continue;
      size_t length = kMinMatch;
      while (length < cap && m_pData[cand + length] == m_pData[pos + length]) ++length;
      if (length < kMinMatch || length <= best.length) continue;
      if (distance > kWindow && (!m_bExtended || length < kExtendedMatchMin)) continue;
      best = {length, distance};
      if (length == maxLength) break;
    }
    return best;
  }

 private:
  const uint8_t* m_pData;
  size_t m_nLength;
  uint32_t m_nWindow;
  bool m_bExtended;
  std::vector<uint32_t> m_Heads;  // newest position + 1, 0 = empty chain
  std::vector<uint16_t> m_Counts;
  std::vector<uint32_t> m_Links;  // previous position + 1 of the same chain
};

class TBlockWriter {
 public:
  TBlockWriter(std::vector<uint8_t>& out, bool extended) : m_Out(out), m_bExtended(extended) {}

  void Sequence(const uint8_t* literals, size_t literalCount, const TMatch* match) {
    size_t matchCode = match ? match->length - kMinMatch : 0;
    uint8_t token = uint8_t(std::min<size_t>(literalCount, 15) << 4 | std::min<size_t>(matchCode, 15));
    m_Out.push_back(token);
    if (literalCount >= 15) Extension(literalCount - 15);
    m_Out.insert(m_Out.end(), literals, literals + literalCount);
    if (!match) return;
    if (m_bExtended && matchCode >= 15) {
      ExtendedMatch(*match, matchCode - 15);
      return;
    }
    Offset(match->offset, 2);
    if (matchCode >= 15) Extension(matchCode - 15);
  }

 private:
  void Extension(size_t rest) {
    for (; rest >= 255; rest -= 255) m_Out.push_back(255);
    m_Out.push_back(uint8_t(rest));
  }

  void Offset(size_t offset, int bytes) {
    for (int i = 0; i < bytes; ++i) m_Out.push_back(uint8_t(offset >> (8 * i)));
  }

  // LZ4e: the byte E (bit 7: 3-byte offset; low 7 bits added to the length), extensions, offset.
  void ExtendedMatch(const TMatch& match, size_t rest) {
    bool far = match.offset > kWindow;
    size_t low = std::min<size_t>(rest, 127);
    m_Out.push_back(uint8_t((far ? 0x80 : 0) | low));
    if (low == 127) Extension(rest - 127);
    Offset(match.offset, far ? 3 : 2);
  }

  std::vector<uint8_t>& m_Out;
  bool m_bExtended;
};

// Appends the block of `data` to `out`. Follows the end-of-block rules of the
// LZ4 block format, so that any LZ4 decoder reads it.
void CompressBlock(const uint8_t* data, size_t length, bool extended, std::vector<uint8_t>& out) {
  TMatchFinder finder(data, length, extended);
  TBlockWriter writer(out, extended);
  size_t anchor = 0;
  size_t pos = 0;
  while (length >= kLastMatchStart && pos <= length - kLastMatchStart) {
    TMatch match = finder.Find(pos, length - kLastLiterals - pos);
    finder.Insert(pos);
    if (match.length < kMinMatch) {
      ++pos;
      continue;
    }
    writer.Sequence(data + anchor, pos - anchor, &match);
    for (size_t q = pos + 1; q < pos + match.length; ++q) finder.Insert(q);
    pos += match.length;
    anchor = pos;
  }
  writer.Sequence(data + anchor, length - anchor, nullptr);
}

bool CompressUnit(const uint8_t* data, size_t length, bool extended, std::vector<uint8_t>& out) {
  if (length > 0xFFFFFFFFu || (length > 0 && data == nullptr)) return false;
  try {
    out.clear();
    out.reserve(kLZ4UnitHeaderSize + length + length / 255 + 16);
    out.resize(kLZ4UnitHeaderSize, 0);
    std::memcpy(out.data(), extended ? "LZ4e" : "LZ4 ", 4);
    WriteU32(out.data() + 4, uint32_t(length));
    CompressBlock(data, length, extended, out);
    if (out.size() > 0xFFFFFFFFu) return false;
    WriteU32(out.data() + 8, uint32_t(out.size()));
    out.shrink_to_fit();
    return true;
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

uint32_t ProcessorsOrSystem(uint32_t processors) {
  return processors != 0 ? processors : std::max<uint32_t>(1, platform::LogicalCoreCount());
}

// ---- decoding ----

bool IsUnitMagic(const uint8_t* p) { return p[0] == 'L' && p[1] == 'Z' && p[2] == '4'; }
bool IsContainerMagic(const uint8_t* p) {
  return p[0] == 'l' && p[1] == 'z' && p[2] == '4' && (p[3] == ' ' || p[3] == 'e');
}

struct TUnitHeader {
  uint64_t raw = 0;
  size_t total = 0;
  bool extended = false;
};

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// The header of a unit that starts at `data` with `available` bytes. The
// raw length it declares is refused when the block that follows could not
// decode to that many bytes, so that no caller allocates for it.
std::optional<TUnitHeader> ReadUnitHeader(const uint8_t* data, size_t available, std::string* error) {
  if (available < kLZ4UnitHeaderSize || !IsUnitMagic(data)) {
    SetError(error, "LZ4 data: no unit header");
    return std::nullopt;
  }
  TUnitHeader header;
  header.raw = ReadU32(data + (data[3] == '2' ? 12 : 4));
  header.total = ReadU32(data + 8);
  header.extended = data[3] == 'e';
  if (header.total < kLZ4UnitHeaderSize || header.total > available) {
    SetError(error, "LZ4 data: the unit length " + std::to_string(header.total) + " does not fit the " +
                        std::to_string(available) + " bytes there are");
    return std::nullopt;
  }
  const uint64_t blockBytes = header.total - kLZ4UnitHeaderSize;
  const uint64_t limit = MaxLZ4DecodedSize(blockBytes, header.extended);
  if (header.raw > limit) {
    SetError(error, "LZ4 data: the header declares " + std::to_string(header.raw) + " decoded bytes, but " +
                        std::to_string(blockBytes) + " block bytes decode to at most " + std::to_string(limit));
    return std::nullopt;
  }
  return header;
}

class TBlockReader {
 public:
  TBlockReader(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength)
      : m_pIn(in), m_nIn(inLength), m_pOut(out), m_nOut(outLength) {}

  bool Decode(bool extended) {
    while (m_nInPos < m_nIn) {
      uint8_t token = m_pIn[m_nInPos++];
      size_t literals = token >> 4;
      if (literals == 15 && !AddExtension(literals)) return false;
      if (!CopyLiterals(literals)) return false;
      if (m_nInPos == m_nIn) break;
      if (!DecodeMatch(token & 15, extended)) return false;
    }
    return m_nOutPos == m_nOut;
  }

  size_t Produced() const { return m_nOutPos; }

 private:
  bool ReadByte(uint8_t& b) {
    if (m_nInPos >= m_nIn) return false;
    b = m_pIn[m_nInPos++];
    return true;
  }

  // Adds 255-terminated extension bytes; the sum stays below 255 x the block size.
  bool AddExtension(size_t& value) {
    uint8_t b = 255;
    while (b == 255) {
      if (!ReadByte(b)) return false;
      value += b;
    }
    return true;
  }

  bool ReadOffset(int bytes, size_t& offset) {
    if (m_nIn - m_nInPos < size_t(bytes)) return false;
    offset = 0;
    for (int i = 0; i < bytes; ++i) offset |= size_t(m_pIn[m_nInPos++]) << (8 * i);
    return true;
  }

  bool CopyLiterals(size_t count) {
    if (count > m_nIn - m_nInPos || count > m_nOut - m_nOutPos) return false;
    if (count != 0) std::memcpy(m_pOut + m_nOutPos, m_pIn + m_nInPos, count);
    m_nInPos += count;
    m_nOutPos += count;
    return true;
  }

  bool DecodeMatch(size_t nibble, bool extended) {
    size_t length = nibble + kMinMatch;
    size_t offset = 0;
    if (extended && nibble == 15) {
      uint8_t e = 0;
      if (!ReadByte(e)) return false;
      size_t low = e & 127;
      length += low;
      if (low == 127 && !AddExtension(length)) return false;
      if (!ReadOffset(e & 0x80 ? 3 : 2, offset)) return false;
    } else {
      if (!ReadOffset(2, offset)) return false;
      if (nibble == 15 && !AddExtension(length)) return false;
    }
    return CopyMatch(offset, length);
  }

  bool CopyMatch(size_t offset, size_t length) {
    if (offset == 0 || offset > m_nOutPos || length > m_nOut - m_nOutPos) return false;
    uint8_t* dst = m_pOut + m_nOutPos;
    const uint8_t* src = dst - offset;
    if (offset >= length) {
      std::memcpy(dst, src, length);
    } else {
      for (size_t i = 0; i < length; ++i) dst[i] = src[i];  // overlapping: repeats the last bytes
    }
    m_nOutPos += length;
    return true;
  }

  const uint8_t* m_pIn;
  size_t m_nIn;
  size_t m_nInPos = 0;
  uint8_t* m_pOut;
  size_t m_nOut;
  size_t m_nOutPos = 0;
};

bool DecodeUnit(const uint8_t* unit, const TUnitHeader& header, uint8_t* out) {
  TBlockReader reader(unit + kLZ4UnitHeaderSize, header.total - kLZ4UnitHeaderSize, out, size_t(header.raw));
  return reader.Decode(header.extended);
}

struct TContainerHeader {
  uint64_t raw = 0;
  size_t unitBytes = 0;
  uint32_t units = 0;
};

// Checks the container header and every unit header against the real size.
std::optional<TContainerHeader> ReadContainerHeader(const uint8_t* data, size_t length, std::string* error) {
  if (length < kLZ4ContainerHeaderSize || !IsContainerMagic(data)) {
    SetError(error, "LZ4 data: no container header");
    return std::nullopt;
  }
  TContainerHeader header{ReadU32(data + 4), ReadU32(data + 8), ReadU32(data + 12)};
  if (header.unitBytes > length - kLZ4ContainerHeaderSize) {
    SetError(error, "LZ4 data: the container's units are longer than the data");
    return std::nullopt;
  }
  const uint8_t* unit = data + kLZ4ContainerHeaderSize;
  size_t left = header.unitBytes;
  uint64_t raw = 0;
  for (uint32_t i = 0; i < header.units; ++i) {
    std::optional<TUnitHeader> unitHeader = ReadUnitHeader(unit, left, error);
    if (!unitHeader) return std::nullopt;
    raw += unitHeader->raw;
    unit += unitHeader->total;
    left -= unitHeader->total;
  }
  if (left != 0 || raw != header.raw) {
    SetError(error, "LZ4 data: the container header does not match its units");
    return std::nullopt;
  }
  return header;
}

bool DecodeContainer(const uint8_t* data, const TContainerHeader& header, uint8_t* out) {
  const uint8_t* unit = data + kLZ4ContainerHeaderSize;
  size_t left = header.unitBytes;
  for (uint32_t i = 0; i < header.units; ++i) {
    std::optional<TUnitHeader> unitHeader = ReadUnitHeader(unit, left, nullptr);
    if (!unitHeader || !DecodeUnit(unit, *unitHeader, out)) return false;
    out += unitHeader->raw;
    unit += unitHeader->total;
    left -= unitHeader->total;
  }
  return true;
}

}  // namespace

bool CompressLZ4(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
  return CompressUnit(data, length, false, out);
}

bool CompressLZ4e(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
  return CompressUnit(data, length, true, out);
}

bool CompressTemporaryRegisterData(const uint8_t* data, size_t length, std::vector<uint8_t>& out,
                                   uint32_t processors) {
  if (length > 0xFFFFFFFFu) return false;
  processors = ProcessorsOrSystem(processors);
  if (length > kLZ4SingleUnitLimit && processors > 1)
    return CompressTemporaryRegisterDataThreaded(data, length, out, processors);
  return CompressLZ4(data, length, out);
}

bool CompressTemporaryRegisterDataThreaded(const uint8_t* data, size_t length, std::vector<uint8_t>& out,
                                           uint32_t processors) {
  out.clear();
  if (length > 0xFFFFFFFFu || (length > 0 && data == nullptr)) return false;
  uint64_t n = ProcessorsOrSystem(processors);
  uint64_t chunk = std::max<uint64_t>(16, ((length + n - 1) / n + 15) & ~uint64_t(15));
  // On many processors the rounded chunks may cover the data before the last
  // processor is reached: only chunks that hold data are made.
  n = std::max<uint64_t>(1, (length + chunk - 1) / chunk);

  std::vector<std::vector<uint8_t>> units(n);
  std::vector<char> done(n, 0);
  std::vector<platform::Thread> threads(n);
  auto compressChunk = [&](uint64_t i) {
    size_t begin = size_t(i * chunk);
    size_t end = i + 1 == n ? length : size_t((i + 1) * chunk);
    done[i] = CompressLZ4(data + begin, end - begin, units[i]) ? 1 : 0;
  };
  for (uint64_t i = 0; i < n; ++i) {
    std::optional<platform::Thread> thread = platform::Thread::Start([&compressChunk, i] { compressChunk(i); });
    if (thread) {
      threads[i] = std::move(*thread);
    } else {
      compressChunk(i);  // no thread to spare: do it here
    }
  }
  for (platform::Thread& thread : threads)
    if (thread.IsValid()) thread.Join();

  uint64_t sum = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (!done[i]) return false;
    sum += units[i].size();
  }
  if (sum > 0xFFFFFFFFu) return false;
  try {
    out.resize(kLZ4ContainerHeaderSize, 0);
    std::memcpy(out.data(), "lz4 ", 4);
    WriteU32(out.data() + 4, uint32_t(length));
    WriteU32(out.data() + 8, uint32_t(sum));
    WriteU32(out.data() + 12, uint32_t(n));
    out.reserve(kLZ4ContainerHeaderSize + sum);
    for (std::vector<uint8_t>& unit : units) {
      out.insert(out.end(), unit.begin(), unit.end());
      std::vector<uint8_t>().swap(unit);
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}

bool IsLZ4Magic(const uint8_t* data, size_t length) {
  if (length < 4) return false;
  return (IsUnitMagic(data) && (data[3] == ' ' || data[3] == 'e')) || IsContainerMagic(data);
}

uint64_t MaxLZ4DecodedSize(uint64_t blockBytes, bool extended) {
  // Literals give one byte for every byte they take. A match gives far more:
  // "LZ4 ": token, 2-byte offset and k extension bytes (the last below 255)
  //   make 4 + 15 + 255k - 1 bytes, and 4 + 14 without extension;
  // "LZ4e": token, the byte E (low bits 127), 2-byte offset and k extension
  //   bytes make 4 + 15 + 127 + 255k - 1 bytes, and 4 + 15 + 126 without.
  // Every match reaches back into decoded bytes, so one literal comes first;
  // one long match beats any split of the same bytes (a further sequence costs
  // 3 bytes for at most 18 or 145 output bytes, an extension byte gives 255).
  if (blockBytes < 4) return blockBytes == 0 ? 0 : blockBytes - 1;
  if (blockBytes > UINT64_MAX / 255) return UINT64_MAX;
  if (!extended) return 255 * blockBytes - 1001;  // 1 + 19 + 255 (B - 4) - 1
  if (blockBytes == 4) return 19;                   // a short match only: 1 + 18
  return 255 * blockBytes - 1129;                   // 1 + 146 + 255 (B - 5) - 1
}

bool ReadLZ4RawLength(const uint8_t* data, size_t length, uint64_t* rawLength, std::string* error) {
  if (data == nullptr || length < 4) {
    SetError(error, "LZ4 data: shorter than a header");
    return false;
  }
  if (IsContainerMagic(data)) {
    std::optional<TContainerHeader> header = ReadContainerHeader(data, length, error);
    if (!header) return false;
    *rawLength = header->raw;
    return true;
  }
  std::optional<TUnitHeader> header = ReadUnitHeader(data, length, error);
  if (!header) return false;
  *rawLength = header->raw;
  return true;
}

bool DecompressLZ4Into(const uint8_t* data, size_t length, uint8_t* out, size_t capacity, size_t* rawLength) {
  if (data == nullptr || length < 4) return false;
  if (IsContainerMagic(data)) {
    std::optional<TContainerHeader> header = ReadContainerHeader(data, length, nullptr);
    if (!header || header->raw > capacity) return false;
    if (rawLength) *rawLength = size_t(header->raw);
    return DecodeContainer(data, *header, out);
  }
  std::optional<TUnitHeader> header = ReadUnitHeader(data, length, nullptr);
  if (!header || header->raw > capacity) return false;
  if (rawLength) *rawLength = size_t(header->raw);
  return DecodeUnit(data, *header, out);
}

bool DecompressLZ4Data(const uint8_t* data, size_t length, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  uint64_t raw = 0;
  // The declared size is checked against what the data can hold before
  // anything is allocated for it.
  if (!ReadLZ4RawLength(data, length, &raw, error)) return false;
  try {
    out.resize(size_t(raw));
  } catch (const std::bad_alloc&) {
    SetError(error, "LZ4 data: no memory for " + std::to_string(raw) + " decoded bytes");
    return false;
  } catch (const std::length_error&) {
    SetError(error, "LZ4 data: no memory for " + std::to_string(raw) + " decoded bytes");
    return false;
  }
  size_t produced = 0;
  if (!DecompressLZ4Into(data, length, out.data(), out.size(), &produced)) {
    std::vector<uint8_t>().swap(out);
    SetError(error, "LZ4 data: the block is corrupt");
    return false;
  }
  return true;
}
