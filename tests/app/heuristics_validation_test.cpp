// The checks of the heuristics dialog's controls: each refused value with its
// message, the accepted values and where they are stored, all-or-nothing
// storing, the field readers, the fill of the controls and the prompt.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/heuristics_validation.h"
#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/search_context.h"
#include "language_guard.h"
#include "problems/fen.h"
#include "problems/problem.h"

using namespace heurdlg;

namespace {

constexpr Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// a8 black king, a4 black knight, d4 black rook, c7 and e7 black pawns; a1
// white rook, e1 white king, d2 and e2 white pawns.
constexpr const char* kDefaultFen = "k7/2p1p3/8/8/n2r4/8/3PP3/R3K3 w - - 0 1";

class HeuristicsValidationTest : public ::testing::Test {
 protected:
  void SetUp() override { Load(kDefaultFen); }
  void TearDown() override {
    ForgetHeuristicsExtras(&problem);
    HeuristicsServices() = THeuristicsServices{};
  }
  void Load(const char* fen) {
    ASSERT_TRUE(SetPositionFromFEN(P(), fen, nullptr, nullptr)) << fen;
    P()->m_shPliesLeft = P()->m_shLinePlies = 5;
    problem.m_shPlies = 5;
    P()->Heur = 0;
    P()->m_cPass = 1;
  }
  TChessboard* P() { return problem.StartPosition(); }
  THeuristicParams& C() { return P()->m_pSearchContext->m_State.p.m_HeurParams; }
  TSearchState::Plain& S() { return P()->m_pSearchContext->m_State.p; }

  // Every control unticked, the number fields that are always read at "0".
  static THeuristicsForm Neutral() {
    THeuristicsForm form;
    form.SetText(kRelaxCaptures, "0");
    form.SetText(kDeferMoves, "0");
    return form;
  }
  bool Apply(const THeuristicsForm& form) {
    messages.clear();
    return ValidateAndApplyHeuristics(P(), form, [this](const std::string& text) { messages.push_back(text); });
  }

