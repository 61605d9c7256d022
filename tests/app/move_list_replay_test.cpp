#include "app/core/move_list_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/solver_error.h"
#include "problems/fen.h"
#include "tests/position/test_boards.h"

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

std::string Placement(const TChessboard* position) { return GetFENString(position, true); }

std::vector<TChessMove> g_told;
void Record(const TChessMove& move, int32_t problemId) {
  EXPECT_EQ(problemId, -1);
  g_told.push_back(move);
}

struct MoveCase {
  const char* name;
  const char* fen;
  uint16_t plies;
  const char* before;  // moves played first (long notation), "" none
  const char* text;
  const char* placement;  // after the move; nullptr: refused
  const char* failure;    // the reason of a refusal ("" any)
};

const MoveCase kMoves[] = {
    {"pawn step short", kStart, 1, "", "e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", ""},
    {"pawn step long", kStart, 1, "", "e2-e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", ""},
    {"short text with rank digit", kStart, 1, "", "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", ""},
    {"knight short", kStart, 1, "", "Nf3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", ""},
    {"knight Polish letter", kStart, 1, "", "Sf3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", ""},
    {"knight long with check mark", kStart, 1, "", "Ng1-f3+", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", ""},
    {"black pawn double step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b", 2, "", "e5", "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR", ""},
    {"two knights reach d2", "4k3/8/8/8/8/5N2/8/1N2K3 w", 1, "", "Nd2", nullptr, "Error in FindPosFrom()"},
    {"file picks the knight", "4k3/8/8/8/8/5N2/8/1N2K3 w", 1, "", "Nbd2", "4k3/8/8/8/8/5N2/3N4/4K3", ""},
    {"single knight ignores the file", "4k3/8/8/8/8/5N2/8/N3K3 w", 1, "", "Nbd2", "4k3/8/8/8/8/8/3N4/N3K3", ""},
    {"rank picks the rook", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, "", "R1a4", "4k3/8/8/8/R7/8/8/4K3", ""},
    {"short castling", "4k3/8/8/8/8/8/8/R3K2R w", 1, "", "0-0", "4k3/8/8/8/8/8/8/R4RK1", ""},
    {"long castling", "4k3/8/8/8/8/8/8/R3K2R w", 1, "", "0-0-0", "4k3/8/8/8/8/8/8/2KR3R", ""},
    {"black short castling", "r3k2r/8/8/8/8/8/8/4K3 b", 2, "", "0-0", "r4rk1/8/8/8/8/8/8/4K3", ""},
    {"castling with a mark", "4k3/8/8/8/8/8/8/R3K2R w", 1, "", "0-0+", nullptr, ""},
    {"castling written with letters", "4k3/8/8/8/8/8/8/R3K2R w", 1, "", "O-O", nullptr, ""},
    {"castling without the king on e1", "4k3/8/8/8/8/8/8/R4K1R w", 1, "", "0-0", nullptr, ""},
    {"promotion long", "4k3/P7/8/8/8/8/8/4K3 w", 1, "", "a7-a8Q", "Q3k3/8/8/8/8/8/8/4K3", ""},
    {"promotion short to knight", "4k3/P7/8/8/8/8/8/4K3 w", 1, "", "a8N", "N3k3/8/8/8/8/8/8/4K3", ""},
    {"promotion capture short", "1r2k3/P7/8/8/8/8/8/4K3 w", 1, "", "axb8R+", "1R2k3/8/8/8/8/8/8/4K3", ""},
    {"promotion without letter", "4k3/P7/8/8/8/8/8/4K3 w", 1, "", "a7-a8", nullptr, "Invalid move in MakeMove() : a7-a8"},
    {"letter behind a plain move", kStart, 1, "", "Ng1-f3Q", nullptr, ""},
    {"white en passant short", "4k3/3p4/8/4P3/8/8/8/4K3 b", 4, "d7-d5", "exd6", "4k3/8/3P4/8/8/8/8/4K3", ""},
    {"white en passant two letters", "4k3/3p4/8/4P3/8/8/8/4K3 b", 4, "d7-d5", "ed", "4k3/8/3P4/8/8/8/8/4K3", ""},
    {"black en passant short", "4k3/8/8/8/3p4/8/4P3/4K3 w", 3, "e2-e4", "dxe3", "4k3/8/8/8/8/4p3/8/4K3", ""},
    {"en passant too late", "4k3/3p4/8/4P3/8/8/8/4K3 b", 6, "d7-d5 Ke1-e2 Ke8-e7", "exd6", nullptr, ""},
    // Two pawns can take on d5: the file letter names the pawn.
    {"capture by the e pawn", "4k3/8/8/3p4/2P1P3/8/8/4K3 w", 1, "", "exd5", "4k3/8/8/3P4/2P5/8/8/4K3", ""},
    {"capture by the c pawn", "4k3/8/8/3p4/2P1P3/8/8/4K3 w", 1, "", "cxd5", "4k3/8/8/3P4/4P3/8/8/4K3", ""},
    {"capture with a colon", "4k3/8/8/3p4/2P1P3/8/8/4K3 w", 1, "", "c:d5", "4k3/8/8/3P4/4P3/8/8/4K3", ""},
    {"capture without the x", "4k3/8/8/3p4/2P1P3/8/8/4K3 w", 1, "", "ed5", "4k3/8/8/3P4/2P5/8/8/4K3", ""},
    {"capture in two letters", "4k3/8/8/3p4/2P1P3/8/8/4K3 w", 1, "", "cd", "4k3/8/8/3P4/4P3/8/8/4K3", ""},
    {"capture written long", "4k3/8/8/3p4/2P1P3/8/8/4K3 w", 1, "", "e4-d5", "4k3/8/8/3P4/2P5/8/8/4K3", ""},
    {"capture from a file without a pawn", "4k3/8/8/3p4/4P3/8/8/4K3 w", 1, "", "cxd5", nullptr, "Error in FindPosFrom()"},
    {"pinned knight", "4r1k1/8/8/8/8/8/4N3/4K3 w", 1, "", "Nc3", nullptr, "Invalid move in MakeMove() : Nc3"},
    {"pawn cannot jump three", kStart, 1, "", "e2-e5", nullptr, "Invalid move in MakeMove() : e2-e5"},
    {"path blocked", kStart, 1, "", "Bf1-c4", nullptr, ""},
    {"wrong side", kStart, 1, "", "e7-e5", nullptr, ""},
    {"unknown letter", kStart, 1, "", "Zg1-f3", nullptr, "Unknown figure letter: Z"},
    {"square off the board", kStart, 1, "", "e2-e9", nullptr, ""},
    {"too short", kStart, 1, "", "e2-", nullptr, ""},
    {"empty", kStart, 1, "", "", nullptr, ""},
};

class MoveTextTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTextTable, PlaysOrRefuses) {
  const MoveCase& c = GetParam();
  ContextBoard board = ContextBoardFromFen(c.fen, c.plies);
  TChessboard* from = board.get();
  if (*c.before != '\0') {
    from = PlayMoveListText(board.get(), c.before, nullptr, nullptr);
    ASSERT_NE(from, nullptr) << c.before;
  }
  const std::string placementBefore = Placement(from);
  g_told.clear();
  std::string failure;
  TChessboard* after = MakeMove(from, c.text, &Record, &failure);
  if (c.placement == nullptr) {
    EXPECT_EQ(after, nullptr) << Placement(after);
    EXPECT_TRUE(g_told.empty());
    EXPECT_FALSE(failure.empty());
    if (*c.failure != '\0') {
      EXPECT_EQ(failure, c.failure);
    }
    EXPECT_EQ(Placement(from), placementBefore);
    return;
  }
  ASSERT_NE(after, nullptr) << failure;
  EXPECT_EQ(after->m_pParent, from);
  EXPECT_EQ(Placement(after), c.placement);
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_EQ(g_told[0].From, after->m_LastMove.From);
  EXPECT_EQ(g_told[0].To, after->m_LastMove.To);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTextTable, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += (*p >= 'a' && *p <= 'z') ? *p : '_';
                           return name;
                         });

