#include "engine/position/evasions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

std::string SquareText(Square s) { return {static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))}; }

std::string MoveText(const TChessMove& m) {
  std::string text = SquareText(m.From) + SquareText(m.To);
  switch (m.PromotionKind()) {
    case QUEEN: return text + 'q';
    case ROOK: return text + 'r';
    case BISHOP: return text + 'b';
    case KNIGHT: return text + 'n';
    default: return text;
  }
}

std::string MovesText(const TMoveList& moves) {
  std::string text;
  for (const TChessMove& m : moves) text += (text.empty() ? "" : " ") + MoveText(m);
  return text;
}

void Link(TChessboard& child, TChessboard& parent, const char* from, const char* to) {
  child.m_pParent = &parent;
  child.m_LastMove = TChessMove{Sq(from), Sq(to), 0, 0};
}

std::string WhiteEvasions(TChessboard& b) {
  TMoveList moves;
  const int n = GenerateWhiteKingMovesAndCheckEvasions(&b, moves);
  EXPECT_EQ(n, moves.Size());
  return MovesText(moves);
}

TEST(EvasionsTest, DoubleCheckGivesKingStepsOnly) {
  TChessboard b = BoardFromFen("4r2k/8/8/8/8/5n2/3B4/4K3 w");
  ASSERT_EQ(b.m_cWhiteKingChecker, MULTIPLE_CHECKERS);
  EXPECT_EQ(WhiteEvasions(b), "e1e2 e1f2 e1d1 e1f1");
  TMoveList moves;
  int cursor = 0;
  EXPECT_EQ(GenerateNextWhiteFigureMoves(&b, moves, cursor), 0);
  EXPECT_EQ(MovesText(moves), "e1e2 e1f2 e1d1 e1f1");
  EXPECT_EQ(cursor, 0);
}

TEST(EvasionsTest, BlocksComeFromTheKingTowardTheChecker) {
  TChessboard b = BoardFromFen("4r2k/8/8/2N5/R7/8/8/4K3 w");
  EXPECT_EQ(WhiteEvasions(b), "e1e2 e1d2 e1f2 e1d1 e1f1 c5e4 a4e4 c5e6");
}

TEST(EvasionsTest, CapturesOfTheCheckerInAttackerOrderWithPromotions) {
  // Knight f3 checks e1: the pawn takes it, then the knight d4, then the queen h5.
  TChessboard k = BoardFromFen("k7/8/8/7Q/3N4/5n2/4P3/4K3 w");
  ASSERT_EQ(k.m_cWhiteKingChecker, Sq("f3"));
  EXPECT_EQ(WhiteEvasions(k), "e1d2 e1f2 e1d1 e1f1 e2f3 d4f3 h5f3");
  // A checking rook on the 8th rank taken by a pawn: four promotions.
  TChessboard promo = BoardFromFen("3r3k/2P5/8/8/8/8/8/3K4 w");
  ASSERT_EQ(promo.m_cWhiteKingChecker, Sq("d8"));
  EXPECT_EQ(WhiteEvasions(promo), "d1d2 d1c2 d1e2 d1c1 d1e1 c7d8q c7d8r c7d8b c7d8n");
}

TEST(EvasionsTest, KnightCheckHasNoBlocksAndPawnCheckOffersEnPassantLeftFirst) {
  TChessboard knight = BoardFromFen("7k/8/8/8/8/5n2/8/R3K3 w");
  EXPECT_EQ(WhiteEvasions(knight), "e1e2 e1d2 e1f2 e1d1 e1f1");

  TChessboard parent = BoardFromFen("7k/3p4/8/2P1P3/4K3/8/8/8 b");
  TChessboard b = BoardFromFen("7k/8/8/2PpP3/4K3/8/8/8 w");
  Link(b, parent, "d7", "d5");
  EXPECT_EQ(WhiteEvasions(b), "e4e3 e4d3 e4f3 e4d5 e4f5 e4d4 e4f4 c5d6 e5d6");
  TMoveList moves;
  GenerateWhiteKingMovesAndCheckEvasions(&b, moves);
  FilterLegalWhiteMoves(&b, moves);
  EXPECT_EQ(MovesText(moves), "e4e3 e4d3 e4f3 e4d5 e4f5 e4d4 e4f4 c5d6 e5d6");
}

