// Light White move and mate tests, the window's move makers, the makers of
// the register code, and the short notation and typed moves of the window.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/make_move.h"
#include "engine/position/notation.h"
#include "engine/position/perft.h"
#include "tests/position/test_boards.h"
#include "tests/support/oracle.h"

namespace {

constexpr Square sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TChessMove MoveOf(const char* text, bool white) {
  TChessMove move{};
  ParseMoveText(&move, text, white ? 1 : 0);
  return move;
}

// Plays a long-notation move with the window's makers on the next-ply record.
TChessboard* Play(TChessboard* position, const char* text) {
  TChessMove move = MoveOf(text, position->IsWhiteToMove());
  TChessboard* next = CopyToNextPly(position);
  const uint8_t made =
      position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move, 0);
  EXPECT_NE(made, 0) << text;
  return next;
}

std::string Algebraic(const TChessboard* position) {
  char text[kMoveTextSize];
  LastMoveToAlgebraic(position, text);
  return text;
}

template <class F>
std::string ThrownText(F&& f) {
  try {
    f();
  } catch (const SolverError& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  }
  return "<nothing thrown>";
}

// ---- mate-by-move tests ----

TEST(MateByMove, QuietRookCheckUncoveringBishopIsDoubleCheck) {
  // Rc6-c8+ opens the b5 bishop's diagonal on e8: only king moves could help.
  auto root = ContextBoardFromFen("4k3/8/2RP4/1B6/8/8/8/4KR2 w - - 0 1", 3);
  const TChessboard before = *root;
  EXPECT_EQ(IsMateAfterRookCheck(root.get(), 2, 5, 2, 7), 1);
  EXPECT_EQ(std::memcmp(&before, root.get(), sizeof before), 0) << "the quiet test must restore the position";
  TChessboard* after = Play(root.get(), "Rc6-c8");
  EXPECT_EQ(after->m_cBlackKingChecker, MULTIPLE_CHECKERS);
  EXPECT_TRUE(oracle::IsCheckmate(oracle::FromFen("2R1k3/8/3P4/1B6/8/8/8/4KR2 b - - 0 1")));
  // Without the uncovered bishop the king escapes to d7.
  auto single = ContextBoardFromFen("4k3/8/2RP4/8/8/8/8/4KR2 w - - 0 1", 3);
  EXPECT_EQ(IsMateAfterRookCheck(single.get(), 2, 5, 2, 7), 0);
}

TEST(MateByMove, QuietTestsLeaveThePositionAsItWas) {
  auto root = ContextBoardFromFen("6k1/5ppp/8/8/8/8/1B6/R3K1N1 w - - 0 1", 3);
  const TChessboard before = *root;
  EXPECT_EQ(IsMateAfterRookCheck(root.get(), 0, 0, 0, 7), 1);  // Ra8#
  EXPECT_EQ(IsMateAfterRookCheck(root.get(), 0, 0, 0, 6), 0);    // Ra7 gives no check at all
  EXPECT_EQ(IsMateAfterBishopCheck(root.get(), 1, 1, 6, 6), 0);  // Bxg7 on the next-ply record
  EXPECT_EQ(std::memcmp(&before, root.get(), sizeof before), 0);
}

TEST(MateByMove, PinnedBishopLeavingItsFileIsRefusedWithoutTrying) {
  // The bishop on e2 is pinned by the rook on e8 against the king on e1.
  auto root = ContextBoardFromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", 3);
  EXPECT_EQ(IsMateAfterBishopCheck(root.get(), 4, 1, 5, 2), 0);
}

TEST(MateByMove, StoringTwinsWriteTheMatingMove) {
  auto root = ContextBoardFromFen("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", 3);
  TChessMove& slot = root->m_pSearchContext->m_State.p.m_MatingMove;
  slot = TChessMove{1, 2, 3, 77};
  EXPECT_EQ(IsMateAfterRookCheckStoringMove(root.get(), 0, 0, 0, 6), 0);  // Ra7 is no mate
  EXPECT_EQ(slot.From, 1);
  EXPECT_EQ(IsMateAfterRookCheckStoringMove(root.get(), 0, 0, 0, 7), 1);
  EXPECT_EQ(slot.From, sq("a1"));
  EXPECT_EQ(slot.To, sq("a8"));
  EXPECT_EQ(slot.Flag, 77) << "the quiet path leaves the flag byte";
}