  TProblem problem{1};
  std::vector<std::string> messages;
  LanguageGuard english{1};
};

struct TRefusal {
  const char* name;
  const char* fen;  // null: the default position
  std::function<void(THeuristicsForm&)> set;
  std::string message;
};

TEST_F(HeuristicsValidationTest, EachRefusedValueShowsItsMessageAndChangesNothing) {
  const std::vector<TRefusal> cases = {
      {"king move and edge", nullptr, [](auto& f) { f.Check(kDontLetKingMove); f.Check(kKeepOnEdge); },
       HeuristicsMessage(2, 1)},
      {"exceptions without king move", nullptr, [](auto& f) { f.Check(kAllowExc); }, HeuristicsMessage(3, 1)},
      {"corner 6 squares", nullptr,
       [](auto& f) { f.Check(kNearCorner); f.Check(kCornerSquares); f.SetText(kCornerDistance, "6"); },
       HeuristicsMessage(4, 1)},
      {"corner 3 moves", nullptr,
       [](auto& f) { f.Check(kNearCorner); f.Check(kCornerMoves); f.SetText(kCornerDistance, "3"); },
       HeuristicsMessage(4, 1)},
      {"corner 0", nullptr,
       [](auto& f) { f.Check(kNearCorner); f.Check(kCornerSquares); f.SetText(kCornerDistance, "0"); },
       HeuristicsMessage(4, 1)},
      {"corner empty", nullptr, [](auto& f) { f.Check(kNearCorner); f.Check(kCornerSquares); },
       HeuristicsMessage(4, 1)},
      {"captures empty", nullptr, [](auto& f) { f.SetText(kRelaxCaptures, ""); }, HeuristicsMessage(5, 1)},
      {"defer empty", nullptr, [](auto& f) { f.SetText(kDeferMoves, " "); }, HeuristicsMessage(6, 1)},
      {"defer without a relaxation", nullptr, [](auto& f) { f.SetText(kDeferMoves, "3"); }, HeuristicsMessage(7, 1)},
      {"both pawn options", nullptr, [](auto& f) { f.Check(kDontLoseInclPawns); f.Check(kDontLoseInclPromotable); },
       HeuristicsMessage(8, 1)},
      {"diagonal man off the long diagonals", "k7/2p1p3/3r4/8/n7/8/3PP3/R3K3 w - - 0 1",
       [](auto& f) { f.SetText(kMainDiagonalField, "d6"); }, HeuristicsMessage(9, 1)},
      {"diagonal square without a man", nullptr, [](auto& f) { f.SetText(kMainDiagonalField, "e4"); },
       HeuristicsMessage(9, 1)},
      {"diagonal square unreadable", nullptr, [](auto& f) { f.SetText(kMainDiagonalField, "z9"); },
       "Invalid piece (Black figure not let leave main diagonal)"},
      {"first unblock field empty", nullptr, [](auto& f) { f.Check(kDontLetUnblock); },
       "Invalid piece (Figure not let unblock #1)"},
      {"unblock square without a black man", nullptr,
       [](auto& f) {
         f.Check(kDontLetUnblock);
         f.SetText(kDLFUFirstField, "c7");
         f.SetText(kDLFUFirstField + 2, "e4");
       },
       "Improper field: Figure not let unblock #3"},
      {"key figure is a knight", "k7/2p1p3/8/8/n2r4/8/3PP3/N3K3 w - - 0 1",
       [](auto& f) { f.Check(kKeyWhiteFigure); f.SetText(kKeyWhiteFigureField, "a1"); }, HeuristicsMessage(11, 1)},
      {"key figure field empty", nullptr, [](auto& f) { f.Check(kKeyWhiteFigure); },
       "Invalid piece (Key white figure)"},
      {"pinned man is a rook on the file", "k7/2p1p3/8/8/r2r4/8/3PP3/R3K3 w - - 0 1",
       [](auto& f) { f.Check(kKeyWhiteFigure); f.SetText(kKeyWhiteFigureField, "a1"); }, HeuristicsMessage(12, 1)},
      {"key figure square holds a pawn", nullptr,
       [](auto& f) { f.Check(kKeyWhiteFigure); f.SetText(kKeyWhiteFigureField, "Rd2"); }, HeuristicsMessage(11, 1)},
      {"key line two letters", nullptr, [](auto& f) { f.Check(kKeyLine); f.SetText(kKeyLineField, "EF"); },
       HeuristicsMessage(13, 1)},
      {"key line i", nullptr, [](auto& f) { f.Check(kKeyLine); f.SetText(kKeyLineField, "i"); },
       HeuristicsMessage(13, 1)},
      {"key diagonal a1 c4", nullptr,
       [](auto& f) {
         f.Check(kKeyDiagonal);
         f.SetText(kKeyDiagonalField1, "a1");
         f.SetText(kKeyDiagonalField2, "c4");
       },
       HeuristicsMessage(14, 1)},
      {"key diagonal second empty", nullptr,
       [](auto& f) { f.Check(kKeyDiagonal); f.SetText(kKeyDiagonalField1, "a1"); },
       "Invalid piece (Key diagonal - field 2)"},
      {"sea snake without approach", nullptr,
       [](auto& f) {
         f.Check(kSeaSnake);
         f.SetText(kSeaSnakePendulum1, "c7");
         f.SetText(kSeaSnakePendulum2, "c6");
       },
       "Invalid piece (Sea snake - approach square)"},
      {"sea snake illegal first move", nullptr,
       [](auto& f) {
         f.Check(kSeaSnake);
         f.SetText(kSeaSnakeApproach, "f2");
         f.SetText(kSeaSnakePendulum1, "c7");
         f.SetText(kSeaSnakePendulum2, "c6");
         f.SetText(kSeaSnakeOnlyAfter, "e2-e5");
       },
       "Invalid move: \nSea snake: Only after\""},
      {"sea snake with forced mate", nullptr,
       [](auto& f) {
         f.Check(kSeaSnake);
         f.SetText(kSeaSnakeApproach, "f2");
         f.SetText(kSeaSnakePendulum1, "c7");
         f.SetText(kSeaSnakePendulum2, "c6");
         f.Check(kFindForcedMate);
         f.SetText(kFFMRelaxations, "0");
       },
       HeuristicsMessage(15, 1)},
      {"zugzwang illegal move", nullptr,
       [](auto& f) { f.Check(kZugzwang); f.SetText(kZugzwangField, "e2-e4 e2-e5"); }, HeuristicsMessage(16, 1)},
      {"forced-mate relaxations empty", nullptr, [](auto& f) { f.Check(kFindForcedMate); }, HeuristicsMessage(17, 1)},
      {"forced-mate relaxations with a blank", nullptr,
       [](auto& f) { f.Check(kFindForcedMate); f.SetText(kFFMRelaxations, " 2"); }, HeuristicsMessage(17, 1)},
      {"#3 relaxed three times", nullptr,
       [](auto& f) {
         f.Check(kFindForcedMate);
         f.Check(1611);
         f.SetText(kFFMRelaxations, "3");
       },
       "Number of heuristics relaxations for FFM is too large (max = 2 => #5)"},
      {"depth 0", nullptr, [](auto& f) { f.SetText(kDepthField, "0"); }, HeuristicsMessage(20, 1)},
      {"depth 17", nullptr, [](auto& f) { f.SetText(kDepthField, "17"); }, HeuristicsMessage(20, 1)},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.fen != nullptr ? c.fen : kDefaultFen);
    ForgetHeuristicsExtras(&problem);
    // Settings that an early step would overwrite: they must survive.
    P()->Heur = SH_3MOVESTOMATE | SH_SAVEQUEENROOK;
    C().m_nRelaxOnCaptures = 9;
    C().m_nCornerMax = 4;
    problem.m_nKeyLine = 2;
    problem.m_shKeyDiagonal = 0x1209;
    problem.m_shLFQMDepth = 9;
    problem.m_mapSettingsMoves.clear();
    S().m_byVerifyHeuristics = 1;
    S().m_bLetRelaxHeuristics = 1;
    const TChessboard before = *P();
    THeuristicsForm form = Neutral();
    form.Check(kKingsNear);
    c.set(form);
    EXPECT_FALSE(Apply(form));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), c.message);
    EXPECT_EQ(std::memcmp(&before, P(), sizeof before), 0) << "the position changed";
    EXPECT_EQ(C().m_nRelaxOnCaptures, 9);
    EXPECT_EQ(C().m_nCornerMax, 4);
    EXPECT_EQ(problem.m_nKeyLine, 2);
    EXPECT_EQ(problem.m_shKeyDiagonal, 0x1209);
    EXPECT_EQ(problem.m_shLFQMDepth, 9);
    EXPECT_TRUE(problem.m_mapSettingsMoves.empty());
    EXPECT_TRUE(HeuristicsExtrasOf(&problem).zugzwangMap.empty());
    EXPECT_EQ(S().m_byVerifyHeuristics, 1);
    EXPECT_EQ(S().m_bLetRelaxHeuristics, 1);
  }
}

