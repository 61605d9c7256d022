// Black's best defence: the analyses before the search, the threats after a
// Black pass, the choice of the presented reply when every reply loses, the
// status line, and the defence thread with its way out after a stop or an
// error (the problem's temporary register is given back every time).
#include "app/core/black_defence.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/defence_analysis.h"
#include "app/core/move_takeback.h"
#include "app/core/navigation.h"
#include "app/core/single_instance.h"
#include "app/core/solve_control.h"
#include "app/core/solving_threads.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/evasions.h"
#include "engine/position/notation.h"
#include "engine/search/solve_state.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "app/gui/solve_presenter.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/register_entry.h"
#include "storage/registers/temporary_register.h"
#include "tests/app/language_guard.h"
#include "tests/app/solve_test_support.h"
#include "tests/app/temp_paths.h"
#include "tests/support/oracle.h"
#include "tests/support/problem_board.h"

namespace {

using sample_collection::ToOracle;

// Black to move, mate in one after Black's reply: Ke8-d8 and Ke8-f8 escape,
// the pawn moves allow Ra1-a8 mate.
const char* const kTwoEscapes = "4k3/7p/4K3/8/8/8/8/R7 b - - 0 1";
// Black's only move is Ka8-b8, and Rh1-h8 mates.
const char* const kOneReply = "k7/8/1K6/8/8/8/8/7R b - - 0 1";

oracle::Position OracleOf(const TChessboard* board) { return ToOracle(*board); }

// The oracle's replies of Black after which White mates in `n` (or not).
std::vector<oracle::Move> OracleReplies(const oracle::Position& pos, int n, bool mated) {
  std::vector<oracle::Move> out;
  for (const oracle::Move& m : oracle::LegalMoves(pos))
    if (oracle::WhiteMatesIn(oracle::Play(pos, m), n) == mated) out.push_back(m);
  return out;
}

std::vector<TChessMove> LegalBlackReplies(TChessboard* position) {
  TMoveList list;
  GenerateDefenceReplies(position, list);
  FilterLegalBlackMoves(position, list);
  return std::vector<TChessMove>(list.begin(), list.end());
}

std::string Text(const TChessboard* position, const TChessMove& move) { return MoveTextOn(position, move); }

// ---------------------------------------------------------------- helpers against the oracle

TEST(BlackDefenceChoice, MatingFirstMovesAgreeWithTheOracle) {
  const struct {
    const char* fen;
    int n;
  } cases[] = {
      {"4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 1},
      {"4k3/8/3K4/8/8/8/8/R7 w - - 0 1", 2},
      {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 1},
      {"2k5/8/2K5/8/8/8/8/3R4 w - - 0 1", 1},
      {"2R5/8/8/8/1K6/2R5/8/k7 w - - 0 1", 2},
  };
  int mates = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    TProblemBoard f(c.fen, static_cast<uint16_t>(2 * c.n - 1));
    std::vector<oracle::Move> expected = oracle::MatingKeys(oracle::FromFen(c.fen), c.n);
    std::vector<oracle::Move> got;
    for (const TChessMove& m : FindMatingFirstMoves(f.get(), static_cast<uint16_t>(2 * c.n - 1)))
      got.push_back(ToOracle(m));
    auto order = [](const oracle::Move& a, const oracle::Move& b) { return oracle::MoveText(a) < oracle::MoveText(b); };
    std::sort(expected.begin(), expected.end(), order);
    std::sort(got.begin(), got.end(), order);
    EXPECT_EQ(got, expected);
    mates += !expected.empty();
  }
  EXPECT_GE(mates, 3);
}

TEST(BlackDefenceChoice, BestLookingReplyLeavesWhiteTheFewestMates) {
  // Every reply loses within three plies; replies that lose at once are left
  // out, the others leave White different numbers of mating keys.
  for (const char* fen : {"2R5/8/8/8/1K6/2R5/8/k7 b - - 0 1", "8/7Q/8/k3Q3/6K1/8/8/8 b - - 0 1",
                          "2K5/8/1k6/5R2/5Q2/8/8/8 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    TProblemBoard f(fen, 4);
    const oracle::Position pos = oracle::FromFen(fen);
    ASSERT_TRUE(OracleReplies(pos, 2, false).empty()) << "some reply escapes";
    std::map<std::string, size_t> keys;  // replies not mated at once -> White's mating keys
    for (const oracle::Move& m : oracle::LegalMoves(pos)) {
      const oracle::Position after = oracle::Play(pos, m);
      if (!oracle::WhiteMatesIn(after, 1)) keys[oracle::MoveText(m)] = oracle::MatingKeys(after, 2).size();
    }
    size_t least = 255, most = 0;
    for (const auto& [move, count] : keys) least = std::min(least, count), most = std::max(most, count);
    ASSERT_LT(least, most) << "the choice would not matter";

    std::vector<TDefenceCandidate> ties;
    const TChessMove best = FindBestLookingDefence(f.get(), 3, nullptr, ties);
    ASSERT_FALSE(IsEmptyMove(best));
    EXPECT_EQ(keys.at(oracle::MoveText(ToOracle(best))), least);
    size_t tied = 0;
    for (const auto& [move, count] : keys) tied += count == least;
    ASSERT_EQ(ties.size(), tied);
    EXPECT_TRUE(SameMove(ties.front().move, best));
    for (const TDefenceCandidate& tie : ties) {
      EXPECT_EQ(keys.at(oracle::MoveText(ToOracle(tie.move))), least);
      EXPECT_EQ(tie.flag, 0);
      EXPECT_EQ(tie.text, Text(f.get(), tie.move));
    }
    EXPECT_EQ(f.problem.m_bDefenceSearch.load(), 0);
  }
}

TEST(BlackDefenceChoice, ReplyWhoseOnlyMateIsTheThreatComesLast) {
  // Every reply is mated at once; White's one threat after a Black pass is
  // the only mate after some replies, which are then shown last.
  for (const char* fen : {"k1K5/1p6/6R1/8/7R/8/8/8 b - - 0 1", "7k/5K2/8/7p/5p2/7R/R7/8 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    TProblemBoard f(fen, 2);
    const oracle::Position pos = OracleOf(f.get());
    TThreatsMap threats;
    ASSERT_EQ(FindThreatsAfterBlackPass(f.get(), 1, threats), 1);
    const TChessMove threat = threats.at(1).front().first;
    std::vector<TDefenceCandidate> ties;
    const TChessMove best = FindBestLookingDefence(f.get(), 1, &threat, ties);
    ASSERT_FALSE(IsEmptyMove(best));
    ASSERT_GE(ties.size(), 2u);
    bool seenFlag = false;
    for (const TDefenceCandidate& tie : ties) {
      const std::vector<oracle::Move> keys = oracle::MatingKeys(oracle::Play(pos, ToOracle(tie.move)), 1);
      EXPECT_EQ(keys.size(), 1u) << tie.text;
      EXPECT_EQ(tie.flag != 0, keys.size() == 1 && keys[0] == ToOracle(threat)) << tie.text;
      if (tie.flag != 0) seenFlag = true;
      else EXPECT_FALSE(seenFlag) << "a clear flag after a set one: " << tie.text;
    }
    EXPECT_TRUE(seenFlag);
    EXPECT_EQ(ties.front().flag, 0);
    EXPECT_TRUE(SameMove(best, ties.front().move));
  }
  // A reply that escapes abandons the only sweep: nothing is chosen.
  TProblemBoard g(kTwoEscapes, 2);
  std::vector<TDefenceCandidate> ties;
  EXPECT_TRUE(IsEmptyMove(FindBestLookingDefence(g.get(), 1, nullptr, ties)));
}

// The oracle's reading of a forced mating line: after White's move some Black
// reply leaves White exactly one mating key, and so on down to the mate.
bool OracleHasReplyWithUniqueLine(const oracle::Position& black, int plies);
bool OracleLeadsToUniqueLine(const oracle::Position& white, const oracle::Move& move, int plies) {
  return OracleHasReplyWithUniqueLine(oracle::Play(white, move), plies - 1);
}
bool OracleHasReplyWithUniqueLine(const oracle::Position& black, int plies) {
  for (const oracle::Move& reply : oracle::LegalMoves(black)) {
    const oracle::Position after = oracle::Play(black, reply);
    const std::vector<oracle::Move> keys = oracle::MatingKeys(after, plies / 2);
    if (keys.size() == 1 && (plies - 1 == 1 || OracleLeadsToUniqueLine(after, keys[0], plies - 1))) return true;
  }
  return false;
}

TEST(BlackDefenceChoice, UniqueMatingLinesAgreeWithTheOracle) {
  int unique = 0, total = 0;
  for (const char* fen : {"4k3/8/3K4/8/8/8/8/R7 w - - 0 1", "2R5/8/8/8/1K6/2R5/8/k7 w - - 0 1",
                          "7k/8/5K2/8/8/8/8/6R1 w - - 0 1"}) {
    for (uint16_t plies : {3, 5}) {
      SCOPED_TRACE(std::string(fen) + " plies " + std::to_string(plies));
      TProblemBoard f(fen, plies);
      const oracle::Position pos = OracleOf(f.get());
      TMoveList moves;
      GenerateWhiteReplies(f.get(), moves);
      for (const TChessMove& w : moves) {
        TChessboard* copy = nullptr;
        if (MakeWhiteMoveOnCopy(f.get(), w, &copy) == 0) continue;
        const bool expected = OracleLeadsToUniqueLine(pos, ToOracle(w), plies);
        EXPECT_EQ(LeadsToUniqueMatingLine(f.get(), w), expected) << oracle::MoveText(ToOracle(w));
        unique += expected;
        ++total;
      }
      EXPECT_EQ(f.problem.m_nSolveMode.load(), SOLVE_MODE_FIRST_SOLUTION);
    }
  }
  EXPECT_GT(unique, 0);
  EXPECT_LT(unique, total);
}

TEST(BlackDefenceChoice, StopRequestEndsTheChoice) {
  TProblemBoard f("4k3/7p/4K3/8/8/8/8/R7 b - - 0 1", 4);
  f.problem.SetSolveState(SOLVE_STOP, kAllThreads);
  std::vector<TDefenceCandidate> ties;
  try {
    FindBestLookingDefence(f.get(), 3, nullptr, ties);
    ADD_FAILURE() << "no error";
  } catch (const SolverError& e) {
    EXPECT_EQ(e.Message(), "Thread stopped");
  }
  EXPECT_EQ(f.problem.m_bDefenceSearch.load(), 0);
}

TEST(BlackDefenceChoice, EliminationKeepsTheLongestResistingReply) {
  for (const char* fen : {"4k3/7p/4K3/8/8/8/8/R7 b - - 0 1", "3k4/7p/3K4/8/8/8/8/R7 b - - 0 1",
                          "4k3/6pp/4K3/8/8/8/8/R7 b - - 0 1", kOneReply}) {
    for (uint16_t plies : {2, 4}) {
      SCOPED_TRACE(std::string(fen) + " plies " + std::to_string(plies));
      TProblemBoard f(fen, plies);
      const oracle::Position pos = OracleOf(f.get());
      auto distance = [&](const oracle::Move& m) {
        const int d = oracle::MateDistance(oracle::Play(pos, m), plies / 2);
        return d <= 0 ? 99 : d;
      };
      int longest = 0;
      for (const oracle::Move& m : oracle::LegalMoves(pos)) longest = std::max(longest, distance(m));
      const TChessMove chosen = ChooseDefenceByElimination(f.get(), false);
      ASSERT_FALSE(IsEmptyMove(chosen));
      EXPECT_EQ(distance(ToOracle(chosen)), longest) << Text(f.get(), chosen);
    }
  }
}

// ---------------------------------------------------------------- threats

TEST(BlackDefenceThreats, ThreatsAfterABlackPassAgreeWithTheOracle) {
  const struct {
    const char* black;  // Black to move
    const char* white;  // the same board, White to move
    uint16_t plies;
  } cases[] = {
      {"4k3/8/4K3/8/8/8/8/R7 b - - 0 1", "4k3/8/4K3/8/8/8/8/R7 w - - 0 1", 4},
      {"4k3/8/3K4/8/8/8/8/R7 b - - 0 1", "4k3/8/3K4/8/8/8/8/R7 w - - 0 1", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.black);
    TProblemBoard f(c.black, c.plies);
    int n = 1;
    std::vector<oracle::Move> expected;
    for (; n <= 2 && expected.empty(); ++n) expected = oracle::MatingKeys(oracle::FromFen(c.white), n);
    --n;
    ASSERT_FALSE(expected.empty());
    TThreatsMap threats;
    uint8_t count = 0;
    for (int16_t depth : {1, 3})
      if (threats.empty()) count = FindThreatsAfterBlackPass(f.get(), depth, threats);
    ASSERT_EQ(threats.size(), 1u);
    EXPECT_EQ(threats.begin()->first, 2 * n - 1);
    EXPECT_EQ(count, expected.size());
    std::vector<std::string> got, want;
    for (const auto& [move, text] : threats.begin()->second) got.push_back(oracle::MoveText(ToOracle(move)));
    for (const oracle::Move& m : expected) want.push_back(oracle::MoveText(m));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  // Black in check: nothing.
  TProblemBoard check("4k3/8/4K3/8/8/8/8/4R3 b - - 0 1", 4);
  TThreatsMap threats;
  EXPECT_EQ(FindThreatsAfterBlackPass(check.get(), 3, threats), 0);
  EXPECT_TRUE(threats.empty());
}

// ---------------------------------------------------------------- analyses

TEST(DefenceAnalysis, OnlyReplyAvoidingFastMate) {
  // With six plies left a fast mate is one within two moves; positions with
  // exactly one reply escaping it, and one with two.
  for (const char* fen : {"8/8/8/Q5p1/8/8/R7/2nK3k b - - 0 1", "3k4/2R4P/8/5p2/8/8/7K/8 b - - 0 1",
                          "8/1K6/8/2Q4b/8/8/3R4/k7 b - - 0 1", kTwoEscapes}) {
    SCOPED_TRACE(fen);
    TProblemBoard f(fen, 6);
    const oracle::Position pos = OracleOf(f.get());
    const std::vector<oracle::Move> escaping = OracleReplies(pos, 2, false);
    TChessMove found{};
    const bool only = FindOnlyReplyAvoidingFastMate(f.get(), &found);
    EXPECT_EQ(only, escaping.size() == 1);
    if (only) {
      EXPECT_EQ(ToOracle(found), escaping.front());
    }
  }
}

// Enters into the problem's temporary register, for each legal reply that
// `known` names, whether White mates after it.
void TeachRegister(TChessboard* position, const std::map<std::string, bool>& known) {
  for (const TChessMove& reply : LegalBlackReplies(position)) {
    const auto it = known.find(Text(position, reply));
    if (it == known.end()) continue;
    TChessboard* copy = nullptr;
    ASSERT_EQ(MakeBlackMoveOnCopy(position, reply, &copy), 1);
    position->m_pProblem->m_tempRegister->Insert(copy->m_shPliesLeft, copy, it->second);
  }
}

TEST(DefenceAnalysis, RegisterAnalysisReadsWhatEarlierSolvesLeft) {
  // Too few plies, and an empty register: undecided.
  TProblemBoard few(kTwoEscapes, 2);
  std::vector<TMoveText> list{{TChessMove{1, 2, 0, 0}, "x"}};
  EXPECT_EQ(AnalyseDefencesByRegister(few.get(), list, false), 254);
  EXPECT_TRUE(list.empty());
  TProblemBoard empty(kTwoEscapes, 12);
  EXPECT_EQ(AnalyseDefencesByRegister(empty.get(), list, false), 254);

  // The register knows that the king moves escape: both are defences.
  TProblemBoard f(kTwoEscapes, 12);
  TeachRegister(f.get(), {{"Ke8-d8", false}, {"Ke8-f8", false}});
  EXPECT_EQ(AnalyseDefencesByRegister(f.get(), list, false), 0);
  std::vector<std::string> listed;
  for (const TMoveText& entry : list) listed.push_back(entry.text);
  EXPECT_EQ(listed, (std::vector<std::string>{"Ke8-d8", "Ke8-f8"}));
  // A known mate after a reply.
  for (const TChessMove& reply : LegalBlackReplies(f.get())) EXPECT_FALSE(IsMateKnownAfterBlackMove(f.get(), reply));

  // Every reply loses, two of them in three plies: those are listed.
  const char* fen = "2K5/8/1k6/5R2/5Q2/8/8/8 b - - 0 1";
  TProblemBoard g(fen, 12);
  EXPECT_EQ(AnalyseDefencesByRegister(g.get(), list, false), 1);
  listed.clear();
  for (const TMoveText& entry : list) listed.push_back(entry.text);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Kb6-a6", "Kb6-a7"}));
  const oracle::Position pos = OracleOf(g.get());
  for (const TMoveText& entry : list)
    EXPECT_EQ(oracle::MateDistance(oracle::Play(pos, ToOracle(entry.move)), 2), 2) << entry.text;
}

TEST(DefenceAnalysis, MateKnownAfterReplyComesFromTheRegister) {
  TProblemBoard f("2K5/8/1k6/5R2/5Q2/8/8/8 b - - 0 1", 12);
  TChessMove a6{};
  for (const TChessMove& reply : LegalBlackReplies(f.get()))
    if (Text(f.get(), reply) == "Kb6-a6") a6 = reply;
  ASSERT_FALSE(IsEmptyMove(a6));
  EXPECT_FALSE(IsMateKnownAfterBlackMove(f.get(), a6));
  TeachRegister(f.get(), {{"Kb6-a6", true}});
  EXPECT_TRUE(IsMateKnownAfterBlackMove(f.get(), a6));
}

TEST(DefenceAnalysis, PrecalculatedDataAnalysisTakesTheLongestMate) {
  // A stand-in data source that knows every position of this small material:
  // the oracle's mate distance.
  static const auto source = [](const TChessboard* position, int16_t* plies) {
    const oracle::Position pos = ToOracle(*position);
    const int d = oracle::MateDistance(pos, 3);
    *plies = static_cast<int16_t>(d > 0 ? 2 * d - 1 : 0);
    return true;
  };
  const TStandinMateSource previous = SetStandinMateSource(+source);
  struct Restore {
    TStandinMateSource previous;
    ~Restore() { SetStandinMateSource(previous); }
  } restore{previous};

  // c6 loses in 1 ply, a7 and a6 in 3: with 4 plies left fast mode names
  // one reply of the longest mate and answers its length.
  const char* fen = "2K5/8/1k6/5R2/5Q2/8/8/8 b - - 0 1";
  TProblemBoard f(fen, 4);
  const oracle::Position pos = OracleOf(f.get());
  std::vector<TMoveText> list;
  EXPECT_EQ(AnalyseDefencesByPrecalculatedData(f.get(), list, false), 3);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(oracle::MateDistance(oracle::Play(pos, ToOracle(list[0].move)), 3), 2);
  // With 2 plies left both longest mates defend: still 3, and exact mode
  // lists both.
  TProblemBoard g(fen, 2);
  EXPECT_EQ(AnalyseDefencesByPrecalculatedData(g.get(), list, true), 3);
  std::vector<std::string> listed;
  for (const TMoveText& entry : list) listed.push_back(entry.text);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Kb6-a6", "Kb6-a7"}));
  // A reply the data knows no mate after refutes: 0.
  TProblemBoard h(kTwoEscapes, 2);
  EXPECT_EQ(AnalyseDefencesByPrecalculatedData(h.get(), list, false), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(oracle::WhiteMatesIn(oracle::Play(OracleOf(h.get()), ToOracle(list[0].move)), 3));
  // More than seven men: undecided at once.
  TProblemBoard big("4k3/pppp4/4K3/8/8/8/PPPP4/R7 b - - 0 1", 4);
  EXPECT_EQ(AnalyseDefencesByPrecalculatedData(big.get(), list, false), -1);
  EXPECT_TRUE(list.empty());
}

// ---------------------------------------------------------------- the status line

TEST(BlackDefenceTexts, StatusLineTable) {
  LanguageGuard english(kLanguageEnglish);
  TDefenceStatus s;
  s.moves = {"Ke8-d8"};
  struct Row {
    std::function<void(TDefenceStatus&)> set;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {[](TDefenceStatus& t) { t.onlyReply = t.avoidsFastMate = true; },
       "The only reply that prevents fast mate: Ke8-d8"},
      {[](TDefenceStatus& t) { t.onlyReply = t.onlyReplyMateKnown = t.fromRegister = true; },
       "The only reply (not a defence against mate) : Ke8-d8 (from register)"},
      {[](TDefenceStatus& t) { t.onlyReply = true; }, "The only reply: Ke8-d8"},
      {[](TDefenceStatus& t) { t.lost = true; }, "Not found any defence against mate. The best looks: Ke8-d8"},
      {[](TDefenceStatus& t) { t.lost = t.singleLegal = t.avoidsFastMate = true; },
       "The only reply that prevents fast mate (not a defence against mate) : Ke8-d8"},
      {[](TDefenceStatus& t) { t.lost = t.singleLegal = true; },
       "The only reply (not a defence against mate) : Ke8-d8"},
      {[](TDefenceStatus& t) { t.stopped = true; },
       "Mate in the requested stipulation was refuted with: Ke8-d8 (stopped by user)"},
      {[](TDefenceStatus& t) {
         t.moves = {"Ke8-d8", "Ke8-f8"};
         t.fromRegister = true;
       },
       "Mate in the requested stipulation was refuted with: Ke8-d8, Ke8-f8 (from register)"},
      {[](TDefenceStatus& t) {
         t.lost = true;
         t.equivalents = {"Ke8-d8", "Ke8-f8", "h7-h6", "h7-h5"};
         t.separatorIndex = 2;
       },
       "Not found any defence against mate. The best looks: Ke8-d8\nEquivalent moves: Ke8-f8 | h7-h6, h7-h5"},
      {[](TDefenceStatus& t) {
         t.lost = true;
         t.equivalents = {"Ke8-d8", "Ke8-f8", "h7-h6"};
         t.separatorIndex = 2;
         t.fromPrecalculatedData = true;
       },
       "Not found any defence against mate. The best looks: Ke8-d8\nEquivalent moves: Ke8-f8, h7-h6"},
  };
  for (const Row& row : rows) {
    TDefenceStatus t = s;
    row.set(t);
    EXPECT_EQ(DefenceStatusText(t), row.expected);
  }
  LanguageGuard polish(kLanguagePolish);
  TDefenceStatus t = s;
  t.stopped = true;
  EXPECT_EQ(DefenceStatusText(t),
            "Mat w zadanej liczbie posunięć został obalony za pomocą: Ke8-d8 (analiza zatrzymana przez użytkownika)");
  LanguageGuard ukrainian(kLanguageUkrainian);
  EXPECT_EQ(DefenceAnalysisStoppedText(), "Аналіз зупинений користувачем");
  EXPECT_EQ(DefenceCompletionReport(7, {"Ke8-d8", "Ke8-f8"}).text, "Було знайдено такі ходи:Ke8-d8, Ke8-f8");
}

// ---------------------------------------------------------------- the thread

class RecordingHost : public TSolvingHost {
 public:
  void SetStatusText(const std::string& text) override {
    std::lock_guard<std::mutex> guard(m_lock);
    statuses.push_back(text);
  }
  void SetBusyIndicator(int mode) override {
    std::lock_guard<std::mutex> guard(m_lock);
    busy.push_back(mode);
  }
  void AnimateAndPlayMove(const TChessMove& move, int pauseMs, int32_t problemId,
                          std::function<void(bool played)> played) override {
    (void)pauseMs, (void)problemId;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      animated.push_back(move);
    }
    if (played) played(false);
  }
  std::mutex m_lock;
  std::vector<std::string> statuses;
  std::vector<int> busy;
  std::vector<TChessMove> animated;
};

class RecordingPrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text,
                    TPromptAnswer defaultAnswer) override {
    (void)kind;
    std::lock_guard<std::mutex> guard(m_lock);
    boxes.push_back({title, text});
    return defaultAnswer;
  }
  void RequestRepaint() override {}
  std::mutex m_lock;
  std::vector<std::pair<std::string, std::string>> boxes;
};

// One problem with a Black-to-move position, the recording host and prompt.
class DefenceThreadTest : public ::testing::Test {
 protected:
  static constexpr int32_t kId = 9417;

  void SetUp() override {
    SetSolvingHost(&host);
    SetUserPrompt(&prompt);
    savedCurrent = ViewState().currentId;
  }
  void TearDown() override {
    ViewState().currentId = savedCurrent;
    SetDefenceSearchHook(nullptr);
    SetUserPrompt(nullptr);
    SetSolvingHost(nullptr);
  }

  void Load(const char* fen, uint16_t plies) {
    problem = std::make_shared<TProblem>(1u);
    problem->m_nId = kId;
    board = ContextBoardFromFen(fen, plies);
    board->m_pProblem = problem.get();
    board->Heur = 0;
    board->HeurParams = 0;
  }

  // Runs the thread's procedure here and lets the window's queue run.
  void Run(bool quick, bool shown = true) {
    ViewState().currentId = shown ? kId : -1;
    TSolveRequest request;
    request.problem = problem;
    request.description = "test";
    request.quickDefence = quick;
    request.root = board.get();
    RegisterSolvingThread(true, kId);
    BlackDefenceThreadProc(request);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::string LastStatus() {
    std::lock_guard<std::mutex> guard(host.m_lock);
    return host.statuses.empty() ? std::string() : host.statuses.back();
  }

  void ExpectRunUndone() {
    EXPECT_EQ(BlackDefenceThreadCount().load(), 0);
    EXPECT_FALSE(IsSolveRunning(kId, false));
    EXPECT_EQ(problem->m_bDefenceSearch.load(), 0);
  }

  RecordingHost host;
  RecordingPrompt prompt;
  int32_t savedCurrent = -1;
  std::shared_ptr<TProblem> problem;
  ContextBoard board;
  LanguageGuard english{kLanguageEnglish};
};

TEST_F(DefenceThreadTest, RefutationIsPresentedAndPlayed) {
  for (bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "normal" : "thorough");
    Load(kTwoEscapes, 2);
    const oracle::Position pos = OracleOf(board.get());
    const std::vector<oracle::Move> refutations = OracleReplies(pos, 1, false);
    ASSERT_EQ(refutations.size(), 2u);
    host.animated.clear();
    Run(quick);
    ASSERT_EQ(host.animated.size(), 1u);
    EXPECT_NE(std::find(refutations.begin(), refutations.end(), ToOracle(host.animated[0])), refutations.end());
    const std::string prefix = "Mate in the requested stipulation was refuted with: ";
    ASSERT_EQ(LastStatus().rfind(prefix, 0), 0u) << LastStatus();
    // Normal mode names the first refutation, the thorough one all of them.
    const std::string listed = LastStatus().substr(prefix.size());
    EXPECT_EQ(listed, quick ? "Ke8-d8" : "Ke8-d8, Ke8-f8");
    EXPECT_EQ(FoundSoFarText(kId).find("Refutations found so far: "), 0u) << FoundSoFarText(kId);
    ExpectRunUndone();
  }
}

TEST_F(DefenceThreadTest, EveryReplyLosesShowsTheBestLookingOne) {
  Load("2K5/8/1k6/5R2/5Q2/8/8/8 b - - 0 1", 4);
  const oracle::Position pos = OracleOf(board.get());
  ASSERT_TRUE(OracleReplies(pos, 2, false).empty());
  Run(true);
  ASSERT_EQ(host.animated.size(), 1u);
  // Kb6-a6 resists longest and leaves White the fewest mates (7 against 11).
  const oracle::Position after = oracle::Play(pos, ToOracle(host.animated[0]));
  EXPECT_FALSE(oracle::WhiteMatesIn(after, 1));
  EXPECT_EQ(oracle::MatingKeys(after, 2).size(), 7u);
  EXPECT_EQ(LastStatus().rfind("Not found any defence against mate. The best looks: ", 0), 0u) << LastStatus();
  ExpectRunUndone();
}

TEST_F(DefenceThreadTest, OnlyReplyNeedsNoSearch) {
  Load(kOneReply, 2);
  SetDefenceSearchHook([](TChessboard*) -> uint8_t { throw SolverError("the search ran"); });
  Run(true);
  EXPECT_EQ(LastStatus(), "The only reply: Ka8-b8");
  ASSERT_EQ(host.animated.size(), 1u);
  EXPECT_EQ(ToOracle(host.animated[0]), (oracle::Move{56, 57, 0}));
  ExpectRunUndone();
}

TEST_F(DefenceThreadTest, ThoroughModeSearchesTheOnlyReplyUnlessAMateIsKnown) {
  Load(kOneReply, 2);
  Run(false);
  EXPECT_EQ(LastStatus(), "The only reply (not a defence against mate) : Ka8-b8");
  ASSERT_EQ(host.animated.size(), 1u);
  ExpectRunUndone();
}

TEST_F(DefenceThreadTest, DefencesKnownToTheRegisterNeedNoSearch) {
  Load(kTwoEscapes, 12);
  const oracle::Position pos = OracleOf(board.get());
  int escapingLongMates = 0;
  for (const oracle::Move& m : oracle::LegalMoves(pos)) escapingLongMates += !oracle::WhiteMatesIn(oracle::Play(pos, m), 4);
  ASSERT_GE(escapingLongMates, 2) << "one reply alone avoids the fast mates";
  TeachRegister(board.get(), {{"Ke8-d8", false}, {"Ke8-f8", false}});
  SetDefenceSearchHook([](TChessboard*) -> uint8_t { throw SolverError("the search ran"); });
  Run(true);
  EXPECT_EQ(LastStatus(), "Mate in the requested stipulation was refuted with: Ke8-d8\nEquivalent moves: Ke8-f8");
  ASSERT_EQ(host.animated.size(), 1u);
  EXPECT_EQ(Text(board.get(), host.animated[0]), "Ke8-d8");
  ExpectRunUndone();
}

TEST_F(DefenceThreadTest, ProblemNoLongerShownGetsTheCompletionBox) {
  Load(kOneReply, 2);
  problem->m_pCurrentPosition = board.get();
  Run(true, false);
  EXPECT_TRUE(host.animated.empty());
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().first,
            "Thread looking for black's defence in problem 9417 has completed successfully.");
  EXPECT_EQ(prompt.boxes.back().second, "The following moves have been found:Ka8-b8");
  ASSERT_NE(problem->m_pCurrentPosition, board.get());
  EXPECT_EQ(problem->m_pCurrentPosition->m_aBoard[57], BLACK_KING);
}

// The temporary register of earlier solves is set aside for the search and
// given back however the run ends.
class DefenceRegisterTest : public DefenceThreadTest {
 protected:
  void SetUp() override {
    DefenceThreadTest::SetUp();
    Load(kTwoEscapes, 2);
    marker = ContextBoardFromFen("8/8/8/3k4/8/3K4/8/7R w - - 0 1", 3);
    marker->m_pProblem = problem.get();
    problem->m_tempRegister->Insert(3, marker.get(), true);
    ASSERT_TRUE(Known());
  }
  bool Known() {
    TChessboardRegisterEntry entry{};
    return problem->m_tempRegister->FindEntryCopy(marker.get(), &entry) && entry.MovesMate == 3;
  }
  static uint8_t SearchSeesOwnRegister(TChessboard* position) {
    // The search works on an empty register of its own.
    TChessboardRegisterEntry entry{};
    s_seenDuringSearch = position->m_pProblem->m_tempRegister->GetItemCount();
    (void)entry;
    return 1;
  }
  static inline uint32_t s_seenDuringSearch = 99;
  ContextBoard marker;
};

TEST_F(DefenceRegisterTest, SearchRunsOnAnEmptyRegisterAndTheOldOneComesBack) {
  SetDefenceSearchHook(&SearchSeesOwnRegister);
  Run(true);
  EXPECT_EQ(s_seenDuringSearch, 0u);
  EXPECT_TRUE(Known());
  ExpectRunUndone();
}

TEST_F(DefenceRegisterTest, ErrorInTheSearchGivesTheRegisterBack) {
  SetDefenceSearchHook([](TChessboard*) -> uint8_t { throw SolverError("injected failure"); });
  Run(true);
  EXPECT_TRUE(Known());
  EXPECT_TRUE(host.animated.empty());
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().first, "An error occurred");
  EXPECT_EQ(prompt.boxes.back().second, "injected failure");
  // The busy indicator that was started was also ended.
  EXPECT_NE(std::find(host.busy.begin(), host.busy.end(), 1), host.busy.end());
  EXPECT_EQ(host.busy.back(), 0);
  ExpectRunUndone();
}

