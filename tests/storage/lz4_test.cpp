#include "storage/compression/lz4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = uint8_t(rng());
  return b;
}

// Something like a saved register: 68-byte records of sparse boards.
Bytes RegisterLikeBytes(size_t records, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  for (size_t i = 0; i < records; ++i) {
    uint8_t rec[68] = {};
    rec[0] = uint8_t(1 + 2 * (rng() % 6));
    for (int men = 0; men < 5; ++men) rec[4 + rng() % 64] = uint8_t(0x41 + rng() % 6);
    b.insert(b.end(), rec, rec + 68);
  }
  return b;
}

Bytes Decode(const Bytes& packed) {
  Bytes out;
  EXPECT_TRUE(DecompressLZ4Data(packed.data(), packed.size(), out));
  return out;
}

struct TSequence {
  size_t literals;
  size_t matchLength;  // 0 for the last sequence
  size_t offset;
};

// Walks an "LZ4 " block and lists its sequences.
std::vector<TSequence> Sequences(const Bytes& unit) {
  std::vector<TSequence> seqs;
  size_t p = kLZ4UnitHeaderSize;
  size_t end = U32At(unit, 8);
  auto ext = [&](size_t& v) {
    uint8_t b;
    do v += (b = unit[p++]);
    while (b == 255);
  };
  while (p < end) {
    uint8_t token = unit[p++];
    TSequence s{size_t(token >> 4), 0, 0};
    if (s.literals == 15) ext(s.literals);
    p += s.literals;
    if (p >= end) {
      seqs.push_back(s);
      break;
    }
    s.offset = unit[p] | unit[p + 1] << 8;
    p += 2;
    s.matchLength = (token & 15) + 4;
    if ((token & 15) == 15) ext(s.matchLength);
    seqs.push_back(s);
  }
  return seqs;
}

TEST(LZ4, RoundTripsOfTypicalInputs) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "Mate in " + std::to_string(i % 7) + " moves. ";
  std::vector<Bytes> inputs = {
      {},
      {42},
      Bytes(11, 7),
      Bytes(13, 7),
      Bytes(text.begin(), text.end()),
      RandomBytes(5000, 1),
      RegisterLikeBytes(3000, 2),
      Bytes(200000, 0),
  };
  for (const Bytes& input : inputs) {
    Bytes packed;
    ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed)) << input.size();
    EXPECT_EQ(U32At(packed, 4), input.size());
    EXPECT_EQ(U32At(packed, 8), packed.size());
    EXPECT_EQ(Decode(packed), input) << input.size();

    ASSERT_TRUE(CompressLZ4e(input.data(), input.size(), packed));
    EXPECT_EQ(std::memcmp(packed.data(), "LZ4e", 4), 0);
    EXPECT_EQ(Decode(packed), input) << "LZ4e " << input.size();
  }
}

TEST(LZ4, IncompressibleDataGrowsOnlyByTheWorstCaseBound) {
  Bytes input = RandomBytes(100000, 3);
  Bytes packed;
  ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed));
  EXPECT_LE(packed.size(), kLZ4UnitHeaderSize + input.size() + input.size() / 255 + 16);
  EXPECT_EQ(Decode(packed), input);
}

TEST(LZ4, StructuredDataShrinks) {
  Bytes input = RegisterLikeBytes(5000, 4);
  Bytes packed;
  ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed));
  EXPECT_LT(packed.size(), input.size() / 2);
}

TEST(LZ4, SmallInputGivesOneUnitOfItsOwnSize) {
  Bytes input = RandomBytes(100, 5);
  Bytes packed;
  ASSERT_TRUE(CompressTemporaryRegisterData(input.data(), input.size(), packed, 4));
  EXPECT_EQ(std::memcmp(packed.data(), "LZ4 ", 4), 0);
  EXPECT_EQ(U32At(packed, 8), packed.size());
  EXPECT_EQ(U32At(packed, 12), 0u);
}

TEST(LZ4, NearMatchesNeverOutrunTheirOffset) {
  Bytes input(1000, 'x');
  Bytes packed;
  ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed));
  for (const TSequence& s : Sequences(packed)) {
    if (s.matchLength == 0) continue;
    EXPECT_GE(s.offset, 4u);
    if (s.offset < 16) {
      EXPECT_LE(s.matchLength, s.offset);
    }
  }
  EXPECT_EQ(Decode(packed), input);
}

TEST(LZ4, BlockEndsWithLiteralsAsTheBlockFormatRequires) {
  Bytes input(1000, 'x');
  Bytes packed;
  ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed));
  std::vector<TSequence> seqs = Sequences(packed);
  ASSERT_FALSE(seqs.empty());
  EXPECT_EQ(seqs.back().matchLength, 0u);
  EXPECT_GE(seqs.back().literals, 5u);
}