TEST_F(HeuristicsValidationTest, MessagesFollowTheLanguage) {
  {
    LanguageGuard polish(0);
    THeuristicsForm form = Neutral();
    form.Check(kAllowExc);
    EXPECT_FALSE(Apply(form));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Heurystyka 'Don't let black king move' jest wyłączona, a jej wyjątki ('allow exc') są "
                           "włączone.\nWymaga to korekty.");
    form = Neutral();
    form.Check(kDontLetUnblock);
    EXPECT_FALSE(Apply(form));
    EXPECT_EQ(messages.at(0), "Niepoprawna figura (Figure not let unblock #1)");
    EXPECT_EQ(HeuristicsInformationCaption(0), "Informacja");
  }
  {
    LanguageGuard ukrainian(2);
    THeuristicsForm form = Neutral();
    form.SetText(kDepthField, "40");
    EXPECT_FALSE(Apply(form));
    EXPECT_EQ(messages.at(0), "Value of depth for quicker mate is out of range.");  // English in every language
    form = Neutral();
    form.Check(kFindForcedMate);
    form.Check(1614);  // #5
    form.SetText(kFFMRelaxations, "1");
    EXPECT_FALSE(Apply(form));
    EXPECT_EQ(messages.at(0), "Занадто багато послаблення евристики FFM (макс= 0 => #5)");
    EXPECT_EQ(HeuristicsDialogCaption(2), "Вибір евристики ");
  }
}