TEST(MateByMove, IsMateInOneStoringMoveAgreesWithReferenceRules) {
  const char* fens[] = {
      "6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1",       "6k1/5ppp/8/8/8/8/8/4K2R w K - 0 1",
      "7k/6pp/8/8/8/8/8/R3K3 w - - 0 1",         "k7/8/1K6/8/8/8/8/7R w - - 0 1",
      "5rk1/5ppp/8/8/8/8/8/4K2R w - - 0 1",      "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w - - 0 1",
      "3k4/3P4/3K4/8/8/8/8/8 w - - 0 1",         "4k3/8/4K3/8/8/8/8/4Q3 w - - 0 1",
      "k7/2K5/8/8/8/8/8/1R6 w - - 0 1",          "7k/8/5K2/8/8/8/6N1/8 w - - 0 1",
      "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1",       "5k2/8/5K2/8/8/8/8/R7 w - - 0 1",
  };
  for (const char* fen : fens) {
    auto root = ContextBoardFromFen(fen, 3);
    TChessMove& slot = root->m_pSearchContext->m_State.p.m_MatingMove;
    slot = TChessMove{};
    const oracle::Position reference = oracle::FromFen(fen);
    const bool expected = oracle::WhiteMatesIn(reference, 1);
    ASSERT_EQ(IsMateInOneStoringMove(root.get()), expected ? 1 : 0) << fen;
    if (!expected) continue;
    const char letters[] = {0, 0, 0, 0, 'b', 0, 0, 0, 'r', 0, 0, 0, 'q', 0, 0, 0, 'n'};
    const oracle::Move played{slot.From, slot.To, letters[slot.PromotionKind()]};
    EXPECT_TRUE(oracle::IsCheckmate(oracle::Play(reference, played))) << fen << " " << oracle::MoveText(played);
  }
}

// ---- the window's move makers ----

TEST(GuiBoardMoves, BareKingWithOneBishopIsAcceptedOnTheWindowBoard) {
  auto root = ContextBoardFromFen("7k/8/8/8/8/8/3n4/1B2K3 w - - 0 1", 5);
  TChessMove gui = MoveOf("Ke1-d2", true), search = gui;
  TChessboard* next = CopyToNextPly(root.get());
  EXPECT_EQ(MakeWhiteMoveOnGuiBoard(next, gui), 1);
  EXPECT_NE(next->m_shHeurFlags & HF_BLACK_KING_ALONE, 0);
  next = CopyToNextPly(root.get());
  EXPECT_EQ(MakeWhiteMove(next, search), 0);
}

TEST(GuiBoardMoves, MakeMoveIfLegal) {
  auto root = ContextBoardFromFen("4k3/P7/8/8/8/8/4p3/4K3 w - - 0 1", 3);
  const auto pack = [](const char* from, const char* to, uint8_t promotion = 0) {
    return static_cast<uint32_t>(sq(from) | sq(to) << 8 | promotion << 16);
  };
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("a7", "a8", QUEEN)), 1);
  EXPECT_EQ(NextPlyRecord(root.get())->m_aBoard[sq("a8")], WHITE_QUEEN);
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("a7", "a8", 2)), 0);        // no such promotion
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("e2", "e1", QUEEN)), 0);    // Black's man
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("e1", "e2")), 1);           // king takes
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("e1", "d1")), 0);           // attacked by the pawn
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("e1", "d2")), 1);
  EXPECT_EQ(MakeMoveIfLegal(root.get(), pack("b2", "b3")), 0);           // empty square
  EXPECT_EQ(MakeMoveIfLegal(root.get(), 0x00FF40u), 0);                  // square off the board
  const TChessboard before = *root;
  MakeMoveIfLegal(root.get(), pack("e1", "f2"));
  EXPECT_EQ(std::memcmp(&before, root.get(), sizeof before), 0) << "the displayed board stays";
}

TEST(GuiBoardMoves, VariantReplayAnswersZeroOrOne) {
  auto root = ContextBoardFromFen("4k3/R7/8/8/8/8/3q4/3QK3 b - - 0 1", 4);
  TChessMove move = MoveOf("Qd2:d1", false);
  EXPECT_EQ(MakeBlackMoveForVariantReplay(CopyToNextPly(root.get()), move), 1);
  move = MoveOf("Ke8-e7", false);
  EXPECT_EQ(MakeBlackMoveForVariantReplay(CopyToNextPly(root.get()), move), 0);
}