TEST(LZ4, ContainerChunksFollowTheProcessorCount) {
  struct Case {
    size_t length;
    std::vector<uint32_t> chunks;
  };
  const Case cases[] = {
      {3u << 20, {786432, 786432, 786432, 786432}},
      {3000001, {750016, 750016, 750016, 749953}},
  };
  for (const Case& c : cases) {
    Bytes input = RegisterLikeBytes(c.length / 68 + 1, 6);
    input.resize(c.length);
    Bytes packed;
    ASSERT_TRUE(CompressTemporaryRegisterData(input.data(), input.size(), packed, 4));
    ASSERT_EQ(std::memcmp(packed.data(), "lz4 ", 4), 0);
    EXPECT_EQ(U32At(packed, 4), c.length);
    EXPECT_EQ(U32At(packed, 8) + kLZ4ContainerHeaderSize, packed.size());
    ASSERT_EQ(U32At(packed, 12), c.chunks.size());
    size_t at = kLZ4ContainerHeaderSize;
    for (uint32_t raw : c.chunks) {
      EXPECT_EQ(std::memcmp(packed.data() + at, "LZ4 ", 4), 0);
      EXPECT_EQ(U32At(packed, at + 4), raw);
      at += U32At(packed, at + 8);
    }
    EXPECT_EQ(at, packed.size());
    EXPECT_EQ(Decode(packed), input);
  }
}

TEST(LZ4, ManyProcessorsMakeNoEmptyChunks) {
  Bytes input = RandomBytes(3000, 7);
  Bytes packed;
  ASSERT_TRUE(CompressTemporaryRegisterDataThreaded(input.data(), input.size(), packed, 1000));
  EXPECT_EQ(U32At(packed, 12), 188u);  // chunks of 16 bytes
  EXPECT_EQ(Decode(packed), input);
  ASSERT_TRUE(CompressTemporaryRegisterDataThreaded(nullptr, 0, packed, 8));
  EXPECT_TRUE(Decode(packed).empty());
}

TEST(LZ4, DecodesIntoCallerMemoryOnlyWhenItFits) {
  Bytes input = RegisterLikeBytes(100, 8);
  Bytes packed;
  ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed));
  Bytes room(input.size());
  size_t raw = 0;
  EXPECT_TRUE(DecompressLZ4Into(packed.data(), packed.size(), room.data(), room.size(), &raw));
  EXPECT_EQ(raw, input.size());
  EXPECT_EQ(room, input);
  EXPECT_FALSE(DecompressLZ4Into(packed.data(), packed.size(), room.data(), room.size() - 1, &raw));
}

TEST(LZ4, ReadsTheRawLengthOfAUnitWithMagicTwoFromItsLastHeaderWord) {
  Bytes input = RandomBytes(40, 9);
  Bytes packed;
  ASSERT_TRUE(CompressLZ4(input.data(), input.size(), packed));
  packed[3] = '2';
  std::memcpy(packed.data() + 12, packed.data() + 4, 4);
  std::memset(packed.data() + 4, 0, 4);
  EXPECT_EQ(Decode(packed), input);
}

// Hand-made blocks: header + given sequence bytes.
Bytes Unit(const char* magic, uint32_t raw, const Bytes& block) {
  Bytes u(kLZ4UnitHeaderSize, 0);
  std::memcpy(u.data(), magic, 4);
  uint32_t total = uint32_t(u.size() + block.size());
  for (int i = 0; i < 4; ++i) {
    u[4 + i] = uint8_t(raw >> (8 * i));
    u[8 + i] = uint8_t(total >> (8 * i));
  }
  u.insert(u.end(), block.begin(), block.end());
  return u;
}

