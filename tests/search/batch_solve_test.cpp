// The batch solve: real solves against the oracle, the watchdog's time
// limit, the stored-result shortcut, the engine's thread-count request (with
// a scripted driver), the solution slots, the online wait, and the
// start-position checks of the preparation.
#include "engine/search/batch_solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/search/solve_preparation.h"
#include "engine/search/solve_result.h"
#include "engine/search/solve_state.h"
#include "engine/search/thread_slots.h"
#include "engine/search/user_prompt.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "problems/fen.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"

namespace {

std::unique_ptr<TProblem> MakeProblem(const char* fen, uint16_t plies, int32_t id = 7) {
  auto problem = std::make_unique<TProblem>(1u);
  bool castling = false, enPassant = false;
  std::string failure;
  EXPECT_TRUE(SetPositionFromFEN(problem->StartPosition(), fen, &castling, &enPassant, &failure)) << failure;
  problem->m_nId = id;
  problem->m_shPlies = problem->m_shSearchPlies = plies;
  problem->m_nRequestedThreads = 1;
  return problem;
}

std::vector<std::string> Texts(const std::vector<TChessMove>& moves) {
  std::vector<oracle::Move> converted;
  for (const TChessMove& m : moves) converted.push_back(sample_collection::ToOracle(m));
  return sample_collection::SortedTexts(converted);
}

TChessMove Move(Square from, Square to) {
  TChessMove move{};
  move.From = from;
  move.To = to;
  return move;
}

// Runs a batch without a window and returns what it printed to standard output.
struct THeadlessRun {
  TMoveSequence result;
  std::string output;
  uint8_t timedOut = 0xEE;
  uint64_t elapsed = 0;
};
THeadlessRun RunHeadless(TProblem* problem, uint8_t useStored = 0, TStoredResultInfo* info = nullptr) {
  THeadlessRun run;
  testing::internal::CaptureStdout();
  run.result = SolveProblemBatch(problem, nullptr, &run.elapsed, useStored, info, nullptr, 0, 0, nullptr, &run.timedOut);
  run.output = testing::internal::GetCapturedStdout();
  return run;
}

// Keeps a process-wide setting for one test.
template <typename T, typename V>
struct TSettingScope {
  std::atomic<T>& setting;
  T old;
  TSettingScope(std::atomic<T>& s, V value) : setting(s), old(s.load()) { setting = static_cast<T>(value); }
  ~TSettingScope() { setting = old; }
};

// ---------------------------------------------------------------- real solves

TEST(BatchSolve, SolvesKnownMatesAsTheOracleDoesAndPrintsTheResultLine) {
  const struct {
    const char* fen;
    int moves;
  } cases[] = {{"k7/8/2K5/8/8/8/8/1R6 w", 2}, {"kbK5/pp6/1P6/8/8/8/8/R7 w", 2}, {"8/6R1/8/k1K5/8/8/8/8 w", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    auto problem = MakeProblem(c.fen, static_cast<uint16_t>(2 * c.moves - 1));
    problem->m_nOptionFlags |= OPT_ALLSOLUTIONS;
    const THeadlessRun run = RunHeadless(problem.get());
    const std::vector<oracle::Move> keys = oracle::MatingKeys(oracle::FromFen(c.fen), c.moves);
    EXPECT_EQ(Texts(run.result.m_vMoves), sample_collection::SortedTexts(keys));
    EXPECT_NE(run.output.find("[AllSolutions, 1thrd(s)] Prob.#7 M0 "), std::string::npos) << run.output;
    EXPECT_EQ(run.timedOut, 0);
    EXPECT_EQ(problem->m_bSolveIdle.load(), 1);
    EXPECT_EQ(Texts(problem->m_vSolutions.m_vMoves), Texts(run.result.m_vMoves));
  }
}

TEST(BatchSolve, WatchdogEndsALongSolveAsTimedOut) {
  TSettingScope<uint32_t, int> limit(SolvingThreadSettings().SolveTimeLimit, 1);
  auto problem = MakeProblem("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w", 11);
  const THeadlessRun run = RunHeadless(problem.get());
  EXPECT_EQ(run.timedOut, 1);
  EXPECT_LT(run.elapsed, 20000u);
  EXPECT_NE(run.output.find("Prob.#7 M0 Timed out ("), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("No solution"), std::string::npos);
  EXPECT_EQ(problem->m_nSolveState.load(), SOLVE_STOP);
  EXPECT_EQ(problem->m_nSolveStateThreadId.load(), kAllThreads);
}

TEST(BatchSolve, StoredResultIsTakenWithoutSolving) {
  // The stored moves are deliberately not the key: only the record can give them.
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
  const TChessMove stored = Move(1, 2);  // b1-c1
  StoreSingleSolutionResult(&problem->m_mapRegister, &stored, 3, 40);
  TStoredResultInfo info;
  THeadlessRun run = RunHeadless(problem.get(), 1, &info);
  EXPECT_EQ(Texts(run.result.m_vMoves), (std::vector<std::string>{"b1c1"}));
  EXPECT_EQ(info.m_nFormat, kResultRecordFormat);
  EXPECT_EQ(info.m_nElapsedMs, 40);
  EXPECT_EQ(problem->m_nSearchNodes.load(), 0u);

  // An all-solutions record of the same depth is preferred.
  StoreAllSolutionsResult(&problem->m_mapRegister, {Move(1, 9), Move(1, 17)}, 3, 70);
  run = RunHeadless(problem.get(), 1, &info);
  EXPECT_EQ(Texts(run.result.m_vMoves), (std::vector<std::string>{"b1b2", "b1b3"}));
  EXPECT_EQ(info.m_nElapsedMs, 70);

  // Without the flag the problem is solved.
  run = RunHeadless(problem.get(), 0, nullptr);
  const std::vector<oracle::Move> keys = oracle::MatingKeys(oracle::FromFen("k7/8/2K5/8/8/8/8/1R6 w"), 2);
  ASSERT_EQ(run.result.Size(), 1u);
  const std::vector<std::string> keyTexts = sample_collection::SortedTexts(keys);
  EXPECT_NE(std::find(keyTexts.begin(), keyTexts.end(), Texts(run.result.m_vMoves)[0]), keyTexts.end());
}

// ---------------------------------------------------------------- scripted drivers

struct TDriverCall {
  bool interactive;
  bool allowThreadsChange;
  uint8_t rootThreads;
  uint8_t threadCount;
  uint16_t previous;
};
std::vector<TDriverCall> g_calls;
std::vector<int8_t> g_answers;  // driver results, in call order

int8_t ScriptedDriver(TProblem* problem, bool interactive, bool allow, std::vector<TChessMove>* solutions) {
  g_calls.push_back({interactive, allow, problem->m_nRootThreads, problem->m_nThreadsPerLevel,
                     GetPreviousThreadCount(problem)});
  const int8_t result = g_calls.size() <= g_answers.size() ? g_answers[g_calls.size() - 1] : 1;
  if (result == 1) solutions->push_back(Move(1, 57));
  return result;
}

struct TScriptedDriverScope {
  TSolveDriver old;
  explicit TScriptedDriverScope(std::vector<int8_t> answers) : old(SetSolveDriverOverride(ScriptedDriver)) {
    g_calls.clear();
    g_answers = std::move(answers);
  }
  ~TScriptedDriverScope() { SetSolveDriverOverride(old); }
};

// Answers every question with `answer` and counts what it was shown.
class TCountingPrompt : public IUserPrompt {
 public:
  explicit TCountingPrompt(TPromptAnswer answer) : m_answer(answer) { SetUserPrompt(this); }
  ~TCountingPrompt() override { SetUserPrompt(nullptr); }
  TPromptAnswer Ask(TPromptKind kind, const std::string&, const std::string& text, TPromptAnswer) override {
    texts.push_back(text);
    return kind == TPromptKind::Question ? m_answer : TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  std::vector<std::string> texts;

 private:
  TPromptAnswer m_answer;
};

TEST(BatchSolveRerun, SingleThreadSolveIsPreparedAgainForTheRequestedThreads) {
  TScriptedDriverScope driver({-3, 1});
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
  const THeadlessRun run = RunHeadless(problem.get());
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_TRUE(g_calls[0].allowThreadsChange);
  EXPECT_EQ(g_calls[0].rootThreads, 1);
  EXPECT_FALSE(g_calls[1].allowThreadsChange);  // the engine asks once
  EXPECT_EQ(g_calls[1].rootThreads, 3);
  EXPECT_EQ(g_calls[1].threadCount, 3);
  EXPECT_EQ(run.result.Size(), 1u);
  EXPECT_NE(run.output.find(" 3thrd(s)] Prob.#7"), std::string::npos) << run.output;
}

TEST(BatchSolveRerun, MultithreadedSolveKeepsThePreviousWorkerCount) {
  TScriptedDriverScope driver({-5, 1});
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
  problem->m_nRequestedThreads = 2;
  RunHeadless(problem.get());
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].rootThreads, 2);
  EXPECT_EQ(g_calls[1].rootThreads, 2);  // the same start position, now with 5 workers
  EXPECT_EQ(g_calls[1].threadCount, 5);
  EXPECT_EQ(g_calls[1].previous, 2);
  EXPECT_FALSE(g_calls[1].allowThreadsChange);
}

TEST(BatchSolveRerun, InteractiveNoRunsTheSameDriverOnceMore) {
  TScriptedDriverScope driver({-4, 1});
  TCountingPrompt prompt(TPromptAnswer::No);
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
  int window = 0;
  const TMoveSequence result =
      SolveProblemBatch(problem.get(), &window, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].rootThreads, g_calls[0].rootThreads);
  EXPECT_FALSE(g_calls[1].allowThreadsChange);
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "Engine wants to force a different number of threads (4). Do you accept it?");
  EXPECT_EQ(result.Size(), 1u);
}

