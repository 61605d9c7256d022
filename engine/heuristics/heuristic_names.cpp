#include "engine/heuristics/heuristic_names.h"

namespace {

const char kUnnamed[] = "...";

// Indexed by the bit's position, 0x1 first.
const char* const kHeuristicNames[32] = {
    "SH_AREKINGSNEAR",                 // 0x1
    "SH_SWEEPINGWHITEROOK",            // 0x2
    "SH_KEEPKINGONTHEEDGE",            // 0x4
    "SH_ONECOLORPLAYPOSSIBLE",         // 0x8
    "SH_ZUGZWANGTRIANGLES",            // 0x10
    "SH_DONTLEAVEMAINDIAGONAL",        // 0x20
    "SH_KEEPKINGWITHINEXTEDGE",        // 0x40
    "SH_DONTLETFIGUREUNBLOCK",         // 0x80
    kUnnamed,                          // 0x100
    "SH_FINDFORCEDMATE",               // 0x200
    "SH_DONTRECEDEBLACKKING",          // 0x400
    "SH_DONTLETPROMOTEDQUEENMOVE",     // 0x800
    "SH_KEYLINE",                      // 0x1000
    "SH_KEYDIAGONAL",                  // 0x2000
    "SH_SAVEQUEEN/ROOK",               // 0x4000
    "SH_DONTLOSEANYFIGURES",           // 0x8000
    "SH_DONTLETBLACKQUEENCHECKTWICE",  // 0x10000
    "SH_USEBLOCKBLACKPAWNSLEVEL",      // 0x20000
    "SH_KEYSQUARE",                    // 0x40000
    "SH_ASSERTBLACKKINGSURROUNDED",    // 0x80000
    "SH_SINGLEQUEENMATE",              // 0x100000
    "SH_3MOVESTOMATE",                 // 0x200000
    "SH_KEYWHITEFIGURE",               // 0x400000
    "SH_CAPTUREKNIGHT",                // 0x800000
    "SH_SKIPWORSTWHITEMOVES",          // 0x1000000
    "SH_DONTLETPROMOTEDFIGUREMOVE",    // 0x2000000
    "SH_KEEPKINGNEARCORNER",           // 0x4000000
    "SH_SEASNAKE",                     // 0x8000000
    kUnnamed,                          // 0x10000000
    kUnnamed,                          // 0x20000000
    "SH_REDUCTIONTOGLOBREGPOS",        // 0x40000000
    "SH_ZUGZWANG",                     // 0x80000000
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

}  // namespace

const char* GetSpecialHeuristicName(uint32_t bit) {
  if (bit == 0 || (bit & (bit - 1)) != 0) return kUnnamed;
  return kHeuristicNames[__builtin_ctz(bit)];
}

int32_t FindSpecialHeuristicBit(std::string_view name) {
  for (int index = 0; index < 32; ++index) {
    const char* candidate = kHeuristicNames[index];
    if (candidate == kUnnamed) continue;
    if (EqualsIgnoringCase(name, candidate)) return static_cast<int32_t>(1u << index);
  }
  return -1;
}