TEST(EvasionsTest, PinnedCapturerIsListedThenFilteredOut) {
  TChessboard b = BoardFromFen("4r2k/8/8/8/8/3nR3/8/4K3 w");
  TMoveList moves;
  GenerateWhiteKingMovesAndCheckEvasions(&b, moves);
  EXPECT_EQ(MovesText(moves), "e1e2 e1d2 e1f2 e1d1 e1f1 e3d3");
  EXPECT_EQ(FilterLegalWhiteMoves(&b, moves), 4);
  EXPECT_EQ(MovesText(moves), "e1e2 e1d2 e1d1 e1f1");
}

TEST(EvasionsTest, BlackMovesAllAddsThePassOnlyOutOfCheck) {
  TChessboard b = BoardFromFen("7k/8/8/8/8/8/8/K7 b");
  b.m_cLineState |= 1;
  TMoveList moves;
  GenerateBlackMovesAll(&b, moves);
  EXPECT_EQ(MovesText(moves), "h8h7 h8g7 h8g8 h8h8");
  TChessboard check = BoardFromFen("7k/8/8/8/8/8/8/K6R b");
  check.m_cLineState |= 1;
  GenerateBlackMovesAll(&check, moves);
  EXPECT_EQ(MovesText(moves), "h8g7 h8g8");
}

TEST(EvasionsTest, SingleQueenMateFreezesKingStepsOutOfCheckOnly) {
  ContextBoard b = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w");
  b->Heur |= SH_SINGLEQUEENMATE;
  b->m_pSearchContext->m_State.p.m_ForbiddenWhiteKingSquares.Append(Sq("e1"));
  TMoveList moves;
  GenerateWhiteKingMoves(b.get(), 4, 0, moves);
  EXPECT_EQ(FilterLegalWhiteMoves(b.get(), moves), 1);
  EXPECT_EQ(MovesText(moves), "e1g1");

  ContextBoard check = ContextBoardFromFen("4k3/8/8/8/8/8/8/r3K3 w");
  check->Heur |= SH_SINGLEQUEENMATE;
  check->m_pSearchContext->m_State.p.m_ForbiddenWhiteKingSquares.Append(Sq("e1"));
  moves.Clear();
  GenerateWhiteKingMovesAndCheckEvasions(check.get(), moves);
  FilterLegalWhiteMoves(check.get(), moves);
  EXPECT_EQ(MovesText(moves), "e1e2 e1d2 e1f2");
}

TEST(EvasionsTest, FilterKeepsCastlingOnlyWithRightsAndSafeSquares) {
  const char* fen = "4k3/8/8/8/8/8/8/4K2R w";
  auto filtered = [](TChessboard& b) {
    TMoveList moves;
    moves.Append(Sq("e1"), Sq("g1"));
    return FilterLegalWhiteMoves(&b, moves);
  };
  TChessboard root = BoardFromFen(fen);
  EXPECT_EQ(filtered(root), 1);
  TChessboard noRook = BoardFromFen("4k3/8/8/8/8/8/7R/4K3 w");
  TChessboard child = BoardFromFen(fen);
  Link(child, noRook, "a2", "a3");
  EXPECT_EQ(filtered(child), 0);  // the root had no rook on h1
  Link(child, root, "h2", "h1");
  EXPECT_EQ(filtered(child), 0);  // a move of the line ended on h1
  Link(child, root, "a2", "a3");
  EXPECT_EQ(filtered(child), 1);
  TChessboard attacked = BoardFromFen("4k1r1/8/8/8/8/8/8/4K2R w");
  EXPECT_EQ(filtered(attacked), 0);
}

TEST(EvasionsTest, SquareBetween) {
  EXPECT_TRUE(IsSquareBetween(Sq("e4"), Sq("e1"), Sq("e8")));
  EXPECT_FALSE(IsSquareBetween(Sq("e1"), Sq("e1"), Sq("e8")));
  EXPECT_TRUE(IsSquareBetween(Sq("c3"), Sq("a1"), Sq("h8")));
  EXPECT_TRUE(IsSquareBetween(Sq("c3"), Sq("h8"), Sq("a1")));
  EXPECT_FALSE(IsSquareBetween(Sq("c4"), Sq("a1"), Sq("h8")));
  EXPECT_TRUE(IsSquareBetween(Sq("d1"), Sq("h1"), Sq("a1")));
  EXPECT_FALSE(IsSquareBetween(Sq("d2"), Sq("a1"), Sq("c4")));  // not on one line
}