TEST(BatchSolveRerun, ThreadsOptionForbidsTheRequestAndAStopEndsTheRun) {
  {
    TScriptedDriverScope driver({1});
    auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
    problem->m_nThreadsOverride = 1;
    RunHeadless(problem.get());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_FALSE(g_calls[0].allowThreadsChange);
  }
  {
    // A driver that asks for threads after the user stopped everything: no re-run.
    TScriptedDriverScope driver({-3});
    auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
    SetSolveDriverOverride([](TProblem* p, bool, bool, std::vector<TChessMove>*) -> int8_t {
      g_calls.push_back({});
      SetStopStateForAll(p);
      return -3;
    });
    const THeadlessRun run = RunHeadless(problem.get());
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_NE(run.output.find("Prob.#7 M0 Stopped ("), std::string::npos) << run.output;
    EXPECT_EQ(problem->m_nSolveState.load(), SOLVE_STOP);
  }
}

TEST(BatchSolveRerun, WorkerErrorsAreReportedAtTheEnd) {
  TScriptedDriverScope driver({0});
  TCountingPrompt prompt(TPromptAnswer::Yes);
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 13);
  problem->m_nOptionFlags |= OPT_ALLSOLUTIONS;
  SetSolveDriverOverride([](TProblem* p, bool, bool, std::vector<TChessMove>*) -> int8_t {
    RecordThreadError(p);
    return 0;
  });
  const THeadlessRun run = RunHeadless(problem.get());
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_EQ(prompt.texts[0], "A thread has completed with error.");
  // The failure is the result: no "No solution", no record to answer from later.
  EXPECT_NE(run.output.find("Prob.#7 M0 Failed: a thread has completed with error ("), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("No solution"), std::string::npos);
  EXPECT_EQ(IsRootLineKnownForMoves(&problem->m_mapRegister, -1), 0);
}

