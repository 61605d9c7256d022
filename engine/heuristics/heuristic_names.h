// Names of the SH_ heuristic bits, as texts, logs and problem files spell them.
#pragma once

#include <cstdint>
#include <string_view>

// The name of one SH_ bit ("SH_KEEPKINGONTHEEDGE"); "..." for the unnamed
// bits 0x100, 0x10000000, 0x20000000 and for any value that is not a single
// named bit (0 and combinations included).
const char* GetSpecialHeuristicName(uint32_t bit);

// The bit whose name equals `name` ignoring ASCII case, names tried from 0x1
// upward; -1 when none does ("..." never matches).
int32_t FindSpecialHeuristicBit(std::string_view name);