TEST(EvasionsTest, CheckmateAndStalemate) {
  TChessboard stalemate = BoardFromFen("7k/5Q2/6K1/8/8/8/8/8 b");
  EXPECT_EQ(IsCheckmated(&stalemate, false), 0);
  TChessboard mate = BoardFromFen("7k/6Q1/6K1/8/8/8/8/8 b");
  EXPECT_EQ(IsCheckmated(&mate, false), 1);
  EXPECT_EQ(IsCheckmated(&mate, true), 1);
  TChessboard escape = BoardFromFen("7k/6Q1/8/6K1/8/8/8/8 b");
  EXPECT_EQ(IsCheckmated(&escape, false), 0);  // the king takes the queen
  TChessboard notInCheck = BoardFromFen("7k/8/6K1/8/8/8/8/Q7 w");
  EXPECT_EQ(IsCheckmated(&notInCheck, false), 0);
  ContextBoard whiteMated = ContextBoardFromFen("8/8/8/8/8/P4k2/6q1/7K w", 3);
  EXPECT_EQ(IsCheckmated(whiteMated.get(), false), 1);
  ContextBoard whiteEscapes = ContextBoardFromFen("8/8/8/8/8/P3k3/6q1/7K w", 3);
  EXPECT_EQ(IsCheckmated(whiteEscapes.get(), false), 0);
  TChessboard withoutContext = BoardFromFen("8/8/8/8/8/5k2/6q1/7K w", 3);
  EXPECT_EQ(IsCheckmated(&withoutContext, false), 1);
}

// ---- comparison with the independent rules on positions from random games ----

TChessMove ToEngineMove(const oracle::Move& m) {
  uint8_t kind = 0;
  switch (m.promo) {
    case 'q': kind = QUEEN; break;
    case 'r': kind = ROOK; break;
    case 'b': kind = BISHOP; break;
    case 'n': kind = KNIGHT; break;
    default: break;
  }
  return TChessMove{static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), kind, 0};
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Castling rights exactly where king and rook stand at home, as the engine derives them.
void SetRightsFromHomeSquares(oracle::Position& pos) {
  pos.whiteKingside = pos.board[4] == 'K' && pos.board[7] == 'R';
  pos.whiteQueenside = pos.board[4] == 'K' && pos.board[0] == 'R';
  pos.blackKingside = pos.board[60] == 'k' && pos.board[63] == 'r';
  pos.blackQueenside = pos.board[60] == 'k' && pos.board[56] == 'r';
}

std::vector<std::string> EngineLegalMoves(TChessboard& b, bool manByManInCheck = false) {
  TMoveList moves;
  if (b.IsWhiteToMove()) {
    if (b.IsWhiteInCheck() && !manByManInCheck) {
      GenerateWhiteKingMovesAndCheckEvasions(&b, moves);
    } else {
      for (int sq = 0; sq < 64; ++sq) GenerateWhiteFigureMoves(&b, static_cast<Square>(sq), moves);
    }
    FilterLegalWhiteMoves(&b, moves);
  } else {
    GenerateBlackMovesAll(&b, moves);
  }
  std::vector<std::string> texts;
  for (const TChessMove& m : moves) texts.push_back(MoveText(m));
  return Sorted(texts);
}

// White's men one at a time, out of check, give the same moves as all men together.
void ExpectManByManMatchesWholeList(TChessboard& b) {
  TMoveList all, oneMan;
  for (int sq = 0; sq < 64; ++sq) GenerateWhiteFigureMoves(&b, static_cast<Square>(sq), all);
  std::string joined;
  int cursor = 0;
  while (GenerateNextWhiteFigureMoves(&b, oneMan, cursor)) joined += (joined.empty() ? "" : " ") + MovesText(oneMan);
  EXPECT_EQ(joined, MovesText(all));
}

void CompareWithOracle(const oracle::Position& pos) {
  const std::string fen = oracle::ToFen(pos);
  TChessboard b = BoardFromFen(fen.c_str());
  TChessboard parent = b;
  if (pos.epSquare != oracle::kNoSquare) {
    // Put the pawn that just made its double step back on its square.
    const int step = pos.whiteToMove ? 8 : -8;
    const Square now = static_cast<Square>(pos.epSquare - step), before = static_cast<Square>(pos.epSquare + step);
    parent.m_aBoard[before] = parent.m_aBoard[now];
    parent.m_aBoard[now] = 0;
    b.m_pParent = &parent;
    b.m_LastMove = TChessMove{before, now, 0, 0};
  }
  std::vector<std::string> expected;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) expected.push_back(MoveText(ToEngineMove(m)));
  ASSERT_EQ(EngineLegalMoves(b), Sorted(expected)) << fen;
  if (!pos.whiteToMove && b.IsBlackInCheck()) {
    EXPECT_EQ(HasBlackLegalMove(&b), expected.empty() ? 0 : 1) << fen;
    EXPECT_EQ(IsCheckmated(&b, false), expected.empty() ? 1 : 0) << fen;
  }
  if (pos.whiteToMove && !b.IsWhiteInCheck()) ExpectManByManMatchesWholeList(b);
  // In check the per-man generators (pawns answer the check themselves) and the filter agree too.
  if (pos.whiteToMove && b.IsWhiteInCheck()) {
    EXPECT_EQ(EngineLegalMoves(b, true), Sorted(expected)) << fen;
  }
}