// ---------------------------------------------------------------- slots and online wait

TEST(BatchSolveSlots, FourSlotsThenNoneAndAnInteractiveWarningOnce) {
  std::vector<std::unique_ptr<TProblem>> holders;
  const uint64_t before = SolutionSlotsInUse();
  ASSERT_EQ(before, 0u);
  for (int i = 0; i < kSolutionSlotCount; ++i) {
    holders.push_back(MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3));
    AcquireSolutionSlot(holders.back().get());
    EXPECT_NE(holders.back()->m_pSolutionSlot, nullptr);
  }
  EXPECT_EQ(SolutionSlotsInUse(), 4u);
  {
    TScriptedDriverScope driver({1});
    TCountingPrompt prompt(TPromptAnswer::Yes);
    auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
    problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    int window = 0;
    SolveProblemBatch(problem.get(), &window, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], "Too many problems being solved at the same time.");
    EXPECT_EQ(g_calls.size(), 1u);  // solved without a slot
  }
  for (auto& holder : holders) ReleaseSolutionSlot(holder.get());
  EXPECT_EQ(SolutionSlotsInUse(), 0u);
}

TEST(BatchSolveOnline, NoProblemIsLeftWaitingWhetherOrNotTheQueryStarted) {
  TScriptedDriverScope driver({0, 0, 0});
  for (int16_t levels : {int16_t{-1}, int16_t{1}}) {
    SCOPED_TRACE(levels);
    auto problem = MakeProblem("8/8/8/8/8/2k5/8/K6Q w", 15);  // 3 men, 15 plies: asks online when allowed
    problem->m_shLichessLevels = levels;
    RunHeadless(problem.get());
    EXPECT_FALSE(IsProblemWaitingOnline(problem.get()));
    EXPECT_EQ(problem->m_shOnlinePending.load(), 0);
    EXPECT_EQ(OnlineQueriesRunning.load(), 0u);  // the batch's query thread is joined
  }
}