TEST(GuiBoardMoves, RegisterConfirmedWhiteMove) {
  auto root = ContextBoardFromFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 11);
  TChessMove found{9, 9, 9, 9};
  FindWhiteMoveConfirmedByRegisters(root.get(), &found, 0, 0, 0);
  // Every rook move wins within the plies; the first generated one is taken.
  EXPECT_EQ(found.From, sq("a1"));
  EXPECT_EQ(found.To, sq("a2"));

  auto shortLine = ContextBoardFromFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9);
  FindWhiteMoveConfirmedByRegisters(shortLine.get(), &found, 0, 0, 0);
  EXPECT_EQ(found.From, found.To);

  // En passant is open: the board alone does not give the position's state.
  auto enPassant = ContextBoardFromFen("7k/3p4/6K1/4P3/8/8/8/R7 b - - 0 1", 12);
  TChessboard* afterStep = Play(enPassant.get(), "d7-d5");
  found = TChessMove{9, 9, 9, 9};
  FindWhiteMoveConfirmedByRegisters(afterStep, &found, 0, 0, 0);
  EXPECT_EQ(found.From, 0);
  EXPECT_EQ(found.To, 0);
}

TEST(GuiBoardMoves, MovesLeftForLineLimit) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 25);
  EXPECT_EQ(GetMovesLeftForLineLimit(&board, 6), 5);
  board.m_shHeurFlags = HF_FILTER_MARK;
  EXPECT_EQ(GetMovesLeftForLineLimit(&board, 6), 4);
  EXPECT_EQ(GetMovesLeftForLineLimit(&board, 2), 2);
  board.m_shLinePlies = 15;
  board.m_shHeurFlags = 0;
  EXPECT_EQ(GetMovesLeftForLineLimit(&board, 6), 0);
}

// ---- moves on position copies ----

TEST(PositionMoves, BlackCaptureLeavingBareWhiteKingRefutes) {
  auto root = ContextBoardFromFen("4k3/8/8/8/8/8/2q5/1N2K3 b - - 0 1", 4);
  TChessMove move = MoveOf("Qc2:b1", false);
  EXPECT_EQ(MakeBlackMoveOnPosition(CopyToNextPly(root.get()), move), MOVE_REFUTES_LINE);
  auto withPawn = ContextBoardFromFen("4k3/8/8/8/8/7P/2q5/1N2K3 b - - 0 1", 4);
  move = MoveOf("Qc2:b1", false);
  EXPECT_EQ(MakeBlackMoveOnPosition(CopyToNextPly(withPawn.get()), move), MOVE_MADE);
}

TEST(PositionMoves, BlackPassChangesOnlyPliesLastMoveAndChecker) {
  auto root = ContextBoardFromFen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 4);
  TChessboard* next = CopyToNextPly(root.get());
  TChessboard expected = *next;
  TChessMove pass{sq("e8"), sq("e8"), 0, 0};
  EXPECT_EQ(MakeBlackMoveOnPosition(next, pass), MOVE_MADE);
  expected.m_shPliesLeft--;
  expected.m_LastMove = pass;
  expected.m_cWhiteKingChecker = NO_CHECKER;
  EXPECT_EQ(std::memcmp(&expected, next, sizeof expected), 0);
}

TEST(PositionMoves, EnPassantOpeningTheKingsRankIsRefused) {
  auto root = ContextBoardFromFen("4k3/3p4/8/r3P2K/8/8/8/8 b - - 0 1", 4);
  TChessMove step = MoveOf("d7-d5", false);
  TChessboard* afterStep = CopyToNextPly(root.get());
  ASSERT_EQ(MakeBlackMoveOnPosition(afterStep, step), MOVE_MADE);
  TChessMove capture = MoveOf("e5:d6", true);
  EXPECT_EQ(MakeWhiteMoveOnPosition(CopyToNextPly(afterStep), capture), MOVE_REFUSED);
}

TEST(PositionMoves, CastlingNeedsAnUntouchedCorner) {
  auto root = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 9);
  TChessboard* p = Play(root.get(), "Rh1-h2");
  p = Play(p, "Ke8-d8");
  p = Play(p, "Rh2-h1");
  p = Play(p, "Kd8-e8");
  TChessMove castle = MoveOf("0-0", true);
  EXPECT_EQ(MakeWhiteMoveOnPosition(CopyToNextPly(p), castle), MOVE_REFUSED);
  castle = MoveOf("0-0", true);
  TChessboard* direct = CopyToNextPly(root.get());
  EXPECT_EQ(MakeWhiteMoveOnPosition(direct, castle), MOVE_MADE);
  EXPECT_EQ(direct->m_aBoard[sq("f1")], WHITE_ROOK);
  EXPECT_EQ(direct->m_aBoard[sq("h1")], 0);
}

