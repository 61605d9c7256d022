// The global-register flag that a first-move worker sets on its position
// before it takes any move.
#include <gtest/gtest.h>

#include "engine/search/first_move_worker.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "tests/position/test_boards.h"

namespace {

bool AnyMaterialHasData(const TChessboard*, int16_t* plies) {
  *plies = -1;
  return true;
}

struct TSourceScope {
  explicit TSourceScope(TStandinMateSource source) : m_Previous(SetStandinMateSource(source)) {}
  ~TSourceScope() { SetStandinMateSource(m_Previous); }
  TStandinMateSource m_Previous;
};

// Runs a worker with an empty first-move table on the position and returns its flag bit.
bool FlagAfterWorker(const char* fen, uint16_t plies, bool flagBefore) {
  TProblem problem{1u};
  ContextBoard position = ContextBoardFromFen(fen, plies);
  position->m_pProblem = &problem;
  position->m_cPass = 1;
  position->Heur = 0;
  if (flagBefore) position->m_shHeurFlags |= HF_GLOBAL_REGISTER;
  else position->m_shHeurFlags &= ~HF_GLOBAL_REGISTER;
  TFirstMoveTable table;
  TFirstMoveWorker worker;
  worker.m_pPosition = position.get();
  worker.m_pTable = &table;
  EXPECT_EQ(SolveFirstMove(&worker), 0);
  EXPECT_EQ(worker.m_nResult, 2);
  return (position->m_shHeurFlags & HF_GLOBAL_REGISTER) != 0;
}

// Black's rook and knight are walled in by their own pawns: with White's only
// queen lifted nothing of Black's but the king and pawns can move.
const char* kLockedPieces = "rn5k/pp1p4/p1p5/8/8/8/4Q3/2K5 w - - 0 1";
const char* kFreeKnight = "r6k/pp1p4/p1p5/4n3/8/8/4Q3/2K5 w - - 0 1";

TEST(FirstMoveWorkerRegisterFlag, LockedBlackPiecesAskTheRegisterOfTheMaterial) {
  TSourceScope scope(AnyMaterialHasData);
  EXPECT_TRUE(FlagAfterWorker(kLockedPieces, 11, false));
}

TEST(FirstMoveWorkerRegisterFlag, OtherwiseTheMaterialInMemoryDecides) {
  TSourceScope scope(AnyMaterialHasData);
  struct TCase {
    const char* fen;
    uint16_t plies;
  } const cases[] = {
      {kFreeKnight, 11},    // a free black piece: no lock
      {kLockedPieces, 9},   // fewer than 11 plies: the register is not asked
  };
  for (const TCase& c : cases) EXPECT_FALSE(FlagAfterWorker(c.fen, c.plies, true)) << c.fen << " " << c.plies;
}

TEST(FirstMoveWorkerRegisterFlag, NoRegisterForTheMaterialClearsTheFlag) {
  TSourceScope scope(nullptr);
  EXPECT_FALSE(FlagAfterWorker(kLockedPieces, 11, true));
}

}  // namespace
