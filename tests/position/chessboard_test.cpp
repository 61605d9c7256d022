#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "tests/position/test_boards.h"

namespace {

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

std::string RecountFailure(const char* fen) {
  TChessboard board(false);
  test_boards::FillBoardFromFen(&board, fen);
  board.m_shPliesLeft = board.m_shLinePlies = 1;
  try {
    board.RecountFiguresAndValidate(true);
  } catch (const SolverError& e) {
    return e.Message();
  }
  return "";
}

TEST(ChessboardRecord, NewRecordWithContext) {
  TContextBoard owner = NewContextBoard();
  TChessboard& board = *owner;
  EXPECT_EQ(board.m_cWhiteKingFile, -1);
  EXPECT_EQ(board.m_cBlackKingRank, -1);
  EXPECT_EQ(board.m_cPass, 1);
  EXPECT_EQ(board.m_shHeurState, HS_ROOT_MARK);
  for (Square s : board.m_aDLFUSquares) EXPECT_EQ(s, NO_SQUARE);
  for (FigureCode c : board.m_aBoard) EXPECT_EQ(c, 0);
  ASSERT_NE(board.m_pSearchContext, nullptr);
  EXPECT_EQ(board.m_pSearchContext->m_State.p.m_pOwnerPosition, &board);
  EXPECT_EQ(board.m_pSearchContext->m_State.p.m_pLineStartPosition, &board);
  const auto* stack = reinterpret_cast<const uint8_t*>(board.m_pSearchContext->m_pPlyStack);
  for (size_t i = 0; i < kPlyStackSize * sizeof(TChessboard); ++i) ASSERT_EQ(stack[i], 0) << i;
  FreeSearchContext(&board);
  EXPECT_EQ(board.m_pSearchContext, nullptr);
  FreeSearchContext(&board);  // nothing happens without a context
}

TEST(ChessboardRecord, GameArrayCounts) {
  TChessboard board(false);
  board.SetInitialGamePosition();
  ASSERT_TRUE(board.RecountFigures(true));
  for (auto [w, b] : {std::pair{board.m_nWhiteQueens, board.m_nBlackQueens},
                      std::pair{board.m_nWhiteRooks, board.m_nBlackRooks},
                      std::pair{board.m_nWhiteBishops, board.m_nBlackBishops},
                      std::pair{board.m_nWhiteKnights, board.m_nBlackKnights}}) {
    EXPECT_EQ(w, b);
  }
  EXPECT_EQ(board.m_nWhiteQueens, 1);
  EXPECT_EQ(board.m_nWhiteRooks, 2);
  EXPECT_EQ(board.m_nWhiteKnights, 2);
  EXPECT_EQ(board.m_nWhitePawns, 8);
  EXPECT_EQ(board.m_nBlackPawns, 8);
  EXPECT_EQ(board.m_bWhitePieceSquaresValid, 1);
  EXPECT_NE(SquareColour(board.m_aWhiteBishopSquares[0]), SquareColour(board.m_aWhiteBishopSquares[1]));
  EXPECT_EQ(board.m_cWhiteQueenSquare, Sq("d1"));
  EXPECT_EQ(board.m_cWhiteKingChecker, NO_CHECKER);
  EXPECT_EQ(board.m_cBlackKingChecker, NO_CHECKER);
  EXPECT_EQ(board.BlackKingEdgeDistance(), 0);
  EXPECT_EQ(board.BlackKingSquare(), Sq("e8"));
}

TEST(ChessboardRecord, ListsInvalidatedByExcessMaterialCountsStayExact) {
  struct Case {
    const char* fen;
    uint8_t TChessboard::*count;
    int expected;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/RR2K2R w - - 0 1", &TChessboard::m_nWhiteRooks, 3},
      {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", &TChessboard::m_nWhiteBishops, 2},  // a1 and c1: one colour
      {"4k3/8/8/8/8/8/8/Q2QK3 w - - 0 1", &TChessboard::m_nWhiteQueens, 2},
      {"4k3/8/8/8/8/8/8/NNN1K3 w - - 0 1", &TChessboard::m_nWhiteKnights, 3},
  };
  for (const Case& c : cases) {
    TChessboard board = BoardFromFen(c.fen);
    EXPECT_EQ(board.m_bWhitePieceSquaresValid, 0) << c.fen;
    EXPECT_EQ(board.*c.count, c.expected) << c.fen;
  }
  TChessboard opposite = BoardFromFen("4k3/8/8/8/8/8/8/B2BK3 w - - 0 1");  // a1 dark, d1 light
  EXPECT_EQ(opposite.m_bWhitePieceSquaresValid, 1);
}

TEST(ChessboardRecord, ValidationTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"P7/8/8/8/8/8/8/8 w - - 0 1", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
      {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "Illegal number of kings."},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Illegal number of kings."},
      {"4k3/4R3/8/8/8/8/4r3/4K3 w - - 0 1", "Both kings attacked."},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""},
  };
  for (auto [fen, text] : cases) EXPECT_EQ(RecountFailure(fen), text) << fen;
}