// Queries that answer at once and then take their time, or fail.
std::atomic<int> g_nQueriesEnded{0};
void AnswerThenLinger(const std::string& key) {
  OnOnlineAnswerArrived(key);  // the batch stops waiting at once
  platform::SleepMs(300);
  g_nQueriesEnded.fetch_add(1);
}
void AnswerThenFail(const std::string& key) {
  OnOnlineAnswerArrived(key);
  throw SolverError("connection refused");
}
void FailWithoutText(const std::string& key) {
  OnOnlineAnswerArrived(key);
  throw 7;
}

struct TOnlineQueryScope {
  TOnlineQuery old;
  explicit TOnlineQueryScope(TOnlineQuery query) : old(SetOnlineQueryOverride(query)) {}
  ~TOnlineQueryScope() { SetOnlineQueryOverride(old); }
};

TEST(BatchSolveOnline, TheBatchEndsOnlyAfterItsQueryThread) {
  TScriptedDriverScope driver({0});
  TOnlineQueryScope query(AnswerThenLinger);
  g_nQueriesEnded = 0;
  auto problem = MakeProblem("8/8/8/8/8/2k5/8/K6Q w", 15);
  problem->m_shLichessLevels = 1;
  RunHeadless(problem.get());
  EXPECT_EQ(g_nQueriesEnded.load(), 1);
  EXPECT_EQ(OnlineQueriesRunning.load(), 0u);
  EXPECT_EQ(g_calls.size(), 1u);
}