TEST_F(DefenceRegisterTest, StopBeforeAnyRefutationGivesTheRegisterBack) {
  static TProblem* s_problem = nullptr;
  s_problem = problem.get();
  SetDefenceSearchHook([](TChessboard*) -> uint8_t {
    RequestUserStop(s_problem);
    return 0;
  });
  Run(true);
  EXPECT_TRUE(Known());
  EXPECT_TRUE(host.animated.empty());
  EXPECT_EQ(LastStatus(), "Analysis stopped by user");
  ExpectRunUndone();
}

TEST_F(DefenceThreadTest, RunsOnASolvingThreadOfTheRegistry) {
  Load(kTwoEscapes, 2);
  ViewState().currentId = kId;
  TSolveRequest request;
  request.problem = problem;
  request.quickDefence = true;
  request.root = board.get();
  RegisterSolvingThread(true, kId);
  std::string error;
  ASSERT_TRUE(StartSolvingThread([request] { BlackDefenceThreadProc(request); }, SolvingThreadStackBytes(2),
                                 problem->m_nThreadPriority, &error))
      << error;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    QCoreApplication::processEvents();
    {
      std::lock_guard<std::mutex> guard(host.m_lock);
      if (!host.animated.empty()) break;
    }
    ASSERT_LT(timer.elapsed(), 20000) << "the defence thread did not present a move";
    QThread::msleep(5);
  }
  while (BlackDefenceThreadCount().load() != 0 && timer.elapsed() < 20000) QThread::msleep(5);
  EXPECT_EQ(LastStatus(), "Mate in the requested stipulation was refuted with: Ke8-d8");
  ExpectRunUndone();
}