TEST_F(HeuristicsValidationTest, EverythingUntickedRunsThePassWithoutHeuristics) {
  P()->Heur = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE | SH_ZUGZWANGTRIANGLES;
  EXPECT_TRUE(Apply(Neutral()));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(P()->Heur, SH_ZUGZWANGTRIANGLES);  // a bit without a control keeps its value
  P()->Heur = SH_KEEPKINGONTHEEDGE;
  EXPECT_TRUE(Apply(Neutral()));
  EXPECT_EQ(P()->Heur, 0u);
  EXPECT_EQ(P()->HeurParams, 0u);
  EXPECT_EQ(P()->m_cPass, 2);
  EXPECT_EQ(problem.m_shLFQMDepth, -1);
}

TEST_F(HeuristicsValidationTest, EdgeCornerAndRelaxationValuesAreStored) {
  THeuristicsForm form = Neutral();
  form.Check(kOutOfExtEdge);
  form.Check(kMoveUnlessOnEdge);
  EXPECT_TRUE(Apply(form));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], HeuristicsMessage(1, 1));
  EXPECT_EQ(P()->Heur, SH_KEEPKINGWITHINEXTEDGE);
  EXPECT_EQ(C().m_bExtEdgeStrict, 1);

  form = Neutral();
  form.Check(kDontLetKingMove);
  form.Check(kAllowExc);
  form.Check(kOutOfExtEdge);
  form.Check(kAssertStrict);
  form.Check(kNearCorner);
  form.Check(kCornerSquares);
  form.SetText(kCornerDistance, " 5 ");
  form.SetText(kRelaxCaptures, "2");
  form.Check(kRelaxCountsPawns);
  form.SetText(kDeferMoves, "3");
  EXPECT_TRUE(Apply(form));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(P()->Heur,
            SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGNEARCORNER);
  EXPECT_EQ(C().m_bEdgeStrict, 1);
  EXPECT_EQ(C().m_bEdgeAlmostStrict, 1);
  EXPECT_EQ(S().m_bDontLetKingMove, 1);
  EXPECT_EQ(C().m_bAssertSurroundedStrict, 1);
  EXPECT_EQ(C().m_nCornerMax, 5);
  EXPECT_EQ(C().m_nRelaxOnCaptures, 2);
  EXPECT_EQ(C().m_bRelaxCapturesInclPawns, 1);
  EXPECT_EQ(C().m_nRelaxDeferCheckMoves, 3);
  EXPECT_NE(P()->HeurParams, 0u);

  form = Neutral();
  form.Check(kNearCorner);
  form.Check(kCornerMoves);
  form.SetText(kCornerDistance, "2");
  form.Check(kDontLoseInclPromotable);
  EXPECT_TRUE(Apply(form));
  EXPECT_EQ(C().m_nCornerMax, -2);
  EXPECT_EQ(P()->Heur, SH_KEEPKINGNEARCORNER | SH_DONTLOSEANYFIGURES);
  EXPECT_EQ(C().m_nDontLoseInclPawns, 2);
}