TEST(PositionMoves, KnightsOnlyEndingAfterWhiteCapture) {
  // Two knights take Black's last man: accepted only as a check on the edge without flight.
  auto mateLike = ContextBoardFromFen("k7/2K5/8/1N6/8/8/1r6/3N4 w - - 0 1", 5);
  TChessMove take = MoveOf("Nd1:b2", true);
  EXPECT_EQ(MakeWhiteMoveOnPosition(CopyToNextPly(mateLike.get()), take), MOVE_REFUSED);  // no check
  auto oneKnight = ContextBoardFromFen("k7/8/2K5/8/8/8/1r6/3N4 w - - 0 1", 5);
  take = MoveOf("Nd1:b2", true);
  EXPECT_EQ(MakeWhiteMoveOnPosition(CopyToNextPly(oneKnight.get()), take), MOVE_REFUSED);
  auto lastPly = ContextBoardFromFen("k7/8/2K5/8/8/8/1r6/3N4 w - - 0 1", 1);
  take = MoveOf("Nd1:b2", true);
  EXPECT_EQ(MakeWhiteMoveOnPosition(CopyToNextPly(lastPly.get()), take), MOVE_MADE);
}

TEST(PositionMoves, LegalMovesAgreeWithTheWindowMakersOnRandomGames) {
  std::mt19937 rng(7);
  for (int game = 0; game < 10; ++game) {
    auto root = ContextBoardFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1", 121);
    TChessboard* p = root.get();
    for (int ply = 0; ply < 60; ++ply) {
      TMoveList legal;
      if (ListLegalMoves(p, &legal) == 0) break;
      // Every legal move is made (1, or 255 for Black) by the register makers unless a
      // material verdict refuses it; with queens on the board no verdict refuses.
      const bool queens = p->m_nWhiteQueens && p->m_nBlackQueens;
      for (const TChessMove& m : legal) {
        TChessMove move = m;
        TChessboard* next = CopyToNextPly(p);
        const uint8_t made =
            p->IsWhiteToMove() ? MakeWhiteMoveOnPosition(next, move) : MakeBlackMoveOnPosition(next, move);
        if (queens) {
          EXPECT_NE(made, 0) << "move " << int(m.From) << "-" << int(m.To);
        }
      }
      TChessMove chosen = legal[rng() % legal.Size()];
      TChessboard* next = CopyToNextPly(p);
      const uint8_t made =
          p->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, chosen) : MakeBlackMoveOnGuiBoard(next, chosen);
      ASSERT_NE(made, 0);
      p = next;
    }
  }
}

// ---- short notation and typed moves ----

TEST(Algebraic, NotationTable) {
  struct Case {
    const char* fen;
    const char* move;
    const char* text;
  } cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4:d5", "ed5"},
      {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4:d5", "e:d5"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nb1-d2", "Nbd2"},
      {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "Nb1-d2", "N1d2"},
      {"4k3/8/8/8/7K/3R4/8/R6R w - - 0 1", "Ra1-d1", "Ra1-d1"},
      {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "Ke1:e2", "K:e2"},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "0-0", "0-0"},
      {"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", "0-0-0", "0-0-0"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7-a8Q", "a8Q"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7:b8N", "ab8N"},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "Ra1-d1", "Rd1"},
      {"4k3/8/8/2n1n3/8/8/8/4K3 b - - 0 1", "Nc5-d3", "Ncd3"},
  };
  for (const Case& c : cases) {
    auto root = ContextBoardFromFen(c.fen, std::string(c.fen).find(" b ") != std::string::npos ? 4 : 3);
    EXPECT_EQ(Algebraic(Play(root.get(), c.move)), c.text) << c.fen;
  }
  TChessboard lone = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(Algebraic(&lone), "");
}

TEST(Algebraic, PinnedCandidateDoesNotDisambiguate) {
  // The knight on e2 is pinned by the rook on e8 against the king on e1.
  auto root = ContextBoardFromFen("4r1k1/8/8/8/8/8/4N3/1N2K3 w - - 0 1", 3);
  EXPECT_EQ(Algebraic(Play(root.get(), "Nb1-c3")), "Nc3");
}