// ---------------------------------------------------------------- from the window

using solve_test_support::WaitUntil;

// F5 on a position with Black to move: the window's solve command starts the
// defence thread, whose reply is played on the shown board.
class DefenceFromWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserPrompt(&prompt);
    solve_test_support::PostGuiWorkToThisThread();
    board = std::make_unique<BoardView>();
    presenter = std::make_unique<SolvePresenter>(board.get());
    presenter->SetAnimationPauseMs(20);
    solve_test_support::AnswerNavigationQuestionsNo();
  }
  void TearDown() override {
    StopAllSolving();
    WaitUntil([] { return BlackDefenceThreadCount().load() == 0 && MovePresentationCount().load() == 0; }, 60000);
    presenter.reset();  // joins the solving threads
    WholeVariantMode() = 0;
    board.reset();
    SetGuiThreadPoster(nullptr);
    SetUserPrompt(nullptr);
    SetNavigationHooks(TNavigationHooks());
    if (!tempFile.empty()) std::filesystem::remove(tempFile);
  }
  void OpenCollectionText(const std::string& problems) {
    tempFile = solve_test_support::OpenCollectionText("black_defence", problems);
  }

  RecordingPrompt prompt;
  std::unique_ptr<BoardView> board;
  std::unique_ptr<SolvePresenter> presenter;
  std::filesystem::path tempFile;
  LanguageGuard english{kLanguageEnglish};
};

