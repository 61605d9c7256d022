#include "engine/heuristics/heuristic_names.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heuristics/heuristic_flags.h"

namespace {

TEST(HeuristicNames, NameOfEachBit) {
  EXPECT_STREQ(GetSpecialHeuristicName(SH_KEEPKINGONTHEEDGE), "SH_KEEPKINGONTHEEDGE");
  EXPECT_STREQ(GetSpecialHeuristicName(SH_SAVEQUEENROOK), "SH_SAVEQUEEN/ROOK");
  EXPECT_STREQ(GetSpecialHeuristicName(SH_ZUGZWANG), "SH_ZUGZWANG");
  EXPECT_STREQ(GetSpecialHeuristicName(SH_KEYSQUARE), "SH_KEYSQUARE");
  for (uint32_t unnamed : {0x100u, 0x10000000u, 0x20000000u, 0x6u, 0u})
    EXPECT_STREQ(GetSpecialHeuristicName(unnamed), "...") << unnamed;
}

TEST(HeuristicNames, NamesTurnBackIntoBits) {
  int named = 0;
  for (int index = 0; index < 32; ++index) {
    const uint32_t bit = 1u << index;
    const std::string name = GetSpecialHeuristicName(bit);
    if (name == "...") continue;
    ++named;
    EXPECT_EQ(static_cast<uint32_t>(FindSpecialHeuristicBit(name)), bit) << name;
  }
  EXPECT_EQ(named, 29);
  EXPECT_EQ(FindSpecialHeuristicBit("sh_keysquare"), 0x40000);
  EXPECT_EQ(FindSpecialHeuristicBit("..."), -1);
  EXPECT_EQ(FindSpecialHeuristicBit("SH_KEYSQUAREX"), -1);
  EXPECT_EQ(FindSpecialHeuristicBit(""), -1);
}

}  // namespace
