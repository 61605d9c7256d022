// The LZ4 family of the program: "LZ4 " units (a 16-byte header and a
// standard LZ4 block), "LZ4e" units (a block variant with 3-byte offsets, used
// by the packed precalculated data) and "lz4 " containers holding one unit per
// chunk of the raw data, compressed in parallel.
//
// Unit:      "LZ4 " | raw length u32 | unit length u32 (header included) | 0 | block
//            (a fourth magic byte '2' keeps the raw length in bytes 12-15)
// Container: "lz4 " | raw length u32 | sum of unit lengths u32 | unit count u32 | 16 zero bytes | units
// All integers are little-endian.
//
// Compressed data is untrusted: the decoder checks every length and offset and
// never reads or writes outside the given memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kLZ4UnitHeaderSize = 16;
inline constexpr size_t kLZ4ContainerHeaderSize = 32;
// Above this size the register data is cut into one chunk per processor.
inline constexpr uint64_t kLZ4SingleUnitLimit = 0x1FFFFF;

// One "LZ4 " unit of `length` bytes of `data` into `out` (replaced).
bool CompressLZ4(const uint8_t* data, size_t length, std::vector<uint8_t>& out);
// One "LZ4e" unit: matches may also reach up to 2^24 - 1 bytes back.
bool CompressLZ4e(const uint8_t* data, size_t length, std::vector<uint8_t>& out);

// A saved register: one unit, or a container when the data is above 2 MiB
// and the machine has more than one processor. `processors` 0 asks the system.
bool CompressTemporaryRegisterData(const uint8_t* data, size_t length, std::vector<uint8_t>& out,
                                   uint32_t processors = 0);
// The container form: one unit per processor, compressed by parallel threads.
bool CompressTemporaryRegisterDataThreaded(const uint8_t* data, size_t length, std::vector<uint8_t>& out,
                                           uint32_t processors = 0);

// True when the first four bytes are the magic of a unit or a container.
bool IsLZ4Magic(const uint8_t* data, size_t length);

// The most bytes a block of `blockBytes` sequence bytes can decode to, for
// "LZ4 " or, with `extended`, "LZ4e" sequences: 255 x B - 1001 for "LZ4 ",
// 255 x B - 1129 for "LZ4e" (long enough blocks), B - 1 below 4 bytes.
uint64_t MaxLZ4DecodedSize(uint64_t blockBytes, bool extended);

// Raw length announced by the header of a unit or container. A unit length
// beyond `length`, or a raw length its block cannot decode to
// (MaxLZ4DecodedSize), is refused: false, with the reason in `error` when
// given. False for anything that is not a well-formed header.
bool ReadLZ4RawLength(const uint8_t* data, size_t length, uint64_t* rawLength, std::string* error = nullptr);

// Decodes a unit or container of `length` bytes into `out`, resized to the
// raw length once the headers have been checked (no memory is asked for a
// raw length the data cannot hold). False (and `out` emptied) for corrupt or
// truncated data, with the reason in `error` when given.
bool DecompressLZ4Data(const uint8_t* data, size_t length, std::vector<uint8_t>& out, std::string* error = nullptr);

// The same into caller memory of `capacity` bytes; `rawLength` receives the
// decoded size. False when the data is corrupt or does not fit.
bool DecompressLZ4Into(const uint8_t* data, size_t length, uint8_t* out, size_t capacity, size_t* rawLength);
