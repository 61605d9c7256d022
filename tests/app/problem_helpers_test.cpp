#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/problem_helpers.h"
#include "app/core/start_folder.h"
#include "platform/solver_error.h"

namespace {

constexpr Square kA1 = 0, kC1 = 2, kE1 = 4, kG1 = 6, kF3 = 21, kE5 = 36, kD6 = 43, kE7 = 52, kE8 = 60, kG8 = 62,
                 kA8 = 56;

TChessMove Move(Square from, Square to, uint8_t promotion = 0) { return TChessMove{from, to, promotion, 0}; }

TVariantMove Entry(Square from, Square to, const char* text, const char* comment = "") {
  return TVariantMove{Move(from, to), text, comment};
}

TEST(FormatMoveLongNotation, WritesTheMovesOfAPosition) {
  TChessboard board(false);
  board.m_aBoard[kG1] = WHITE_KNIGHT;
  board.m_aBoard[kE5] = WHITE_PAWN;
  board.m_aBoard[kE7] = WHITE_PAWN;
  board.m_aBoard[kE1] = WHITE_KING;
  board.m_aBoard[kA1] = WHITE_ROOK;
  board.m_aBoard[kA8] = BLACK_ROOK;
  board.m_aBoard[kE8] = 0;
  struct Case {
    TChessMove move;
    bool withBoard;
    const char* text;
  } cases[] = {
      {Move(kG1, kF3), true, "Ng1-f3"},
      {Move(kG1, kF3), false, "g1-f3"},
      {Move(kE5, kD6), true, "e5:d6"},  // en passant: the pawn changes file onto an empty square
      {Move(kE5, kD6), false, "e5-d6"},
      {Move(kE7, kE8, QUEEN), true, "e7-e8Q"},
      {Move(kE7, kE8, KNIGHT), false, "e7-e8N"},
      {Move(kE7, kE8, PAWN), true, "e7-e8 "},
      {Move(kE7, kE8, 3), true, "e7-e8E"},
      {Move(kE1, kG1), true, "0-0"},
      {Move(kE1, kC1), true, "0-0-0"},
      {Move(kE1, kG1), false, "e1-g1"},
      {Move(kE1, 5), true, "Ke1-f1"},
      {Move(kA1, kA8), true, "Ra1:a8"},
      {Move(kG1, 64), true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMoveLongNotation(c.move, c.withBoard ? &board : nullptr), c.text)
        << int(c.move.From) << "-" << int(c.move.To);
  board.m_aBoard[kE8] = BLACK_KING;
  EXPECT_EQ(FormatMoveLongNotation(Move(kE8, kG8), &board), "0-0");
}

TEST(VariantComparisons, MovesCommentsTextsAndNames) {
  EXPECT_FALSE(MovesDiffer(Move(1, 2, QUEEN | PROMOTION_MARK_LOW), Move(1, 2, QUEEN)));  // marks are not compared
  EXPECT_TRUE(MovesDiffer(Move(1, 2, QUEEN), Move(1, 2, ROOK)));
  EXPECT_TRUE(MovesDiffer(Move(1, 2), Move(1, 3)));
  EXPECT_TRUE(VariantMoveEquals(Entry(12, 28, "e2-e4", "c"), Entry(12, 28, "e4", "c")));
  EXPECT_FALSE(VariantMoveEquals(Entry(12, 28, "e2-e4", "c"), Entry(12, 28, "e2-e4", "d")));

  TVariant a{"Main", {Entry(12, 28, "e2-e4"), Entry(52, 36, "e7-e5", "good")}};
  TVariant b = a;
  EXPECT_TRUE(VariantsEqual(a, b));
  b.moves[0].text = "e4";
  EXPECT_TRUE(VariantsEqual(a, b));  // same move, other text
  EXPECT_FALSE(VariantTextsEqual(a, b, false));
  b = a;
  b.name = "Other";
  EXPECT_FALSE(VariantsEqual(a, b));
  EXPECT_TRUE(VariantTextsEqual(a, b, false));
  EXPECT_FALSE(VariantTextsEqual(a, b, true));
  b = a;
  b.moves.pop_back();
  EXPECT_FALSE(VariantsEqual(a, b));
  EXPECT_FALSE(VariantTextsEqual(a, b, false));
  EXPECT_EQ(GetVariantMoveText(a.moves[1]), "e7-e5");
  EXPECT_EQ(&GetVariantMoves(a), &a.moves);
}

TEST(GetVariantMoveComment, IndexIsStartPliesLessRemainingPliesPlusOne) {
  const std::vector<TVariantMove> moves{Entry(12, 28, "e2-e4", "first"), Entry(52, 36, "e7-e5", "second")};
  EXPECT_EQ(GetVariantMoveComment(moves, 5, 5), "first");   // one ply played
  EXPECT_EQ(GetVariantMoveComment(moves, 5, 4), "second");  // two plies played
  EXPECT_EQ(GetVariantMoveComment(moves, 5, 6), "");        // the start position
  EXPECT_EQ(GetVariantMoveComment(moves, 5, 3), "");        // beyond the list
  EXPECT_EQ(GetVariantMoveComment({}, 5, 5), "");
}

TEST(MirrorVariant, MirrorsFilesAndCutsAtCastling) {
  TVariant variant{"Main", {Entry(6, 21, "Ng1-f3", "keeps A-H"), Entry(52, 36, "e7-e5"), Entry(4, 6, "0-0"),
                            Entry(60, 52, "Ke8-e7")}};
  EXPECT_FALSE(MirrorVariant(variant));
  ASSERT_EQ(variant.moves.size(), 2u);
  EXPECT_EQ(variant.moves[0].text, "Nb1-c3");
  EXPECT_EQ(variant.moves[0].move.From, 1);
  EXPECT_EQ(variant.moves[0].move.To, 18);
  EXPECT_EQ(variant.moves[0].comment, "keeps A-H");
  EXPECT_EQ(variant.moves[1].text, "d7-d5");
  EXPECT_EQ(variant.moves[1].move.From, 51);

  TVariantMap variants;
  variants["a"] = TVariant{"a", {Entry(0, 8, "a1-a2"), Entry(7, 15, "h1-h2")}};
  variants["b"] = TVariant{"b", {Entry(3, 11, "d1-d2")}};
  EXPECT_TRUE(MirrorAllVariants(variants));
  EXPECT_EQ(variants["a"].moves[0].text, "h1-h2");
  EXPECT_EQ(variants["a"].moves[1].move.From, 0);
  EXPECT_EQ(variants["b"].moves[0].text, "e1-e2");
  variants["c"] = TVariant{"c", {Entry(4, 2, "0-0-0")}};
  EXPECT_FALSE(MirrorAllVariants(variants));
  EXPECT_TRUE(variants["c"].moves.empty());
  EXPECT_EQ(variants["a"].moves[0].text, "a1-a2");  // the others were mirrored back
}

class RedoListTest : public ::testing::Test {
 protected:
  RedoListTest() {
    ClearAllRedoLists();
    SetDisplayedProblemIdSource(+[]() -> int32_t { return 7; });
  }
  ~RedoListTest() override {
    SetDisplayedProblemIdSource(nullptr);
    ClearAllRedoLists();
  }
};

TEST_F(RedoListTest, PlayingTheNextRedoMoveShortensAnyOtherEmpties) {
  AppendRedoEntry(7, {Move(12, 28), "e2-e4"});
  AppendRedoEntry(7, {Move(52, 36), "e7-e5"});
  AppendRedoEntry(3, {Move(1, 18), "Nb1-c3"});
  SyncRedoListWithMove(Move(52, 36, PROMOTION_MARK_HIGH), -1);  // the displayed problem is 7
  ASSERT_EQ(GetRedoList(7).size(), 1u);
  EXPECT_EQ(NewestRedoEntry(-1)->text, "e2-e4");
  SyncRedoListWithMove(Move(12, 20), 7);
  EXPECT_TRUE(GetRedoList(7).empty());
  EXPECT_FALSE(NewestRedoEntry(7).has_value());
  SyncRedoListWithMove(Move(12, 20), 7);  // an empty list stays empty
  EXPECT_TRUE(GetRedoList(7).empty());
  EXPECT_EQ(GetRedoList(3).size(), 1u);  // other problems keep theirs
  EXPECT_TRUE(DropNewestRedoEntry(3));
  EXPECT_FALSE(DropNewestRedoEntry(3));
}

TEST_F(RedoListTest, SetAndClear) {
  SetRedoList(-1, {{Move(1, 2), "x"}, {Move(2, 3), "y"}});
  EXPECT_EQ(GetRedoList(7).size(), 2u);
  ClearRedoList(7);
  EXPECT_TRUE(GetRedoList(-1).empty());
  AppendRedoEntry(1, {Move(1, 2), "x"});
  ClearAllRedoLists();
  EXPECT_TRUE(GetRedoList(1).empty());
}

TEST(ProblemRecord, StipulationTextsAndKinds) {
  TProblem problem(1);
  struct Case {
    uint8_t kind;
    uint16_t plies;
    const char* text;
  } cases[] = {{PROBLEM_DIRECT_MATE, 5, "#3"}, {PROBLEM_DIRECT_MATE, 1, "#1"}, {PROBLEM_SELFMATE, 7, "s#3"},
               {PROBLEM_SELFMATE, 3, "s#1"}, {PROBLEM_PLAYED_LINE, 255, ""}};
  for (const Case& c : cases) {
    problem.m_nKind = c.kind;
    problem.m_shPlies = c.plies;
    EXPECT_EQ(GetStipulationText(problem), c.text) << int(c.kind) << " " << c.plies;
  }
  problem.m_nKind = 3;
  try {
    GetStipulationText(problem);
    ADD_FAILURE() << "kind 3 has no stipulation text";
  } catch (const SolverError& e) {
    EXPECT_STREQ(e.what(), "Only mate problems (type=1) supported currently.");
  }

  problem.m_shPlies = 5;
  problem.m_shSearchPlies = 5;
  SetProblemKind(problem, PROBLEM_SELFMATE);
  EXPECT_EQ(GetProblemKind(problem), PROBLEM_SELFMATE);
  EXPECT_EQ(problem.m_shPlies, 5);
  SetSelfmateMoves(problem, 3);
  EXPECT_EQ(problem.m_shPlies, 7);
  EXPECT_EQ(problem.m_shSearchPlies, 7);
  SetProblemKind(problem, PROBLEM_PLAYED_LINE);
  EXPECT_EQ(problem.m_shPlies, 255);
  EXPECT_EQ(problem.m_shSearchPlies, 255);
  problem.m_shPlies = 9;
  RestoreProblemWorkingPlies(problem);
  EXPECT_EQ(problem.m_shSearchPlies, 9);

  problem.m_vSolutions.Append(Move(1, 2));
  ClearProblemSearchList(problem);
  EXPECT_TRUE(problem.m_vSolutions.Empty());
  problem.m_nRootThreads = 4;
  EXPECT_EQ(GetProblemThreadCount(problem), 4);
  problem.m_pCurrentPosition = nullptr;
  EXPECT_EQ(GetProblemWorkingPosition(problem), problem.StartPosition());
  TChessboard line(false);
  problem.m_pCurrentPosition = &line;
  EXPECT_EQ(GetProblemWorkingPosition(problem), &line);
  problem.m_pCurrentPosition = nullptr;
}

TEST(IsSortIndicationsChanged, ComparesTheIndicationsInOrder) {
  auto set = [](const char* text) {
    TSortIndications s;
    if (*text != '\0') ParseSortIndications(&s, text);
    return s;
  };
  struct Case {
    const char* current;
    const char* saved;
    bool changed;
  } cases[] = {{"", "", false},
               {"Qd1-d8", "Qd1-d8", false},
               {"Qd1-d8", "Qd1-d7", true},
               {"Qd1-d8", "", true},
               {"Qd1-d8, Rh1-h8", "Qd1-d8", true},
               {"Qd1-d8, Rh1-h8", "Qd1-d8, Rh1-h8", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsSortIndicationsChanged(set(c.current), set(c.saved)), c.changed) << c.current << " / " << c.saved;
}

TEST(SolvedProblemsRecords, PathsLieInTheStartFolder) {
  TChessboardId empty;
  const FigureCode nothing[64] = {};
  BuildChessboardId(&empty, nothing);
  const std::string text = ToAlphanum6(empty);
  ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
  // No letters: an empty letter-case code, two dots before the extension.
  EXPECT_EQ(GetCspdbPath(empty), StartFolder() + "/SolvedProblemsDB/" + text + "..cspdb");
  EXPECT_EQ(GetCpdbPath(empty), StartFolder() + "/SolvedProblemsDB/" + text + "..cpdb");

  FigureCode board[64] = {};
  board[4] = WHITE_KING;
  board[60] = BLACK_KING;
  board[0] = WHITE_ROOK;
  TChessboardId id;
  BuildChessboardId(&id, board);
  const std::string name = ToAlphanum6(id);
  const std::string path = GetCpdbPath(id);
  const std::string prefix = StartFolder() + "/SolvedProblemsDB/" + name + ".";
  ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
  const std::string code = path.substr(prefix.size(), path.size() - prefix.size() - 5);
  EXPECT_FALSE(code.empty());
  EXPECT_EQ(path.substr(path.size() - 5), ".cpdb");
  // Names that differ only in the case of a letter get different codes.
  std::string swapped = name;
  for (char& c : swapped)
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
      break;
    }
  TChessboardId other;
  ASSERT_TRUE(ParseChessboardId(&other, swapped));
  EXPECT_NE(GetCpdbPath(other).substr(prefix.size()), path.substr(prefix.size()));
}

TEST(SplitWideString, PiecesBetweenSeparators) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {{"a,,b,", {"a", "", "b"}},
               {"", {}},
               {"a", {"a"}},
               {",a", {"", "a"}},
               {",", {""}},
               {"a,b,c", {"a", "b", "c"}},
               {"Za\xC5\x82\xC4\x85" "cznik,\xD0\xB0", {"Za\xC5\x82\xC4\x85" "cznik", "\xD0\xB0"}}};
  std::vector<std::string> pieces{"left over"};
  for (const Case& c : cases) {
    SplitWideString(c.text, pieces, ',');
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

TEST(Utilities, SquareListsMarkerAndPump) {
  std::array<TSquareList, 64> table;
  for (TSquareList& list : table) list.Append(3);
  MakeSquareListTable(table);
  for (const TSquareList& list : table) EXPECT_EQ(list.m_nCount, 0);
  EXPECT_EQ(GetNoValueMarker(), -32768);

  static int pumped = 0;
  PumpMainWindowMessages();  // none installed: nothing
  SetMainWindowMessagePump(+[] { ++pumped; });
  PumpMainWindowMessages();
  SetMainWindowMessagePump(nullptr);
  PumpMainWindowMessages();
  EXPECT_EQ(pumped, 1);
}

}  // namespace