TEST_F(HeuristicsValidationTest, SquaresOfTheFiguresAndLinesAreStored) {
  THeuristicsForm form = Neutral();
  form.Check(kMainDiagonal);
  form.SetText(kMainDiagonalField, "d4");
  form.Check(kDontLetUnblock);
  form.SetText(kDLFUFirstField, "c7");
  form.SetText(kDLFUFirstField + 2, "Pe7");
  form.Check(kKeyWhiteFigure);
  form.SetText(kKeyWhiteFigureField, "Ra1");
  form.Check(kKeyLine);
  form.SetText(kKeyLineField, " e ");
  form.Check(kKeyDiagonal);
  form.SetText(kKeyDiagonalField1, "a1");
  form.SetText(kKeyDiagonalField2, "C3");
  form.Check(kDontLetPromoted);
  form.Check(kPromotedAny);
  EXPECT_TRUE(Apply(form));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(C().m_sqMainDiagonal, Sq("d4"));
  EXPECT_EQ(C().m_nDLFU, 2);
  EXPECT_EQ(C().m_sqDLFU[0], Sq("c7"));
  EXPECT_EQ(C().m_sqDLFU[1], Sq("e7"));
  EXPECT_EQ(C().m_sqDLFU[2], NO_SQUARE);
  EXPECT_EQ(P()->m_aDLFUSquares[1], Sq("e7"));
  EXPECT_EQ(C().m_bDLFUInclPawns, 1);
  EXPECT_EQ(C().m_bDLFUSetAtRoot, 1);
  EXPECT_EQ(C().m_sqKeyWhiteFigure, Sq("a1"));
  EXPECT_EQ(C().m_sqKeyWhiteFigureSecond, Sq("a4"));  // the knight on the a-file is pinned
  EXPECT_EQ(C().m_bKeyWhiteFigureIsRook, 1);
  EXPECT_EQ(problem.m_nKeyLine, 4);
  EXPECT_EQ(problem.m_shKeyDiagonal, 0 + 256 * 18);
  EXPECT_EQ(P()->Heur, SH_DONTLEAVEMAINDIAGONAL | SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE | SH_KEYLINE |
                           SH_KEYDIAGONAL | SH_DONTLETPROMOTEDFIGUREMOVE);

  // A bishop on the rook's file is the pinned man too.
  Load("k7/2p1p3/8/8/b2r4/8/3PP3/R3K3 w - - 0 1");
  form = Neutral();
  form.Check(kKeyWhiteFigure);
  form.SetText(kKeyWhiteFigureField, "A1");
  EXPECT_TRUE(Apply(form));
  EXPECT_EQ(C().m_sqKeyWhiteFigureSecond, Sq("a4"));
}

TEST_F(HeuristicsValidationTest, SeaSnakeZugzwangAndForcedMateSettings) {
  THeuristicsForm form = Neutral();
  form.Check(kSeaSnake);
  form.SetText(kSeaSnakeApproach, "f2");
  form.SetText(kSeaSnakePendulum1, "c7");
  form.SetText(kSeaSnakePendulum2, "c6");
  form.SetText(kSeaSnakeOnlyAfter, "  e2-e4   e2-e3 ");
  form.Check(kZugzwang);
  form.SetText(kZugzwangField, "e2-e4");
  form.SetText(kDepthField, " 7 ");
  EXPECT_TRUE(Apply(form));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(problem.m_mapSettingsMoves.size(), 2u);
  EXPECT_EQ(problem.m_mapSettingsMoves.count(Sq("e2") | Sq("e4") << 8), 1u);
  EXPECT_EQ(problem.m_mapSettingsMoves.count(Sq("e2") | Sq("e3") << 8), 1u);
  EXPECT_EQ(S().m_SeaSnake.m_sqApproach, Sq("f2"));
  EXPECT_EQ(S().m_SeaSnake.m_sqTurnBack, NO_SQUARE);
  EXPECT_EQ(S().m_SeaSnake.m_sqPendulum2, Sq("c6"));
  EXPECT_TRUE(HeuristicsExtrasOf(&problem).seaSnakeByUser);
  // The moves map was empty when the tick was read: the bit follows the tick.
  EXPECT_NE(P()->Heur & SH_SEASNAKE, 0u);
  EXPECT_NE(P()->Heur & SH_ZUGZWANG, 0u);
  const TZugzwangMap& map = HeuristicsExtrasOf(&problem).zugzwangMap;
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->second.position.m_aBoard[Sq("e4")], WHITE_PAWN);
  EXPECT_EQ(problem.m_shLFQMDepth, 13);

  // The zugzwang field unchanged since the fill keeps the map as it is.
  HeuristicsExtrasOf(&problem).zugzwangMap.begin()->second.pawns.m_nCount = 7;
  form = FillHeuristicsForm(P(), 0, nullptr);
  EXPECT_EQ(form.Text(kZugzwangField), "e2-e4");
  form.Check(kSeaSnake, false);
  EXPECT_TRUE(Apply(form));
  EXPECT_EQ(HeuristicsExtrasOf(&problem).zugzwangMap.begin()->second.pawns.m_nCount, 7);

  form = Neutral();
  form.Check(kFindForcedMate);
  form.Check(1611);  // #3
  form.SetText(kFFMRelaxations, "2");
  form.Check(kFFMPartiallyInitial);
  form.Check(kFFMCycleTwice);
  EXPECT_TRUE(Apply(form));
  ASSERT_EQ(messages.size(), 1u);  // relaxation of heuristics is off
  EXPECT_EQ(messages[0], "Note: relaxation of heuristics is off, so setting for FFM (2 time(s)) will be ignored");
  // Unticking "Sea snake" while the moves map holds moves keeps the bit.
  EXPECT_EQ(P()->Heur, SH_FINDFORCEDMATE | SH_SEASNAKE);
  EXPECT_EQ(C().FFMStage, 7);
  EXPECT_EQ(C().m_nFFMStageBase, 7);
  EXPECT_EQ(C().m_nFFMStageLimit, 2);
  EXPECT_EQ(S().m_byVerifyHeuristics, 255);
  EXPECT_EQ(C().m_bFFMPreliminary, 1);
  EXPECT_EQ(C().m_bFFMCustom, 1);
  EXPECT_EQ(S().m_bLetRelaxHeuristics, 0);

  form.Check(kLetRelax);
  form.Check(kFFMYes);
  EXPECT_TRUE(Apply(form));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(S().m_byVerifyHeuristics, 1);
  EXPECT_EQ(C().m_bFFMPreliminary, 0);

  form.Check(kFFMYes, false);
  form.Check(kFFMNo);
  EXPECT_TRUE(Apply(form));
  EXPECT_EQ(S().m_byVerifyHeuristics, 0);
}