TEST(TypedMove, ErrorTable) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "Empty string"},
      {"e2e4", "Short notation not supported."},
      {"Nxf3", "Short notation not supported."},
      {"exd5", "Short notation not supported."},
      {":e2e4", "Improper move description"},
      {"Ke1-e2", "Improper move description"},
      {"Bg1-f3", "Improper move description"},
      {"e7-e5", "Improper move description"},
      {"Bf1-c4", "Illegal move"},
      {"e2-e5", "Illegal move"},
      {"Nb1-b3", "Illegal move"},
      {"0-0", "Improper move description"},  // own knight on g1
      {"a9-a1", "Improper full description of move"},
      {"e2-e4e4", "Improper string length"},
  };
  for (const Case& c : cases) {
    auto root = ContextBoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 3);
    TChessMove move;
    EXPECT_EQ(ThrownText([&] { ParseTypedMove(root.get(), &move, c.text); }), c.error) << c.text;
  }
}

TEST(TypedMove, AcceptedMovesAreMadeOnTheNextPly) {
  auto root = ContextBoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 3);
  TChessMove move;
  const TChessMove result = ParseTypedMove(root.get(), &move, " e2-e4 ");
  EXPECT_EQ(result.From, sq("e2"));
  EXPECT_EQ(move.To, sq("e4"));
  EXPECT_EQ(NextPlyRecord(root.get())->m_aBoard[sq("e4")], WHITE_PAWN);
  EXPECT_EQ(ParseTypedMove(root.get(), &move, "Ng1xf3").To, sq("f3"));
  EXPECT_EQ(ParseTypedMove(root.get(), &move, "Ng1-f3").To, sq("f3"));
}

TEST(TypedMove, EnPassantPromotionAndCastling) {
  auto root = ContextBoardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 4);
  TChessMove move;
  ParseTypedMove(root.get(), &move, "d7-d5");
  TChessboard* afterStep = NextPlyRecord(root.get());
  EXPECT_EQ(ParseTypedMove(afterStep, &move, "e5:d6").Flag, 1);  // as the maker wrote it
  EXPECT_EQ(NextPlyRecord(afterStep)->m_LastMove.Flag, 1);
  EXPECT_EQ(ThrownText([&] { ParseTypedMove(afterStep, &move, "e5-f6"); }), "Illegal move");

  auto promotion = ContextBoardFromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 3);
  EXPECT_EQ(ParseTypedMove(promotion.get(), &move, "a7-a8N").PromotionKind(), KNIGHT);
  EXPECT_EQ(ParseTypedMove(promotion.get(), &move, "a7-a8").PromotionKind(), QUEEN);
  EXPECT_EQ(ThrownText([&] { ParseTypedMove(promotion.get(), &move, "a7-a8K"); }), "Illegal move");
  EXPECT_EQ(ThrownText([&] { ParseTypedMove(promotion.get(), &move, "Ke1-e2Q"); }), "Illegal move");

  auto castle = ContextBoardFromFen("r3kr2/8/8/8/8/8/8/R3K2R w - - 0 1", 3);
  EXPECT_EQ(ThrownText([&] { ParseTypedMove(castle.get(), &move, "0-0"); }), "Illegal move");  // f1 attacked
  EXPECT_EQ(ParseTypedMove(castle.get(), &move, "0-0-0").To, sq("c1"));
  EXPECT_EQ(NextPlyRecord(castle.get())->m_aBoard[sq("d1")], WHITE_ROOK);
  auto blocked = ContextBoardFromFen("r3k2r/8/8/8/8/8/8/RN2K2R w - - 0 1", 3);
  EXPECT_EQ(ThrownText([&] { ParseTypedMove(blocked.get(), &move, "0-0-0"); }), "Illegal move");
}

TEST(LineEnd, NoMateTextListsBlackDefences) {
  auto root = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 1);
  TChessboard* end = Play(root.get(), "Rh1-h8");
  EXPECT_EQ(LineEndNoMateText(end), L"Last move, no mate. Defences: Ke8-e7, Ke8-d7, Ke8-f7");
  auto quiet = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 1);
  EXPECT_EQ(LineEndNoMateText(Play(quiet.get(), "Rh1-h2")), L"Last move, no mate. ");
  auto early = ContextBoardFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 3);
  EXPECT_EQ(LineEndNoMateText(Play(early.get(), "Rh1-h8")), L"");
}

}  // namespace
