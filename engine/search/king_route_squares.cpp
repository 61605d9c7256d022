// Square tests of the sea-snake walk: may the White king stand on a square
// while Black has the move, and which Black replies must be answered.
#include <cstdlib>
#include <cstring>

#include "engine/heuristics/heuristic_set.h"
#include "engine/position/attacks.h"
#include "engine/position/reach.h"
#include "engine/predicates/sea_snake_predicates_standin.h"
#include "engine/search/king_route_cache.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/sea_snake_common.h"
#include "engine/search/sea_snake_tests.h"

namespace {

using namespace sea_snake;

using TControlTest = uint8_t (*)(TChessboard*, TChessMove, TSquareList*, TSeaSnakeParams&);
using TReplyTest = uint8_t (*)(TChessboard*, int8_t, int8_t, TSeaSnakeParams&, TSquareList*);
using TSquareTest = uint8_t (*)(TChessboard*, int8_t, int8_t, TSeaSnakeParams&, TSquareList*, uint8_t*);

constexpr uint32_t kDontLetFigureUnblock = 0x80;

struct TReplyTestKind {
  TControlTest withoutPendulumFigure;
  TControlTest withPendulumFigure;
};

bool IsValidSquare(Square sq) { return sq < 64; }

// Whether the black pawn on sq (L: left of the square it attacks) counts as
// pinned for its capture.
bool IsPawnPinnedForCapture(const TChessboard* board, Square pawn, bool isLeft) {
  if (!board->HasBlackKing()) return false;
  const int df = board->m_cBlackKingFile - FileOf(pawn), dr = board->m_cBlackKingRank - RankOf(pawn);
  const bool onLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
  if (!onLine) return false;
  if (std::abs(df) == std::abs(dr) && df != 0 && ((df * dr < 0) == isLeft)) return false;
  if (FileOf(pawn) == 0 || FileOf(pawn) == 7) {
    if (df != 0 || board->BlackKingEdgeDistance() != 0) return false;
  }
  return IsBlackFigurePinned(board, FileOf(pawn), RankOf(pawn));
}

bool IsBlackPawnOn(const TChessboard* board, int file, int rank) {
  return IsOnBoard(file, rank) && IsBlackPawn(board->m_aBoard[MakeSquare(file, rank)]);
}

void LiftPawns(TChessboard* board, const Square* pawns, int count, FigureCode* codes) {
  for (int i = 0; i < count; ++i) {
    codes[i] = board->m_aBoard[pawns[i]];
    board->TakeOutFigure(pawns[i]);
  }
}

void RestorePawns(TChessboard* board, const Square* pawns, int count, const FigureCode* codes) {
  for (int i = 0; i < count; ++i) board->PutFigure(pawns[i], codes[i]);
}

bool IsAttackedWithoutWhiteKing(TChessboard* board, int file, int rank) {
  if (!board->HasWhiteKing()) return IsSquareAttackedByBlack(board, file, rank);
  TFigureLift lift(board, board->WhiteKingSquare());
  return IsSquareAttackedByBlack(board, file, rank);
}

// The square is attacked: it may be usable once the attacking black pawns are
// taken. Records that answer in *pawnFlag and returns 0.
uint8_t TestSquareBehindBlackPawns(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                   uint8_t* pawnFlag, TSquareTest sameKind) {
  if (pawnFlag == nullptr || rank >= 6 || board->m_nBlackPawns == 0) return 0;
  const bool leftFree = IsBlackPawnOn(board, file - 1, rank + 1) &&
                        !IsPawnPinnedForCapture(board, MakeSquare(file - 1, rank + 1), true);
  const bool rightFree = !leftFree && IsBlackPawnOn(board, file + 1, rank + 1) &&
                         !IsPawnPinnedForCapture(board, MakeSquare(file + 1, rank + 1), false);
  if (!leftFree && !rightFree) return 0;
  Square pawns[2];
  FigureCode codes[2];
  int count = 0;
  for (int df : {-1, 1})
    if (IsBlackPawnOn(board, file + df, rank + 1)) pawns[count++] = MakeSquare(file + df, rank + 1);
  LiftPawns(board, pawns, count, codes);
  const bool stillAttacked = IsSquareAttackedByBlack(board, file, rank);
  RestorePawns(board, pawns, count, codes);
  if (stillAttacked) return 0;
  for (int i = 0; i < count; ++i) {
    if (IsSquareAttackedByBlack(board, FileOf(pawns[i]), RankOf(pawns[i]))) return 0;
    TSquareList scratch;
    uint8_t flag = 0;
    if (!sameKind(board, static_cast<int8_t>(FileOf(pawns[i])), static_cast<int8_t>(RankOf(pawns[i])), params,
                  &scratch, &flag))
      return 0;
  }
  LiftPawns(board, pawns, count, codes);
  TSquareList scratch;
  uint8_t flag = 0;
  *pawnFlag = sameKind(board, file, rank, params, &scratch, &flag);
  RestorePawns(board, pawns, count, codes);
  return 0;
}

uint8_t TestKingRouteSquare(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                            TSquareList* whiteKingList, uint8_t* pawnFlag, TReplyTest replyTest, TSquareTest sameKind) {
  if (!IsOnBoard(file, rank)) return 0;
  if (board->IsWhiteToMove()) {
    if (board->m_shPliesLeft < 1) return 0;
    board = MakeWhitePassChild(board);
  }
  if (pawnFlag) *pawnFlag = 0;
  const Square sq = MakeSquare(file, rank);
  const FigureCode code = board->m_aBoard[sq];
  const bool pendulumFigureHere = sq == params.m_sqPendulum1 && code == params.m_cPendulumFigure && code != 0;
  if (code != 0 && code != WHITE_KING && code != BLACK_PAWN && !pendulumFigureHere) return 0;
  if (!IsAttackedWithoutWhiteKing(board, file, rank)) return replyTest(board, file, rank, params, whiteKingList);
  return TestSquareBehindBlackPawns(board, file, rank, params, pawnFlag, sameKind);
}

void TakeManOffForKingStep(TChessboard* board, Square sq) {
  if (board->m_aBoard[sq] == 0) return;
  board->TakeOutFigure(sq);
  if ((board->Heur & kDontLetFigureUnblock) == 0) return;
  for (Square blocked : board->m_aDLFUSquares)
    if (blocked == sq) {
      board->Heur &= ~kDontLetFigureUnblock;
      board->HeurParams = ComputeHeurParams(board);
      return;
    }
}

void StepWhiteKing(TChessboard* board, Square to) {
  TakeManOffForKingStep(board, to);
  if (board->HasWhiteKing()) board->TakeOutFigure(board->WhiteKingSquare());
  board->PutFigure(to, WHITE_KING);
  board->m_cWhiteKingFile = static_cast<int8_t>(FileOf(to));
  board->m_cWhiteKingRank = static_cast<int8_t>(RankOf(to));
  if (!board->HasBlackKing()) return;
  TReachList checkers;
  if (ListWhiteFiguresReachingSquareWithPins(board, board->m_cBlackKingFile, board->m_cBlackKingRank, checkers))
    board->m_cBlackKingChecker = checkers.m_aEntries[0] & 63;
}

Square PendulumFigureSquareOnBoard(const TChessboard* board, const TSeaSnakeParams& params) {
  if (!IsValidSquare(params.m_sqPendulum2)) return NO_SQUARE;
  if (board->m_aBoard[params.m_sqPendulum2] == params.m_cPendulumFigure) return params.m_sqPendulum2;
  if (IsValidSquare(params.m_sqPendulum1) && board->m_aBoard[params.m_sqPendulum1] == params.m_cPendulumFigure)
    return params.m_sqPendulum1;
  return FindPieceSquareNextTo(board, params);
}

bool IsExaminedPawnMove(TChessboard* board, const TChessMove& move) {
  return CanBlackPawnOnSquareCapture(board, move.To) && !CanBlackPieceGiveCheck(board) &&
         CanBlackCheckAfterPawnMove(board, move);
}

// 1 passed, 0 failed.
uint8_t RunReplyLoop(TChessboard* board, TSeaSnakeParams& params, TSquareList* whiteKingList, bool lockedKing,
                     Square pendulumSquare, TControlTest control) {
  TMoveList moves;
  ListBlackReplies(board, moves);
  const TSquareList& stopSquares = board->m_pSearchContext->m_State.p.m_SeaSnakeStopSquares;
  const Square blackKing = board->HasBlackKing() ? board->BlackKingSquare() : NO_SQUARE;
  for (TChessMove move : moves) {
    if (move.From == pendulumSquare || (lockedKing && move.From == blackKing)) continue;
    if (!move.IsPass() && IsBlackPawn(board->m_aBoard[move.From]) && !IsExaminedPawnMove(board, move)) continue;
    if (stopSquares.Contains(move.From)) return 1;
    TChessboard* child = CopyToNextPly(board);
    const int8_t made = static_cast<int8_t>(MakeBlackMove(child, move, 0));
    if (made == 0) continue;
    if (made < 0) return 0;
    if (IsMateInOne(child)) continue;
    if (!control(child, move, whiteKingList, params)) return 0;
  }
  return 1;
}

uint8_t TestBlackRepliesToKingStep(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                   TSquareList* whiteKingList, const TReplyTestKind& kind) {
  if (!IsOnBoard(file, rank) || board->m_pSearchContext == nullptr) return 0;
  if (board->IsWhiteToMove()) board = MakeWhitePassChild(board);
  if (board->m_shPliesLeft == 0) return 0;
  TChessboard saved;
  std::memcpy(static_cast<void*>(&saved), board, sizeof(TChessboard));
  const bool lockedKing = IsBlackKingBetweenWhitePawnsOnSixth(board);
  StepWhiteKing(board, MakeSquare(file, rank));
  const Square pendulumSquare = PendulumFigureSquareOnBoard(board, params);
  const TControlTest control = pendulumSquare == NO_SQUARE ? kind.withoutPendulumFigure : kind.withPendulumFigure;
  const uint8_t passed = RunReplyLoop(board, params, whiteKingList, lockedKing, pendulumSquare, control);
  std::memcpy(static_cast<void*>(board), &saved, sizeof(TChessboard));
  return passed;
}

const TReplyTestKind kReplyKindA{TestWhiteControlAfterReplyA, TestWhiteControlAfterReplyB};
const TReplyTestKind kReplyKindB{TestWhiteControlAfterReplyB, TestWhiteControlAfterReplyC};
const TReplyTestKind kReplyKindC{TestWhiteControlAfterReplyC, TestWhiteControlAfterReplyE};
const TReplyTestKind kReplyKindD{TestWhiteControlAfterReplyD, TestWhiteControlAfterReplyD};

uint8_t ReplyTestA(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params, TSquareList* list) {
  return TestBlackRepliesToKingStepA(board, file, rank, params, list, false, nullptr);
}

// Continues CanBlackCheckAfterPawnMove with White to move; null when Black's
// check is certain.
TChessboard* AnswerWithWhite(TChessboard* position) {
  if (!position->IsWhiteInCheck()) return MakeWhitePassChild(position);
  const uint8_t checker = position->m_cWhiteKingChecker;
  if (checker == MULTIPLE_CHECKERS || checker >= 64 || !IsBlackPawn(position->m_aBoard[checker])) return nullptr;
  if (!CanWhitePawnCaptureOnSquare(position, static_cast<int8_t>(FileOf(checker)),
                                   static_cast<int8_t>(RankOf(checker))))
    return nullptr;
  const int pawnFile = 2 * FileOf(checker) - position->m_cWhiteKingFile;
  const int pawnRank = position->m_cWhiteKingRank;
  if (!IsOnBoard(pawnFile, pawnRank) || position->m_aBoard[MakeSquare(pawnFile, pawnRank)] != WHITE_PAWN)
    return nullptr;
  if (IsWhiteFigurePinned(position, pawnFile, pawnRank)) return nullptr;
  TChessboard* child = CopyToNextPly(position);
  TChessMove capture{MakeSquare(pawnFile, pawnRank), checker, 0, 0};
  if (!MakeWhiteMove(child, capture)) return nullptr;
  return child;
}

}  // namespace