// An error of the query ends its thread, not the process: it is logged, the
// slot is given back and the batch solves as usual.
TEST(BatchSolveOnline, AFailingQueryIsLoggedAndTheSolveGoesOn) {
  const struct {
    TOnlineQuery query;
    const char* logged;
  } cases[] = {
      {AnswerThenFail, "Online tablebase query failed: connection refused\n"},
      {FailWithoutText, "Online tablebase query failed: unknown error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    TScriptedDriverScope driver({1});
    TOnlineQueryScope query(c.query);
    auto problem = MakeProblem("8/8/8/8/8/2k5/8/K6Q w", 15);
    problem->m_shLichessLevels = 1;
    testing::internal::CaptureStderr();
    const THeadlessRun run = RunHeadless(problem.get());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(OnlineQueriesRunning.load(), 0u);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(run.result.Size(), 1u);
  }
}

// A query thread of an owner is joined before the owner takes the next one;
// a busy slot that stays busy skips the query.
TEST(BatchSolveOnline, OneQueryAtATimeAndAnOwnerJoinsItsEarlierQuery) {
  TOnlineQueryScope query(AnswerThenLinger);
  g_nQueriesEnded = 0;
  auto problem = MakeProblem("8/8/8/8/8/2k5/8/K6Q w", 15);
  problem->m_shLichessLevels = 1;
  std::jthread owner;
  ASSERT_EQ(StartOnlineTablebaseQueryThread(problem.get(), problem->StartPosition(), nullptr, owner), 1);
  EXPECT_EQ(OnlineQueriesRunning.load(), 1u);
  // The slot frees itself within the wait: the second query starts after the first.
  ASSERT_EQ(StartOnlineTablebaseQueryThread(problem.get(), problem->StartPosition(), nullptr, owner), 1);
  EXPECT_EQ(g_nQueriesEnded.load(), 1);
  owner.join();
  EXPECT_EQ(g_nQueriesEnded.load(), 2);
  EXPECT_EQ(OnlineQueriesRunning.load(), 0u);

  // A query that ends at once frees the slot while the next call still
  // yields: that call takes it and starts, and the slot is free afterwards.
  SetOnlineQueryOverride([](const std::string&) {});
  ASSERT_EQ(StartOnlineTablebaseQueryThread(problem.get(), problem->StartPosition(), nullptr, owner), 1);
  EXPECT_EQ(StartOnlineTablebaseQueryThread(problem.get(), problem->StartPosition(), nullptr, owner), 1);
  owner.join();
  EXPECT_EQ(OnlineQueriesRunning.load(), 0u);

  // Taken by someone else for longer than the wait: skipped and counted.
  const uint64_t skipped = OnlineQueriesSkipped.load();
  OnlineQueriesRunning = 1;
  EXPECT_EQ(StartOnlineTablebaseQueryThread(problem.get(), problem->StartPosition(), nullptr, owner), 255);
  OnlineQueriesRunning = 0;
  EXPECT_EQ(OnlineQueriesSkipped.load(), skipped + 1);
  EXPECT_FALSE(owner.joinable());

  // Off, or more than seven men: no query.
  problem->m_shLichessLevels = -1;
  EXPECT_EQ(StartOnlineTablebaseQueryThread(problem.get(), problem->StartPosition(), nullptr, owner), 0);
  auto crowded = MakeProblem("k7/pppp4/8/8/8/8/PPPP4/K7 w", 15);
  crowded->m_shLichessLevels = 1;
  EXPECT_EQ(StartOnlineTablebaseQueryThread(crowded.get(), crowded->StartPosition(), nullptr, owner), 0);
}

TEST(BatchSolveOnline, AnswerTakesTheFirstMatchingProblemOutOfTheWait) {
  auto problem = MakeProblem("8/8/8/8/8/2k5/8/K6Q w", 15);
  problem->m_shOnlinePending = 1;
  OnOnlineAnswerArrived("8/8/8/8/8/2k5/8/K6Q_w_-_-_0_64");  // not waiting: nothing changes
  EXPECT_EQ(problem->m_shOnlinePending.load(), 1);
  EXPECT_FALSE(WaitForOnlineAnswer(problem.get(), 200, 0));
}

// ---------------------------------------------------------------- preparation

TEST(SolvePreparation, StartPositionErrorsGiveTheirTexts) {
  const struct {
    const char* fen;
    uint16_t plies;
    const char* text;  // null: the validation's own text
  } cases[] = {
      {"kK6/8/8/8/8/8/8/1R6 w", 3, nullptr},                        // kings side by side
      {"k7/8/2K5/8/8/8/8/R7 w", 3, kBlackKingInCheckAtStart},       // White to move, Black in check
      {"k7/8/8/8/8/8/8/r3K3 b", 4, kWhiteKingInCheckAtStart},       // Black to move, White in check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    auto problem = std::make_unique<TProblem>(1u);
    TChessboard* start = problem->StartPosition();
    bool castling = false, enPassant = false;
    SetPositionFromFEN(start, c.fen, &castling, &enPassant);
    try {
      PrepareStartPosition(start, c.plies);
      ADD_FAILURE() << "no exception";
    } catch (const SolverError& e) {
      if (c.text != nullptr) EXPECT_EQ(e.Message(), c.text);
      else EXPECT_FALSE(e.Message().empty());
    }
  }
}

TEST(SolvePreparation, BatchPassesTheErrorOnAndRestoresTheProblem) {
  auto problem = MakeProblem("k7/8/8/8/8/8/8/R3K3 w", 3);  // Black in check with White to move
  problem->m_nSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
  problem->m_uRequiredHeuristics = 0x55;
  EXPECT_THROW(SolveProblemBatch(problem.get(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr),
               SolverError);
  EXPECT_EQ(problem->m_bSolveIdle.load(), 1);
  EXPECT_EQ(problem->m_uRequiredHeuristics, 0x55u);
  EXPECT_EQ(problem->m_pSolutionSlot, nullptr);
  EXPECT_EQ(SolutionSlotsInUse(), 0u);
}

TEST(SolvePreparation, MaterialStatisticsAndCounters) {
  auto problem = MakeProblem("k7/pp6/8/8/8/8/1P5q/1Q2K3 w", 3);
  problem->m_nSearchNodes = 99;
  PrepareStartPosition(problem->StartPosition(), 3);
  EXPECT_EQ(problem->m_nSearchNodes.load(), 0u);
  const std::array<uint8_t, 9> expected = {4, 3, 2, 1, 2, 2, 7, 3, 4};
  EXPECT_EQ(problem->m_aStartMaterial, expected);
  EXPECT_EQ(problem->m_nStartBlackQueens, 1);
}

TEST(SolvePreparation, ThreadCountRebuildsTheStartPositionAndKeepsTheBoard) {
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
  uint8_t board[64];
  std::memcpy(board, problem->StartPosition()->m_aBoard, 64);
  SetProblemThreadCount(problem.get(), 3);
  EXPECT_TRUE(problem->m_pStartPosition.get_deleter().m_bMultithreadedRoot);
  EXPECT_EQ(static_cast<TMultithreadedRootChessboard*>(problem->StartPosition())->m_nThreads, 3);
  EXPECT_EQ(std::memcmp(problem->StartPosition()->m_aBoard, board, 64), 0);
  EXPECT_EQ(problem->m_pCurrentPosition, problem->StartPosition());
  SetRootThreadCount(problem.get(), 6);
  EXPECT_EQ(GetPreviousThreadCount(problem.get()), 3);
  SetProblemThreadCount(problem.get(), 1);
  EXPECT_FALSE(problem->m_pStartPosition.get_deleter().m_bMultithreadedRoot);
  EXPECT_EQ(GetPreviousThreadCount(problem.get()), 0);
  EXPECT_EQ(std::memcmp(problem->StartPosition()->m_aBoard, board, 64), 0);
  problem->m_nThreadsOverride = 0;  // THREADS 0: the machine's physical cores
  SetProblemThreadCount(problem.get(), 5);
  EXPECT_EQ(problem->m_nRootThreads, std::min<uint32_t>(platform::PhysicalCoreCount(), 255));
}

TEST(SolvePreparation, DepthChangeIsClamped) {
  auto problem = MakeProblem("k7/8/2K5/8/8/8/8/1R6 w", 3);
  const struct {
    int32_t moves;
    uint16_t plies;
  } cases[] = {{2, 7}, {-5, 1}, {400, 599}};
  for (const auto& c : cases) {
    problem->m_shPlies = 3;
    ChangeDepthByMoves(problem.get(), c.moves);
    EXPECT_EQ(problem->m_shPlies, c.plies);
    EXPECT_EQ(problem->StartPosition()->m_shLinePlies, c.plies);
  }
}

TEST(SolvePreparation, QueenAndPawnNoteAsksAndNoDeclinesTheSolve) {
  TScriptedDriverScope driver({1});
  TCountingPrompt prompt(TPromptAnswer::No);
  auto problem = MakeProblem("k7/8/PPPPPPPP/8/8/8/8/QQK5 w", 3);  // 8 pawns + 2 queens
  int window = 0;
  const TMoveSequence result =
      SolveProblemBatch(problem.get(), &window, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
  EXPECT_TRUE(result.Empty());
  EXPECT_TRUE(g_calls.empty());
  ASSERT_EQ(prompt.texts.size(), 1u);
  EXPECT_NE(prompt.texts[0].find("Do you want to continue anyway?"), std::string::npos);
}

}  // namespace