TEST_F(HeuristicsValidationTest, FillShowsThePositionsSettings) {
  P()->Heur = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGNEARCORNER | SH_FINDFORCEDMATE | SH_KEYWHITEFIGURE;
  C().m_bEdgeStrict = 1;
  C().m_nCornerMax = -2;
  C().FFMStage = 5;
  C().m_sqKeyWhiteFigure = Sq("a1");
  problem.m_shLFQMDepth = 13;
  THeuristicsForm form = FillHeuristicsForm(P(), 0, nullptr);
  EXPECT_TRUE(form.Checked(kDontLetKingMove));
  EXPECT_FALSE(form.Checked(kKeepOnEdge));
  EXPECT_EQ(form.Text(kCornerDistance), "2");
  EXPECT_FALSE(form.Checked(kCornerSquares));
  EXPECT_FALSE(form.Checked(kCornerMoves));
  EXPECT_TRUE(form.Checked(1604));  // "#2"
  EXPECT_EQ(form.Text(kKeyWhiteFigureField), "A1");
  EXPECT_EQ(form.Text(kDepthField), "7");
  EXPECT_EQ(form.Text(kModeCaption), "> Quick Mode implicit heuristics ON (see Options)");

  C().m_bEdgeStrict = 0;
  C().m_nCornerMax = 3;
  problem.m_shLFQMDepth = -1;
  S().m_byVerifyHeuristics = 255;
  C().m_bFFMPreliminary = 1;
  form = FillHeuristicsForm(P(), 0, nullptr);
  EXPECT_TRUE(form.Checked(kFFMPartiallyInitial));
  EXPECT_FALSE(form.Checked(kFFMPartially));
  EXPECT_FALSE(form.Checked(kDontLetKingMove));
  EXPECT_TRUE(form.Checked(kKeepOnEdge));
  EXPECT_TRUE(form.Checked(kCornerSquares));
  EXPECT_EQ(form.Text(kDepthField), "");

  // The filled controls are accepted as they stand and give the same set back.
  form.SetText(kFFMRelaxations, "0");
  const uint32_t heur = P()->Heur;
  EXPECT_TRUE(Apply(form));
  EXPECT_EQ(P()->Heur, heur);
}