TEST(ChessboardRecord, CheckerFields) {
  TChessboard single = BoardFromFen("4k3/8/8/8/8/8/8/R3K2R b - - 0 1");
  EXPECT_EQ(single.m_cBlackKingChecker, NO_CHECKER);
  TChessboard check = BoardFromFen("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
  EXPECT_EQ(check.m_cBlackKingChecker, Sq("e1"));
  TChessboard dbl = BoardFromFen("4k3/8/5N2/8/8/8/8/4RK2 b - - 0 1");
  EXPECT_EQ(dbl.m_cBlackKingChecker, MULTIPLE_CHECKERS);
  TChessboard byPawn = BoardFromFen("8/8/8/8/8/3k4/4P3/4K3 b - - 0 1");
  EXPECT_EQ(byPawn.m_cBlackKingChecker, Sq("e2"));
  TChessboard whiteChecked = BoardFromFen("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
  EXPECT_EQ(whiteChecked.m_cWhiteKingChecker, Sq("d2"));
}

TEST(ChessboardRecord, EdgeDistanceOfBlackKing) {
  const std::pair<const char*, int> cases[] = {
      {"8/8/8/8/3k4/8/8/K7 w - - 0 1", 3}, {"8/8/8/8/8/8/1k6/7K w - - 0 1", 1},
      {"8/8/2k5/8/8/8/8/K7 w - - 0 1", 2},  {"k7/8/8/8/8/8/8/K7 w - - 0 1", 0},
      {"8/8/8/8/7k/8/8/K7 w - - 0 1", 0},
  };
  for (auto [fen, d] : cases) EXPECT_EQ(BoardFromFen(fen).BlackKingEdgeDistance(), d) << fen;
}

TEST(ChessboardRecord, LiftingFirstKnightReordersList) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
  ASSERT_EQ(board.m_aWhiteKnightSquares[0], Sq("b1"));
  ASSERT_EQ(board.m_aWhiteKnightSquares[1], Sq("g1"));
  {
    TFigureLift lift(&board, Sq("b1"));
    EXPECT_EQ(board.m_nWhiteKnights, 1);
    EXPECT_EQ(board.m_aWhiteKnightSquares[0], Sq("g1"));
    EXPECT_EQ(board.m_aBoard[Sq("b1")], 0);
  }
  EXPECT_EQ(board.m_nWhiteKnights, 2);
  EXPECT_EQ(board.m_aWhiteKnightSquares[0], Sq("g1"));
  EXPECT_EQ(board.m_aWhiteKnightSquares[1], Sq("b1"));
  EXPECT_EQ(board.m_aBoard[Sq("b1")], WHITE_KNIGHT);
}

TEST(ChessboardRecord, LiftingKingEmptiesSquareOnly) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  {
    TFigureLift lift(&board, Sq("e8"));
    EXPECT_EQ(board.m_aBoard[Sq("e8")], 0);
    EXPECT_EQ(board.BlackKingSquare(), Sq("e8"));
  }
  EXPECT_EQ(board.m_aBoard[Sq("e8")], BLACK_KING);
}

TEST(ChessboardRecord, PutThirdRookKeepsFlag) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  board.PutFigure(Sq("d4"), WHITE_ROOK);
  EXPECT_EQ(board.m_nWhiteRooks, 3);
  EXPECT_EQ(board.m_bWhitePieceSquaresValid, 1);
  EXPECT_EQ(board.m_aWhiteRookSquares[0], Sq("a1"));
  EXPECT_EQ(board.m_aWhiteRookSquares[1], Sq("h1"));
}