uint8_t TestKingRouteSquareA(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag) {
  return TestKingRouteSquare(board, file, rank, params, whiteKingList, pawnFlag, ReplyTestA, TestKingRouteSquareA);
}
uint8_t TestKingRouteSquareB(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag) {
  return TestKingRouteSquare(board, file, rank, params, whiteKingList, pawnFlag, TestBlackRepliesToKingStepB,
                             TestKingRouteSquareB);
}
uint8_t TestKingRouteSquareC(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                             TSquareList* whiteKingList, uint8_t* pawnFlag) {
  return TestKingRouteSquare(board, file, rank, params, whiteKingList, pawnFlag, TestBlackRepliesToKingStepC,
                             TestKingRouteSquareC);
}

uint8_t TestBlackRepliesToKingStepA(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList, bool flagMode, uint8_t* outFlag) {
  const uint8_t passed = TestBlackRepliesToKingStep(board, file, rank, params, whiteKingList, kReplyKindA);
  if (!flagMode) return passed;
  if (passed && outFlag) *outFlag = 1;
  return 0;
}
uint8_t TestBlackRepliesToKingStepB(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList) {
  return TestBlackRepliesToKingStep(board, file, rank, params, whiteKingList, kReplyKindB);
}
uint8_t TestBlackRepliesToKingStepC(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList) {
  return TestBlackRepliesToKingStep(board, file, rank, params, whiteKingList, kReplyKindC);
}
uint8_t TestBlackRepliesToKingStepD(TChessboard* board, int8_t file, int8_t rank, TSeaSnakeParams& params,
                                    TSquareList* whiteKingList) {
  return TestBlackRepliesToKingStep(board, file, rank, params, whiteKingList, kReplyKindD);
}

uint8_t CanBlackCheckAfterPawnMove(TChessboard* board, const TChessMove& move) {
  if (board->m_shPliesLeft == 0) return 0;
  TChessboard* child = CopyToNextPly(board);
  TChessMove played = move;
  const int8_t made = board->IsWhiteToMove() ? static_cast<int8_t>(MakeWhiteMove(child, played))
                                             : static_cast<int8_t>(MakeBlackMove(child, played, 0));
  if (made == 0) return 0;
  if (made < 0) return 1;
  if (child->IsWhiteToMove()) {
    if (child->m_shPliesLeft == 0) return 0;
    child = AnswerWithWhite(child);
    if (child == nullptr) return 1;
  }
  return CanBlackPieceGiveCheck(child) ? 1 : 0;
}