TEST_F(HeuristicsValidationTest, FillOffersTheSeaSnakeAfterTheContinuationAnalysis) {
  P()->Heur = SH_FINDFORCEDMATE;
  int calls = 0;
  HeuristicsServices().findWhiteContinuation = [&](TChessboard* position, uint8_t mode, void* list) -> uint8_t {
    ++calls;
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(list, &calls);
    position->m_pProblem->m_mapSettingsMoves[Sq("e2") | Sq("e4") << 8] = 1;
    position->m_pProblem->m_mapSettingsMoves[Sq("a1") | Sq("a2") << 8] = 1;
    return 1;
  };
  const THeuristicsForm form = FillHeuristicsForm(P(), 3, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(form.Checked(kSeaSnake));
  EXPECT_EQ(form.Text(kSeaSnakeOnlyAfter), "Ra1-a2 e2-e4");
  EXPECT_EQ(form.disabled.count(kSeaSnakeApproach), 1u);
  EXPECT_EQ(form.disabled.count(kSeaSnakeTurnBack), 1u);
  EXPECT_EQ(form.disabled.count(kSeaSnakePendulum1), 0u);
  EXPECT_FALSE(form.Checked(kFindForcedMate));
  EXPECT_EQ(P()->Heur & SH_FINDFORCEDMATE, 0u);
}

TEST_F(HeuristicsValidationTest, RelaxationPreview) {
  std::string text;
  EXPECT_TRUE(BuildRelaxationPreview(P(), Neutral(), 0, nullptr, nullptr, &text));
  EXPECT_EQ(text, "No heuristics selected.");

  THeuristicsForm form = Neutral();
  form.Check(kKingsNear);
  form.Check(kLetRelax);
  EXPECT_TRUE(BuildRelaxationPreview(P(), form, 0, nullptr, nullptr, &text));
  EXPECT_EQ(text.rfind("Pass 1: SH_AREKINGSNEAR", 0), 0u) << text;

  problem.m_mapSettingsMoves[Sq("e2") | Sq("e4") << 8] = 1;
  problem.m_mapSettingsMoves[Sq("a1") | Sq("a2") << 8] = 1;
  EXPECT_TRUE(BuildRelaxationPreview(P(), form, 0, nullptr, nullptr, &text));
  EXPECT_EQ(text.rfind("Pass 1: SH_AREKINGSNEAR", 0), 0u) << text;
  EXPECT_NE(text.find(", SH_SEASNAKE(after 1. Ra1-a2 2. e2-e4 only)\n\nPass 1b: SH_AREKINGSNEAR"), std::string::npos)
      << text;

  form.Check(kAllowExc);
  std::vector<std::string> said;
  EXPECT_FALSE(BuildRelaxationPreview(P(), form, 0, nullptr, [&](const std::string& m) { said.push_back(m); }, &text));
  EXPECT_EQ(said, std::vector<std::string>{HeuristicsMessage(3, 1)});
}

TEST(HeuristicsFieldReaders, SquaresTokensAndNumbers) {
  std::vector<std::string> said;
  const THeuristicsMessageSink sink = [&](const std::string& text) { said.push_back(text); };
  struct Case {
    const char* text;
    bool emptyAllowed;
    uint8_t square;
  } cases[] = {{"a1", false, 0},   {" H8 ", false, 63}, {"Bc1", false, 2},   {"", true, kSquareEmpty},
               {"  ", true, kSquareEmpty}, {"", false, kSquareRefused}, {"i1", false, kSquareRefused},
               {"a9", true, kSquareRefused}, {"Bc1x", true, kSquareRefused}, {"c", true, kSquareRefused}};
  LanguageGuard english(1);
  for (const Case& c : cases) {
    said.clear();
    EXPECT_EQ(ReadSquareText(c.text, "Name", c.emptyAllowed, sink), c.square) << c.text;
    EXPECT_EQ(said.size(), c.square == kSquareRefused ? 1u : 0u) << c.text;
    if (!said.empty()) {
      EXPECT_EQ(said[0], "Invalid piece (Name)");
    }
  }

  const std::string text = "  e2-e4   d2-d4 ";
  size_t cursor = kNoCursor;
  EXPECT_EQ(NextToken(text, &cursor), "e2-e4");
  EXPECT_EQ(cursor, 7u);
  EXPECT_EQ(NextToken(text, &cursor), "d2-d4");
  EXPECT_EQ(NextToken(text, &cursor), "");
  EXPECT_EQ(NextToken(text, &cursor), "");
  cursor = kNoCursor;
  EXPECT_EQ(NextToken("a\tb c", &cursor), "a\tb");

  uint32_t value = 5;
  EXPECT_TRUE(ReadUnsignedText("42", &value));
  EXPECT_EQ(value, 42u);
  EXPECT_FALSE(ReadUnsignedText("", &value));
  EXPECT_EQ(value, 0u);
  value = 5;
  EXPECT_FALSE(ReadUnsignedText("4x2", &value));
  EXPECT_EQ(value, 5u);
  EXPECT_TRUE(ReadUnsignedText(" 007 ", &value));
  EXPECT_EQ(value, 7u);

  EXPECT_EQ(DecimalValue(" -12abc"), -12);
  EXPECT_EQ(DecimalValue("abc"), 0);
  EXPECT_EQ(DecimalValue("+7"), 7);
}

TEST(HeuristicsTooltips, EveryListedControlHasItsText) {
  const std::vector<int>& controls = HeuristicsTooltipControls();
  EXPECT_EQ(controls.back(), kDepthField);
  EXPECT_EQ(controls.front(), kDontLetKingMove);
  for (int control : controls) EXPECT_FALSE(HeuristicsTooltipText(control).empty()) << control;
  EXPECT_EQ(HeuristicsTooltipText(kKeyDiagonal), HeuristicsTooltipText(kKeyLine));
  EXPECT_EQ(HeuristicsTooltipText(kOk), "");
  EXPECT_NE(HeuristicsTooltipText(kSeaSnake).find("\"pendulum\" piece"), std::string::npos);
}

TEST_F(HeuristicsValidationTest, PromptRemembersTheChoiceForTheRestOfTheSolve) {
  ForgetRememberedHeuristicsChoice();
  uint64_t waited = 0;
  problem.m_pWaitTime = &waited;
  int shown = 0;
  const auto dialog = [&] {
    ++shown;
    P()->Heur = SH_AREKINGSNEAR;
    return kPromptAccepted;
  };
  EXPECT_EQ(RunHeuristicsPrompt(P(), dialog), kPromptAccepted);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(HasRememberedHeuristicsChoice());
  EXPECT_FALSE(HeuristicsPromptState().open.load());

  // A later prompt of the same solve applies the choice without a dialog.
  P()->Heur = SH_SAVEQUEENROOK;
  EXPECT_EQ(RunHeuristicsPrompt(P(), dialog), kPromptAccepted);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(P()->Heur, SH_AREKINGSNEAR);

  // The next solve asks again; Cancel is passed on and remembers nothing.
  ForgetRememberedHeuristicsChoice();
  EXPECT_EQ(RunHeuristicsPrompt(P(), [&] {
              ++shown;
              return kPromptCancelled;
            }),
            kPromptCancelled);
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(HasRememberedHeuristicsChoice());
  problem.m_pWaitTime = nullptr;
}

TEST_F(HeuristicsValidationTest, OnePromptAtATime) {
  ForgetRememberedHeuristicsChoice();
  std::atomic<int> inside{0}, most{0};
  const auto dialog = [&] {
    const int now = ++inside;
    if (now > most) most = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    --inside;
    return kPromptCancelled;
  };
  std::thread other([&] { RunHeuristicsPrompt(P(), dialog); });
  RunHeuristicsPrompt(P(), dialog);
  other.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_FALSE(HeuristicsPromptState().open.load());
}

}  // namespace

// The dialog's extra settings live and die with their problem: a problem
// made after another was freed (often at the same address) starts clean.
TEST(HeuristicsExtras, LiveAndDieWithTheirProblem) {
  auto first = std::make_unique<TProblem>(1u);
  HeuristicsExtrasOf(first.get()).kingZoneCaptures = true;
  EXPECT_TRUE(HeuristicsExtrasOf(first.get()).kingZoneCaptures);
  ForgetHeuristicsExtras(first.get());
  EXPECT_FALSE(HeuristicsExtrasOf(first.get()).kingZoneCaptures);
  HeuristicsExtrasOf(first.get()).kingZoneCaptures = true;
  first.reset();
  for (int i = 0; i < 4; ++i) {
    auto next = std::make_unique<TProblem>(1u);
    EXPECT_FALSE(HeuristicsExtrasOf(next.get()).kingZoneCaptures) << i;
  }
}