TEST(ChessboardRecord, MoveLiftRestoresEverything) {
  TChessboard board = BoardFromFen("r3k3/1P6/8/8/8/8/8/4K2N w - - 0 1");
  TChessboard before = board;
  {
    TFigureMoveLift lift(&board, Sq("b7"), Sq("a8"), 0);  // promotes to a queen by default
    EXPECT_EQ(board.m_aBoard[Sq("a8")], WHITE_QUEEN);
    EXPECT_EQ(board.m_nWhiteQueens, 1);
    EXPECT_EQ(board.m_nBlackRooks, 0);
    EXPECT_EQ(board.m_nWhitePawns, 0);
  }
  EXPECT_EQ(std::memcmp(board.m_aBoard, before.m_aBoard, 64), 0);
  EXPECT_EQ(board.m_nWhiteQueens, 0);
  EXPECT_EQ(board.m_nBlackRooks, 1);
  EXPECT_EQ(board.m_nWhitePawns, 1);
  {
    TFigureMoveLift king(&board, Sq("e1"), Sq("f2"), 0);
    EXPECT_EQ(board.WhiteKingSquare(), Sq("f2"));
  }
  EXPECT_EQ(board.WhiteKingSquare(), Sq("e1"));
}

TEST(ChessboardRecord, MirrorBoardFiles) {
  TChessboard castling = BoardFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  EXPECT_FALSE(castling.MirrorBoardFiles());
  EXPECT_EQ(castling.WhiteKingSquare(), Sq("d1"));
  EXPECT_EQ(castling.m_aBoard[Sq("a1")], WHITE_ROOK);
  EXPECT_FALSE(castling.MirrorBoardFiles());  // the d-file catches a mirrored constellation
  TChessboard plain = BoardFromFen("8/4k3/8/8/8/8/4K3/8 w - - 0 1");
  EXPECT_TRUE(plain.MirrorBoardFiles());
  EXPECT_EQ(plain.WhiteKingSquare(), Sq("d2"));
}

TEST(ChessboardRecord, MirrorVerticallySwapsColours) {
  TChessboard board = BoardFromFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  board.MirrorBoardVertically();
  EXPECT_EQ(board.m_aBoard[Sq("d8")], BLACK_QUEEN);
  EXPECT_EQ(board.m_aBoard[Sq("e8")], BLACK_KING);
  EXPECT_EQ(board.m_aBoard[Sq("e1")], WHITE_KING);
}

TEST(ChessboardRecord, FenLetterTables) {
  EXPECT_EQ(FigureCodeToFenLetter[0], 'E');
  EXPECT_EQ(FigureCodeToFenLetter[0x80], 'e');
  EXPECT_EQ(FigureCodeToFenLetter[0x4C], 'Q');
  EXPECT_EQ(FigureCodeToFenLetter[0x90], 'n');
  EXPECT_EQ(FenLetterToFigureCode['x'], 0);
  EXPECT_EQ(FenLetterToFigureCode['n'], BLACK_KNIGHT);
  for (const char* letters = "KPBRQNkpbrqn"; *letters; ++letters)
    EXPECT_EQ(FigureCodeToFenLetter[FenLetterToFigureCode[static_cast<unsigned char>(*letters)]], *letters);
}

TEST(SearchContext, CloneRepointsEveryRecord) {
  TContextBoard root = NewContextBoard();
  root->SetInitialGamePosition();
  root->RecountFiguresAndValidate(true);
  TContextBoard worker = CopyContextBoard(*root);
  ASSERT_NE(worker->m_pSearchContext, root->m_pSearchContext);
  EXPECT_EQ(std::memcmp(worker->m_aBoard, root->m_aBoard, 64), 0);
  for (int i = 0; i < kPlyStackSize; ++i) ASSERT_EQ(worker->m_pSearchContext->m_pPlyStack[i].m_pSearchContext, worker->m_pSearchContext);
  EXPECT_EQ(worker->m_pSearchContext->m_State.p.m_pOwnerPosition, worker.get());
  EXPECT_EQ(worker->m_pSearchContext->m_State.p.m_pLineStartPosition, worker.get());
}