TEST(LZ4, DecodesTheExtendedVariantWithThreeByteOffsets) {
  // 4 literals "abcd", then a match with E = 0x80 | 1: length 15 + 1 + 4 = 20, 3-byte offset 4.
  Bytes block = {0x4F, 'a', 'b', 'c', 'd', 0x81, 4, 0, 0, 0x00};
  Bytes out;
  ASSERT_TRUE(DecompressLZ4Data(Unit("LZ4e", 24, block).data(), Unit("LZ4e", 24, block).size(), out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcdabcdabcdabcdabcdabcd");
  // A far match over more than 64 KiB round trips through the compressor.
  Bytes far = RandomBytes(70000, 10);
  Bytes input = far;
  input.insert(input.end(), far.begin(), far.begin() + 3000);
  Bytes packed;
  ASSERT_TRUE(CompressLZ4e(input.data(), input.size(), packed));
  EXPECT_LT(packed.size(), 72000u);
  EXPECT_EQ(Decode(packed), input);
}

TEST(LZ4, RefusesCorruptUnits) {
  Bytes good = Unit("LZ4 ", 8, {0x40, 'a', 'b', 'c', 'd', 4, 0, 0x00});
  Bytes check;
  ASSERT_TRUE(DecompressLZ4Data(good.data(), good.size(), check));
  EXPECT_EQ(std::string(check.begin(), check.end()), "abcdabcd");

  struct Case {
    const char* what;
    Bytes unit;
  };
  const Case cases[] = {
      {"not LZ4", Unit("LZ5 ", 8, {0x40, 'a', 'b', 'c', 'd', 4, 0, 0x00})},
      {"offset 0", Unit("LZ4 ", 8, {0x40, 'a', 'b', 'c', 'd', 0, 0, 0x00})},
      {"offset before the start", Unit("LZ4 ", 8, {0x40, 'a', 'b', 'c', 'd', 5, 0, 0x00})},
      {"match past the raw length", Unit("LZ4 ", 7, {0x40, 'a', 'b', 'c', 'd', 4, 0})},
      {"literals past the raw length", Unit("LZ4 ", 3, {0x40, 'a', 'b', 'c', 'd'})},
      {"literals past the block", Unit("LZ4 ", 9, {0x90, 'a', 'b'})},
      {"truncated offset", Unit("LZ4 ", 8, {0x40, 'a', 'b', 'c', 'd', 4})},
      {"truncated literal extension", Unit("LZ4 ", 300, {0xF0, 255})},
      {"truncated match extension", Unit("LZ4 ", 300, {0x4F, 'a', 'b', 'c', 'd', 4, 0, 255})},
      {"raw shorter than decoded", Unit("LZ4 ", 9, {0x40, 'a', 'b', 'c', 'd', 4, 0, 0x00})},
      {"raw too large for the block", Unit("LZ4 ", 0x7FFFFFFF, {0x40, 'a', 'b', 'c', 'd', 4, 0, 0x00})},
      {"header only, raw > 0", Unit("LZ4 ", 1, {})},
  };
  for (const Case& c : cases) {
    Bytes out{1, 2, 3};
    EXPECT_FALSE(DecompressLZ4Data(c.unit.data(), c.unit.size(), out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  // The unit length may not exceed the data, nor be below the header.
  Bytes cut = good;
  cut.pop_back();
  EXPECT_FALSE(DecompressLZ4Data(cut.data(), cut.size(), check));
  Bytes shortTotal = good;
  shortTotal[8] = 15;
  EXPECT_FALSE(DecompressLZ4Data(shortTotal.data(), shortTotal.size(), check));
  EXPECT_FALSE(DecompressLZ4Data(good.data(), 3, check));
}

// The longest output a block of `blockBytes` bytes can give: one literal 'a'
// and one match of offset 1 with as many extension bytes as fit.
Bytes LongestBlock(size_t blockBytes, bool extended) {
  if (!extended) {
    if (blockBytes == 4) return {0x1E, 'a', 1, 0};  // match nibble 14, no extension
    Bytes block = {0x1F, 'a', 1, 0};
    block.insert(block.end(), blockBytes - 5, 255);
    block.push_back(254);
    return block;
  }
  if (blockBytes == 5) return {0x1F, 'a', 0x7E, 1, 0};  // E = 126, no extension
  Bytes block = {0x1F, 'a', 0x7F};
  block.insert(block.end(), blockBytes - 6, 255);
  block.push_back(254);
  block.push_back(1);
  block.push_back(0);
  return block;
}

TEST(LZ4, TheDeclaredSizeIsBoundedByWhatTheBlockCanHold) {
  EXPECT_EQ(MaxLZ4DecodedSize(0, false), 0u);
  EXPECT_EQ(MaxLZ4DecodedSize(3, false), 2u);  // literals only
  EXPECT_EQ(MaxLZ4DecodedSize(3, true), 2u);
  EXPECT_EQ(MaxLZ4DecodedSize(4, true), 19u);
  struct Case {
    const char* magic;
    bool extended;
    size_t blockBytes;
  };
  const Case cases[] = {{"LZ4 ", false, 4}, {"LZ4 ", false, 5},   {"LZ4 ", false, 6},   {"LZ4 ", false, 3000},
                        {"LZ4e", true, 5},  {"LZ4e", true, 6},    {"LZ4e", true, 7},    {"LZ4e", true, 3000}};
  for (const Case& c : cases) {
    const Bytes block = LongestBlock(c.blockBytes, c.extended);
    ASSERT_EQ(block.size(), c.blockBytes);
    const uint64_t limit = MaxLZ4DecodedSize(c.blockBytes, c.extended);
    // The bound is reached ...
    Bytes out;
    std::string error;
    const Bytes exact = Unit(c.magic, uint32_t(limit), block);
    EXPECT_TRUE(DecompressLZ4Data(exact.data(), exact.size(), out, &error)) << c.magic << c.blockBytes << error;
    EXPECT_EQ(out, Bytes(limit, 'a')) << c.magic << c.blockBytes;
    // ... and one byte more is refused from the header alone.
    const Bytes over = Unit(c.magic, uint32_t(limit + 1), block);
    uint64_t raw = 0;
    EXPECT_FALSE(ReadLZ4RawLength(over.data(), over.size(), &raw, &error)) << c.magic << c.blockBytes;
    EXPECT_NE(error.find("declares " + std::to_string(limit + 1)), std::string::npos) << error;
    EXPECT_FALSE(DecompressLZ4Data(over.data(), over.size(), out)) << c.magic << c.blockBytes;
    EXPECT_TRUE(out.empty());
  }
}

TEST(LZ4, AHugeDeclaredSizeIsRefusedBeforeAnyAllocation) {
  // 4 GiB - 1 declared for an 8-byte block, alone and as the unit of a
  // container: allocating it would take gigabytes (and fail under ASan).
  const Bytes unit = Unit("LZ4 ", 0xFFFFFFFFu, {0x40, 'a', 'b', 'c', 'd', 4, 0, 0x00});
  Bytes container(kLZ4ContainerHeaderSize, 0);
  std::memcpy(container.data(), "lz4 ", 4);
  const uint32_t words[3] = {0xFFFFFFFFu, uint32_t(unit.size()), 1};
  for (int w = 0; w < 3; ++w)
    for (int i = 0; i < 4; ++i) container[4 + 4 * w + i] = uint8_t(words[w] >> (8 * i));
  container.insert(container.end(), unit.begin(), unit.end());
  // A large block that still cannot hold the declared size: 255 x its length
  // is below 2^32 - 1.
  Bytes large(1 << 20, 0);
  large[0] = 0x10;
  const Bytes largeUnit = Unit("LZ4e", 0xFFFFFFFFu, large);
  for (const Bytes* data : std::initializer_list<const Bytes*>{&unit, &container, &largeUnit}) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(DecompressLZ4Data(data->data(), data->size(), out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.capacity(), 0u);
    EXPECT_NE(error.find("declares 4294967295 decoded bytes"), std::string::npos) << error;
  }
}

TEST(LZ4, RefusesCorruptContainers) {
  Bytes input = RegisterLikeBytes(8000, 11);
  Bytes packed;
  ASSERT_TRUE(CompressTemporaryRegisterDataThreaded(input.data(), input.size(), packed, 3));
  auto refuses = [](Bytes data, const char* what) {
    Bytes out;
    EXPECT_FALSE(DecompressLZ4Data(data.data(), data.size(), out)) << what;
  };
  Bytes b = packed;
  b[12] = 4;  // one unit more than there is
  refuses(b, "unit count");
  b = packed;
  b[4] ^= 1;  // raw length differs from the units' sum
  refuses(b, "raw length");
  b = packed;
  b[10] ^= 0x10;  // sum of unit lengths
  refuses(b, "unit bytes");
  b = packed;
  b.resize(b.size() - 1);
  refuses(b, "truncated");
  b = packed;
  b[kLZ4ContainerHeaderSize + 8] ^= 1;  // first unit's length
  refuses(b, "unit length");
  b.assign(packed.begin(), packed.begin() + 31);
  refuses(b, "short header");
}

TEST(LZ4, RandomMutationsNeverBreakTheDecoder) {
  std::mt19937 rng(20240601);
  Bytes plain = RegisterLikeBytes(400, 12);
  std::vector<Bytes> seeds(3);
  ASSERT_TRUE(CompressLZ4(plain.data(), plain.size(), seeds[0]));
  ASSERT_TRUE(CompressLZ4e(plain.data(), plain.size(), seeds[1]));
  ASSERT_TRUE(CompressTemporaryRegisterDataThreaded(plain.data(), plain.size(), seeds[2], 3));
  for (int round = 0; round < 3000; ++round) {
    Bytes data = seeds[round % seeds.size()];
    int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % data.size();
      switch (rng() % 4) {
        case 0: data[at] = uint8_t(rng()); break;
        case 1: data[at] ^= uint8_t(1u << (rng() % 8)); break;
        case 2: data.resize(at + 1); break;
        default: data.insert(data.begin() + at, uint8_t(rng())); break;
      }
    }
    Bytes out;
    bool ok = DecompressLZ4Data(data.data(), data.size(), out);
    if (ok) {
      uint64_t raw = 0;
      ASSERT_TRUE(ReadLZ4RawLength(data.data(), data.size(), &raw));
      EXPECT_EQ(out.size(), raw);
      EXPECT_LE(raw, 255u * data.size());
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

}  // namespace
