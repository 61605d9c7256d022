#include "tests/support/oracle.h"

#include <gtest/gtest.h>

namespace {

TEST(OraclePerftLong, InitialDepthFive) {
  oracle::Position pos = oracle::FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(oracle::Perft(pos, 5), 4865609u);
}

TEST(OraclePerftLong, KiwipeteDepthFour) {
  oracle::Position pos = oracle::FromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  EXPECT_EQ(oracle::Perft(pos, 4), 4085603u);
}

}  // namespace