// The clone carries the whole state: the plain block (with the two bytes
// other threads write), the collected moves and the sea-snake records.
TEST(SearchContext, CloneCopiesTheState) {
  TContextBoard root = NewContextBoard();
  TSearchState& state = root->m_pSearchContext->m_State;
  state.p.m_bySchedulerHold = 1;
  state.p.m_byStopRequests = 2;
  state.p.m_bySchedulerSuppression = 3;  // the byte after the two
  state.p.m_bRaisedStop = 4;             // the byte before them
  state.p.m_HeurParams.m_nDLFU = 5;
  state.p.m_uOutMove = 0x01020304;       // the last field of the block
  state.m_vSeaSnakeItems.push_back(TSeaSnakeItem{{7}});
  state.m_vCollectedMoves.push_back(TChessMove{1, 2, 0, 0});
  state.m_bCollectedMovesFlag = 1;

  TContextBoard clone = CopyContextBoard(*root);
  const TSearchState& copied = clone->m_pSearchContext->m_State;
  EXPECT_EQ(copied.p.m_bySchedulerHold, 1);
  EXPECT_EQ(copied.p.m_byStopRequests, 2);
  EXPECT_EQ(copied.p.m_bySchedulerSuppression, 3);
  EXPECT_EQ(copied.p.m_bRaisedStop, 4);
  EXPECT_EQ(copied.p.m_HeurParams.m_nDLFU, 5);
  EXPECT_EQ(copied.p.m_uOutMove, 0x01020304u);
  ASSERT_EQ(copied.m_vSeaSnakeItems.size(), 1u);
  EXPECT_EQ(copied.m_vSeaSnakeItems[0].m_aBytes[0], 7);
  ASSERT_EQ(copied.m_vCollectedMoves.size(), 1u);
  EXPECT_EQ(copied.m_bCollectedMovesFlag, 1);
  EXPECT_NE(copied.m_csLevels.get(), state.m_csLevels.get());  // each state guards its own levels
}

// Running out of memory for a context is one of the system's errors, with the
// user's text; it is no std::bad_alloc, so handlers of either kind see it as meant.
TEST(SearchContext, AllocationFailureIsASolverError) {
  try {
    throw CannotAllocateMemory();
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "caught as std::bad_alloc";
  } catch (const SolverError& e) {
    EXPECT_EQ(e.Message(), "Cannot allocate memory");
    EXPECT_STREQ(e.what(), "Cannot allocate memory");
  }
}

TEST(SearchContext, CopyOfARecordWithoutContextHasNone) {
  TChessboard plain = TChessboard(false);
  plain.m_shPliesLeft = 7;
  TContextBoard copy = CopyContextBoard(plain);
  EXPECT_EQ(copy->m_pSearchContext, nullptr);
  EXPECT_EQ(copy->m_shPliesLeft, 7);
}

TEST(SearchContext, FindSearchStateEntryTakesNextLargerKey) {
  TContextBoard root = NewContextBoard();
  TSearchState& state = root->m_pSearchContext->m_State;
  int a = 0, b = 0;
  state.m_mapLevels[5] = &a;
  state.m_mapLevels[9] = &b;
  EXPECT_EQ(FindSearchStateEntry(state, 3), &a);
  EXPECT_EQ(FindSearchStateEntry(state, 5), &b);
  EXPECT_EQ(FindSearchStateEntry(state, 9), nullptr);
}

TEST(SearchContext, SpareIndexPlacesRecords) {
  TContextBoard owner = NewContextBoard();
  TChessboard& root = *owner;
  TSearchContext* context = root.m_pSearchContext;
  context->m_State.p.m_shSpareIndex = 2;
  root.m_shPliesLeft = 2;
  EXPECT_EQ(NextPlyRecord(&root), &context->m_pSpareRecords[2]);
  root.m_shPliesLeft = 3;
  EXPECT_EQ(NextPlyRecord(&root), &context->m_pPlyStack[3]);
  root.m_shPliesLeft = 1;  // each ply count below the index has its own record
  EXPECT_EQ(NextPlyRecord(&root), &context->m_pSpareRecords[1]);
  context->m_State.p.m_shSpareIndex = kNoSpareIndex;
  root.m_shPliesLeft = 2;
  EXPECT_EQ(NextPlyRecord(&root), &context->m_pPlyStack[2]);
}

TEST(SearchContext, MovesLogClosedOnlyByOwner) {
  TContextBoard root = NewContextBoard();
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  root->m_pSearchContext->m_State.p.m_pMovesLog = file;
  TContextBoard clone = CopyContextBoard(*root);
  clone->m_pSearchContext->m_State.p.m_shWorkerNumber = 3;
  clone.reset();  // leaves the shared file open
  EXPECT_EQ(std::fputc('x', file), 'x');
  root.reset();  // the owner closes it
}

}  // namespace