// En passant where the capturing pawn and the captured one both leave the
// king's rank, so that a rook on it would attack the capturer's king. The
// double step is made by the move maker on the ply stack, so the capture right
// comes from the real previous position.
TEST(EvasionsOracleTest, EnPassantThatOpensTheKingsRankIsIllegal) {
  struct Case {
    const char* name;
    const char* fen;  // before the double step
    oracle::Move step;
    oracle::Move capture;  // the en passant capture that would open the rank
    bool stalemate;        // the capture would be the only move
  };
  auto M = [](const char* from, const char* to) { return oracle::Move{Sq(from), Sq(to), 0}; };
  const Case cases[] = {
      {"Black king a4, pawn d4, rook h4", "8/8/8/8/k2p3R/8/4P3/4K3 w", M("e2", "e4"), M("d4", "e3"), false},
      {"Black: pawn on the other side of the captured one", "8/8/8/8/R3p2k/8/3P4/4K3 w", M("d2", "d4"), M("e4", "d3"),
       false},
      {"Black: the capture would be the only move", "8/1N6/2K5/8/k2p3R/3N4/1B2P3/2N5 w", M("e2", "e4"), M("d4", "e3"),
       true},
      {"White mirror: king a5, pawn d5, rook h5", "4k3/4p3/8/K2P3r/8/8/8/8 b", M("e7", "e5"), M("d5", "e6"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const oracle::Position before = oracle::FromFen(c.fen);
    const oracle::Position after = oracle::Play(before, c.step);
    ContextBoard root = ContextBoardFromFen(c.fen, before.whiteToMove ? 5 : 4);
    TChessboard* next = CopyToNextPly(root.get());
    TChessMove step = ToEngineMove(c.step);
    ASSERT_EQ(before.whiteToMove ? MakeWhiteMove(next, step) : MakeBlackMove(next, step, 0), MOVE_MADE);

    std::vector<std::string> expected;
    for (const oracle::Move& m : oracle::LegalMoves(after)) expected.push_back(MoveText(ToEngineMove(m)));
    expected = Sorted(expected);
    EXPECT_EQ(std::find(expected.begin(), expected.end(), MoveText(ToEngineMove(c.capture))), expected.end());
    EXPECT_EQ(EngineLegalMoves(*next), expected);
    TMoveList listed;
    EXPECT_EQ(ListLegalMoves(next, &listed), static_cast<int>(expected.size()));
    EXPECT_EQ(expected.empty(), c.stalemate);
    EXPECT_FALSE(oracle::InCheck(after));
    EXPECT_EQ(IsCheckmated(next, false), 0);

    // The move maker refuses the capture too.
    TChessboard* captured = CopyToNextPly(next);
    TChessMove capture = ToEngineMove(c.capture);
    EXPECT_EQ(after.whiteToMove ? MakeWhiteMove(captured, capture) : MakeBlackMove(captured, capture, 0), MOVE_REFUSED);
  }
}

TEST(EvasionsOracleTest, LegalMovesMatchTheReferenceRulesInRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b",
      "r3k2r/8/8/8/8/8/8/R3K2R w",
      "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w",
  };
  std::mt19937 rng(20240611);
  int compared = 0;
  for (const char* start : starts) {
    for (int game = 0; game < 40; ++game) {
      oracle::Position pos = oracle::FromFen(start);
      SetRightsFromHomeSquares(pos);
      for (int ply = 0; ply < 80; ++ply) {
        CompareWithOracle(pos);
        if (HasFatalFailure()) return;
        ++compared;
        const std::vector<oracle::Move> moves = oracle::LegalMoves(pos);
        if (moves.empty()) break;
        pos = oracle::Play(pos, moves[rng() % moves.size()]);
        SetRightsFromHomeSquares(pos);
      }
    }
  }
  EXPECT_GT(compared, 5000);
}

}  // namespace