TEST(MoveListReplay, NoPliesLeftRefusesEveryMove) {
  ContextBoard board = ContextBoardFromFen(kStart, 1);
  board->m_shPliesLeft = 0;
  EXPECT_EQ(MakeMove(board.get(), "e2-e4", nullptr), nullptr);
}

TEST(MoveListReplay, ShortTextsConvertToLongOnes) {
  ContextBoard board = ContextBoardFromFen("4k3/8/8/3p4/2P1P3/8/8/1N2K1N1 w", 1);
  struct Case {
    const char* text;
    const char* longForm;  // nullptr: none
  } const cases[] = {
      {"e5", "e4-e5"},  {"exd5", "e4-d5"}, {"cxd5#", "c4-d5"}, {"Nf3", "Ng1-f3"}, {"Nd2", "Nb1-d2"},
      {"Ke2", "Ke1-e2"}, {"e4-e5", nullptr}, {"Ng1:f3", nullptr}, {"e9", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = ConvertShortMoveText(board.get(), c.text);
    if (c.longForm == nullptr)
      EXPECT_FALSE(got.has_value()) << c.text << " -> " << got.value_or("");
    else
      EXPECT_EQ(got.value_or("(none)"), c.longForm) << c.text;
  }
  EXPECT_THROW(ConvertShortMoveText(board.get(), "Nc5"), SolverError);  // no knight reaches c5
}

TEST(MoveListReplay, FindPosFromTakesTheSideToMoveAndRefusesAmbiguity) {
  ContextBoard board = ContextBoardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w", 1);
  EXPECT_EQ(FindPosFrom(board.get(), ROOK, Sq("d1"), ' '), Sq("a1"));
  EXPECT_EQ(FindPosFrom(board.get(), BLACK | ROOK, Sq("d8"), ' '), Sq("a8"));
  EXPECT_EQ(FindPosFrom(board.get(), ROOK, Sq("f1"), 'a'), Sq("h1"));  // the king hides a1; one candidate wins
  EXPECT_EQ(FindPosFrom(board.get(), KING, Sq("a5"), ' '), Sq("e1"));         // the king without a test
  EXPECT_THROW(FindPosFrom(board.get(), 3, Sq("d1"), ' '), SolverError);
  ContextBoard two = ContextBoardFromFen("4k3/8/8/8/R6R/8/8/4K3 w", 1);
  EXPECT_THROW(FindPosFrom(two.get(), ROOK, Sq("d4"), ' '), SolverError);
  EXPECT_EQ(FindPosFrom(two.get(), ROOK, Sq("d4"), 'h'), Sq("h4"));
  EXPECT_THROW(FindPosFrom(two.get(), ROOK, Sq("d4"), '4'), SolverError);  // both on rank 4
}

TEST(MoveListReplay, LineOfMovesWithNumbers) {
  ContextBoard board = ContextBoardFromFen(kStart, 9);
  g_told.clear();
  TChessboard* reached = PlayMoveListText(board.get(), "1.e4 e5 2.Nf3\tNc6", &Record, nullptr);
  ASSERT_NE(reached, nullptr);
  EXPECT_EQ(Placement(reached), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
  EXPECT_EQ(g_told.size(), 4u);
  EXPECT_EQ(reached->m_shPliesLeft, 5);

  ASSERT_NE(PlayMoveListText(board.get(), "1. e2-e4 e7-e5 2. Ng1-f3", &Record, nullptr), nullptr);

  std::string failure;
  EXPECT_EQ(PlayMoveListText(board.get(), "1.e4 e5 3.Nf3", &Record, &failure), nullptr);
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(PlayMoveListText(board.get(), "e4 e5 Qh5 Ke7 Qxf8", &Record, &failure), nullptr);  // f7 is in the way
  EXPECT_EQ(PlayMoveListText(board.get(), "e2-e4 e7-e5xxxxxxxxxx", &Record, &failure), nullptr);  // word too long
  EXPECT_EQ(PlayMoveListText(board.get(), "", &Record, &failure), nullptr);
  EXPECT_EQ(PlayMoveListText(board.get(), " \t ", &Record, &failure), board.get());
  EXPECT_EQ(PlayMoveListText(board.get(), "1. e4\ne5", &Record, &failure), nullptr);  // a line break is no separator
}

TEST(MoveListReplay, LineRunsOutOfPlies) {
  ContextBoard board = ContextBoardFromFen(kStart, 1);
  EXPECT_NE(PlayMoveListText(board.get(), "e4", &Record, nullptr), nullptr);
  EXPECT_EQ(PlayMoveListText(board.get(), "e4 e5", &Record, nullptr), nullptr);
}

TEST(MoveListReplay, VariantMoveScreen) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    const char* text;
    bool playable;
  } const cases[] = {
      {kStart, "e2", "e4", "e2-e4", true},
      {kStart, "g1", "f3", "Ng1-f3", true},  // a knight jumps
      {kStart, "f1", "c4", "Bf1-c4", false}, // e2 in the way
      {kStart, "e2", "e4", "Ng1-f3", false}, // the text names another kind
      {kStart, "e7", "e5", "e7-e5", false},  // not the side to move
      {kStart, "d1", "d2", "Qd1-d2", false}, // own man on the target
      {"4k3/8/8/8/8/8/8/3QK3 w", "d1", "d8", "Rd1-d8", true},  // the queen passes as a rook
      {"4k3/8/8/8/8/8/8/3BK3 w", "d1", "h5", "Qd1-h5", false}, // a bishop is no queen
      {"4r1k1/8/8/8/8/8/4N3/4K3 w", "e2", "c3", "Ne2-c3", false},  // pinned
      {"4r1k1/8/8/8/8/8/4R3/4K3 w", "e2", "e5", "Re2-e5", true},   // along the pin
      {"4r1k1/8/8/8/8/8/4R3/4K3 w", "e2", "a2", "Re2-a2", false},  // off the pin
      {"4k3/8/8/8/8/8/8/R3K2R w", "e1", "g1", "0-0", true},
      {"4k3/8/8/8/8/8/8/R3K1NR w", "e1", "g1", "0-0", false},
      {"r3k3/8/8/8/8/8/8/4K3 b", "a8", "a1", "Ra8-a1", true},
  };
  for (const Case& c : cases) {
    const TChessboard board = BoardFromFen(c.fen);
    TVariantMove move;
    move.move = TChessMove{Sq(c.from), Sq(c.to), 0, 0};
    move.text = c.text;
    EXPECT_EQ(IsVariantMovePlayable(&board, move), c.playable) << c.fen << " " << c.text;
  }
  const TChessboard start = BoardFromFen(kStart);
  TVariantMove offBoard;
  offBoard.move = TChessMove{Sq("e2"), 64, 0, 0};
  offBoard.text = "e2-e4";
  EXPECT_FALSE(IsVariantMovePlayable(&start, offBoard));
  TVariantMove badLetter;
  badLetter.move = TChessMove{Sq("g1"), Sq("f3"), 0, 0};
  badLetter.text = "Zg1-f3";
  EXPECT_FALSE(IsVariantMovePlayable(&start, badLetter));
}

}  // namespace