TEST_F(DefenceFromWindowTest, RefutationOfAWrongFirstMoveIsPlayedOnTheBoard) {
  OpenCollectionText("1 #2\n{\n\tDescription: defence\n\tFEN: 4k3/7p/4K3/8/8/8/8/R7\n}\n");
  ASSERT_NE(ViewState().shownBoard, nullptr);
  ASSERT_TRUE(PlayMoveOnShownBoard(TChessMove{MakeSquare(0, 0), MakeSquare(0, 1), 0, 0}));  // Ra1-a2
  TChessboard* before = ViewState().shownBoard;
  ASSERT_EQ(before->m_shPliesLeft, 2);
  const oracle::Position pos = OracleOf(before);
  const std::vector<oracle::Move> refutations = OracleReplies(pos, 1, false);
  ASSERT_FALSE(refutations.empty());

  StartSolving(false, *presenter);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ViewState().shownBoard != before && BlackDefenceThreadCount().load() == 0 &&
               MovePresentationCount().load() == 0 && !IsAnySolveRunning();
      },
      60000));
  TChessboard* after = ViewState().shownBoard;
  ASSERT_EQ(after->m_pParent, before);
  EXPECT_NE(std::find(refutations.begin(), refutations.end(), ToOracle(after->m_LastMove)), refutations.end());
  EXPECT_EQ(ViewState().statusText.rfind("Mate in the requested stipulation was refuted with: ", 0), 0u)
      << ViewState().statusText;
  EXPECT_FALSE(prompt.boxes.size() > 0 && prompt.boxes.back().first == "An error occurred");
}

TEST_F(DefenceFromWindowTest, WholeMainVariantAlternatesWhiteAndBlack) {
  OpenCollectionText("1 #2\n{\n\tDescription: variant\n\tFEN: 4k3/8/3K4/8/8/8/8/R7\n}\n");
  ASSERT_NE(ViewState().shownBoard, nullptr);
  StartWholeVariant(false, *presenter);
  // Key, Black's reply and the mate: three plies on the board.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const TChessboard* shown = ViewState().shownBoard;
        return shown != nullptr && shown->m_shPliesLeft == 0 && MovePresentationCount().load() == 0 &&
               !IsAnySolveRunning() && BlackDefenceThreadCount().load() == 0;
      },
      60000))
      << ViewState().statusText;
  TChessboard* end = ViewState().shownBoard;
  ASSERT_NE(end->m_pParent, nullptr);
  ASSERT_NE(end->m_pParent->m_pParent, nullptr);
  // The solve may rebuild the start position: the line starts at the current one.
  EXPECT_EQ(end->m_pParent->m_pParent->m_pParent, CurrentProblem()->StartPosition());
  EXPECT_TRUE(oracle::IsCheckmate(OracleOf(end)));
  EXPECT_EQ(WholeVariantMode().load(), 0);
}

}  // namespace
