#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/search/batch_solve.h"
#include "engine/search/solve_state.h"
#include "problems/collection.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "tests/problems/record_test_support.h"
#include "tests/problems/sample_collection_support.h"
#include "tests/support/oracle.h"

using record_test::SetStart;

TEST(ProblemRecord, SingleCoreDefaults) {
  TProblem problem(1);
  EXPECT_EQ(problem.m_nKind, PROBLEM_DIRECT_MATE);
  EXPECT_EQ(problem.m_shPlies, 3);
  EXPECT_EQ(problem.m_shSearchPlies, 3);
  EXPECT_EQ(problem.m_nSolveMode, SOLVE_MODE_FIRST_SOLUTION);
  EXPECT_FALSE(problem.IsMultithreadedRoot());
  EXPECT_EQ(problem.m_nThreadsPerLevel, 1);
  EXPECT_EQ(problem.m_nRootThreads, 1);
  EXPECT_EQ(problem.m_nOptionFlags, 0u);
  EXPECT_EQ(problem.m_nThreadsOverride, -1);
  EXPECT_EQ(problem.m_nLevelsOverride, -1);
  EXPECT_EQ(problem.m_shSchedulerLevels, -1);
  EXPECT_EQ(problem.m_shLichessLevels, -1);
  EXPECT_EQ(problem.m_nGlobRegMB, -1);
  EXPECT_EQ(problem.m_shLFQMDepth, -1);
  EXPECT_EQ(problem.m_nKeyLine, -1);
  EXPECT_EQ(problem.m_shKeyDiagonal, -1);
  EXPECT_EQ(problem.m_nThreadPriority, -1);
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_RUN);
  EXPECT_EQ(problem.m_bSolveStateSpin.load(), 0);
  EXPECT_EQ(problem.m_pRegister, problem.m_tempRegister.get());
  EXPECT_TRUE(problem.RecordedRootPositionMap != nullptr);
  EXPECT_FALSE(problem.m_bStopRelaxHeuristicsOnFirstSolution);
  EXPECT_TRUE(problem.m_sDescription.empty());

  const TChessboard* start = problem.StartPosition();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(problem.m_pCurrentPosition, start);
  EXPECT_EQ(start->m_pProblem, &problem);
  EXPECT_EQ(start->m_pParent, nullptr);
  EXPECT_EQ(start->m_shPliesLeft, 5);
  EXPECT_EQ(start->m_shLinePlies, 5);
  ASSERT_NE(start->m_pSearchContext, nullptr);
  EXPECT_EQ(start->m_pSearchContext->m_State.p.m_pOwnerPosition, start);
  for (FigureCode code : start->m_aBoard) EXPECT_EQ(code, 0);
}

TEST(ProblemRecord, MultithreadedRootFollowsTheCoreCount) {
  struct Case {
    uint32_t cores;
    uint8_t threads;
  };
  for (const Case& c : {Case{8, 8}, Case{2, 2}, Case{300, 255}}) {
    SCOPED_TRACE(c.cores);
    TProblem problem(c.cores);
    EXPECT_EQ(problem.m_nSolveMode, SOLVE_MODE_FIRST_SOLUTION | SOLVE_MODE_MULTITHREADED_ROOT);
    EXPECT_EQ(problem.m_nThreadsPerLevel, c.threads);
    EXPECT_EQ(problem.m_nRootThreads, c.threads);
    const auto* root = static_cast<const TMultithreadedRootChessboard*>(problem.StartPosition());
    EXPECT_EQ(root->m_nThreads, c.threads);
    EXPECT_EQ(root->m_nProcessors, c.cores);
    EXPECT_EQ(root->m_pProblem, &problem);
    EXPECT_EQ(root->m_shPliesLeft, 5);
    EXPECT_NE(root->m_pSearchContext, nullptr);
  }
}

TEST(ProblemRecord, SettingsAndSchedulerOverride) {
  TProblemSettings& settings = ProblemSettings();
  settings.QuickMode = 0;
  settings.SchedulerLevels = 7;
  settings.UseMainVariantAsSortIndications = 1;
  TProblem problem(1);
  settings.QuickMode = 1;
  settings.SchedulerLevels = 6;
  settings.UseMainVariantAsSortIndications = 0;
  EXPECT_TRUE(problem.m_bSafeMode);
  EXPECT_EQ(problem.m_nSchedulerLevels, 7);
  EXPECT_TRUE(problem.m_bUseMainVariantAsSortIndications);
  EXPECT_FALSE(TProblem(1).m_bSafeMode);
}

TEST(ProblemRecord, OptionFlagsAreDistinct) {
  TProblem problem(1);
  problem.SetOption(OPT_STOPON4SOL, true);
  problem.SetOption(OPT_USEPREDEFINEDSETTINGS, true);
  EXPECT_NE(OPT_STOPON4SOL, OPT_USEPREDEFINEDSETTINGS);
  problem.SetOption(OPT_STOPON4SOL, false);
  EXPECT_TRUE(problem.HasOption(OPT_USEPREDEFINEDSETTINGS));
  EXPECT_FALSE(problem.HasOption(OPT_STOPON4SOL));
  EXPECT_EQ(problem.OptionFlags(), OPT_USEPREDEFINEDSETTINGS);
  const uint32_t all[] = {OPT_NOMIRROR, OPT_ALLSOLUTIONS, OPT_ANSWER_GIVEN, OPT_STOPONDUAL, OPT_STOPON3SOL,
                          OPT_USEMAINVARIANTASSORTINDICATIONS, OPT_NOGLOBREG, OPT_SAFEMODE, OPT_MIRRORONLY,
                          OPT_EXPECTEDSORTWHITEMOVES, OPT_EXPECTEDSORTWHITEMOVESONLY, OPT_GUICHECKBESTDEFENCE,
                          OPT_GUICHECK, OPT_REQUIRESSYZYGY, OPT_ALLSOLUTIONSREQUIRESSYZYGY, OPT_STOPON4SOL,
                          OPT_USEPREDEFINEDSETTINGS};
  uint32_t seen = 0;
  for (uint32_t bit : all) {
    EXPECT_EQ(seen & bit, 0u) << bit;
    seen |= bit;
  }
}

TEST(ProblemRecord, MoveSequenceAppendIsChecked) {
  TMoveSequence moves;
  for (int i = 0; i < kMaxMoves; ++i) moves.Append(TChessMove{1, 2, 0, 0});
  EXPECT_EQ(moves.Size(), static_cast<size_t>(kMaxMoves));  // duplicates kept
  EXPECT_THROW(moves.Append(TChessMove{1, 3, 0, 0}), MoveListFull);
  TMoveSequence unique;
  unique.m_bUnique = true;
  EXPECT_TRUE(unique.Append(TChessMove{1, 2, 0, 0}));
  EXPECT_FALSE(unique.Append(TChessMove{1, 2, 0, 0}));
}

TEST(ProblemRecord, CopyHasAPlainStartPositionWithItsOwnContext) {
  TProblem original(8);
  SetStart(&original, "6k1/5ppp/8/8/8/8/8/R5K1 w", 3);
  original.m_nId = 42;
  original.m_sDescription = "source";
  original.m_setTags.insert("Zugzwang");
  original.m_nSchedulerLevels = 4;
  original.m_nSearchNodes = 99;
  original.m_vAnswer.Append(record_test::Move("a1-a8"));
  original.m_mapVariants["Main variant"] = TVariant{"Main variant", {}};
  TVariant line;
  ParseVariant(&line, "{Try} Ra1-a7 h7-h6 Ra7-a8", false);
  original.m_sortIndications.AddVariant(line);

  TProblem copy(original);
  const TChessboard* start = copy.StartPosition();
  EXPECT_FALSE(copy.IsMultithreadedRoot());
  EXPECT_NE(start, original.StartPosition());
  EXPECT_EQ(start->m_pProblem, &copy);
  EXPECT_EQ(start->m_pParent, nullptr);
  EXPECT_EQ(copy.m_pCurrentPosition, start);
  ASSERT_NE(start->m_pSearchContext, nullptr);
  EXPECT_NE(start->m_pSearchContext, original.StartPosition()->m_pSearchContext);
  EXPECT_EQ(start->m_pSearchContext->m_State.p.m_pOwnerPosition, start);
  EXPECT_EQ(record_test::BoardBytes(start), record_test::BoardBytes(original.StartPosition()));
  EXPECT_EQ(copy.m_nId, 42);
  EXPECT_TRUE(copy.m_sDescription.empty());
  EXPECT_TRUE(copy.m_mapVariants.empty());
  EXPECT_EQ(copy.m_setTags, original.m_setTags);
  EXPECT_EQ(copy.m_shSchedulerLevels, 4);
  EXPECT_EQ(copy.m_nSearchNodes.load(), 0u);
  EXPECT_EQ(copy.m_vAnswer.Size(), 1u);
  EXPECT_EQ(copy.m_pRegister, copy.m_tempRegister.get());
  EXPECT_EQ(copy.m_tempRegister->m_pProblem.load(), &copy);
  EXPECT_EQ(copy.m_tempRegister->m_Store.BucketCount(), 16384u);
  // Patterns made from a variant point into the copy's own lines.
  ASSERT_EQ(copy.m_sortIndications.patterns.size(), 2u);
  const SortIndication& first = copy.m_sortIndications.patterns.at(1).front();
  EXPECT_EQ(first.variant, &copy.m_sortIndications.variants.at("Try"));
}

// The moves log belongs to one problem: a copy starts without it, so the
// copy's end cannot close the original's file (the write after it would use
// a closed stream).
TEST(ProblemRecord, CopyDoesNotShareTheMovesLog) {
  TProblem original(1);
  SetStart(&original, "6k1/5ppp/8/8/8/8/8/R5K1 w", 3);
  original.m_pLogFile.reset(std::tmpfile());
  ASSERT_NE(original.m_pLogFile, nullptr);
  ASSERT_GE(std::fputs("before the copy\n", original.m_pLogFile.get()), 0);
  {
    TProblem copy(original);
    EXPECT_EQ(copy.m_pLogFile, nullptr);
    TProblem copyOfCopy(copy);
    EXPECT_EQ(copyOfCopy.m_pLogFile, nullptr);
  }
  EXPECT_GE(std::fputs("after the copy\n", original.m_pLogFile.get()), 0);
  EXPECT_EQ(std::fflush(original.m_pLogFile.get()), 0);
  EXPECT_EQ(std::ftell(original.m_pLogFile.get()), 31L);
}

TEST(ProblemRecord, CopyOfALongProblemGetsTheLargeRegister) {
  TProblem original(1);
  SetStart(&original, "6k1/5ppp/8/8/8/8/8/R5K1 w", 15);
  EXPECT_EQ(TProblem(original).m_tempRegister->m_Store.BucketCount(), 524288u);
}

TEST(ProblemRecord, SolveStateWritesTakeTheSpinFlag) {
  TProblem problem(1);
  EXPECT_TRUE(problem.TrySetSolveState(SOLVE_PAUSE, 3));
  EXPECT_EQ(problem.m_nSolveStateThreadId.load(), 3);
  EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_PAUSE, 4));  // same state, another thread
  EXPECT_TRUE(problem.TryRaiseSolveState(SOLVE_PAUSE, -1));
  EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_RUN, -1));   // never lowered
  EXPECT_TRUE(problem.TrySetSolveState(SOLVE_STOP, -1));
  EXPECT_FALSE(problem.TrySetSolveState(SOLVE_RUN, -1));     // a stop stays
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_STOP);
  problem.m_nSearchNodes = 10;
  problem.ResetSolveState();
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_RUN);
  EXPECT_EQ(problem.m_nSolveStateThreadId.load(), -1);
  EXPECT_EQ(problem.m_nSearchNodes.load(), 0u);
  EXPECT_EQ(problem.m_bSolveStateSpin.load(), 0);

  // A held flag keeps writers out until released.
  problem.m_bSolveStateSpin = 1;
  std::thread writer([&] { problem.SetSolveState(SOLVE_STOP, -1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_RUN);
  problem.m_bSolveStateSpin = 0;
  writer.join();
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_STOP);
}

TEST(ProblemRecord, ConcurrentRaisesEndInTheHighestState) {
  TProblem problem(1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) problem.TryRaiseSolveState(static_cast<uint8_t>((t + i) % 4), t);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(problem.m_nSolveState.load(), SOLVE_STOP);
  EXPECT_EQ(problem.m_bSolveStateSpin.load(), 0);
}

TEST(ProblemRecord, MirroredStartPositionMirrorsSortIndicationsAndRebindsTheRegister) {
  TProblem problem(1);
  SetStart(&problem, "4k3/8/8/8/8/8/8/R3K2R w", 3);
  ParseSortIndications(&problem.m_sortIndications, "Ra1-a8, ~2.:e5, b2-c3");
  const std::string before(reinterpret_cast<const char*>(problem.m_mapRegister.m_RootBoard), 64);
  problem.StartPosition()->MirrorBoardFiles();
  EXPECT_EQ(SortIndicationsToText(problem.m_sortIndications), "Rh1-h8; g2-f3; ~2.:d5");
  const std::string after(reinterpret_cast<const char*>(problem.m_mapRegister.m_RootBoard), 64);
  EXPECT_NE(after, before);
  EXPECT_EQ(record_test::BoardBytes(problem.StartPosition()), after);
}

TEST(ProblemRecord, SolvingHeuristicsOfACopy) {
  TProblem problem(1);
  SetStart(&problem, "6k1/5ppp/8/8/8/8/8/R5K1 w", 3);
  TChessboard* start = problem.StartPosition();
  start->Heur = SH_KEYWHITEFIGURE | SH_KEEPKINGONTHEEDGE;
  start->m_pSearchContext->m_State.p.m_HeurParams.m_sqKeyWhiteFigure = 0;  // a1
  start->m_pSearchContext->m_State.p.m_HeurParams.m_sqKeySquare = 56;
  TKeyFigureRecord record;
  EXPECT_EQ(GetSolvingHeuristicsOfCopy(&problem, &record), static_cast<int32_t>(start->Heur));
  // The solve resets the copy's heuristic parameters at its root; with no
  // heuristics model to choose a key figure the record stays unset.
  EXPECT_EQ(record.m_sqFigure, NO_SQUARE);
  EXPECT_EQ(record.m_sqKeySquare, NO_SQUARE);
  EXPECT_EQ(start->m_pProblem, &problem);  // the original is untouched

  TProblem empty(1);  // no kings: the copy's solve fails, the answer is 0
  EXPECT_EQ(GetSolvingHeuristicsOfCopy(&empty, nullptr), 0);
}

TEST(ProblemCollection, AddRemoveAndLookUpById) {
  TProblemCollection collection;
  EXPECT_EQ(collection.NextFreeId(), 1);
  auto make = [](int32_t id, const char* description) {
    auto problem = std::make_unique<TProblem>(1);
    problem->m_nId = id;
    problem->m_sDescription = description;
    return problem;
  };
  collection.Insert(make(7, "seven"));
  collection.Insert(make(3, "three"));
  const std::shared_ptr<TProblem> second = collection.Insert(make(7, "seven again"));  // replaces the first
  EXPECT_EQ(collection.Insert(nullptr), nullptr);
  EXPECT_EQ(collection.Size(), 2u);
  EXPECT_EQ(collection.Find(7), second);
  EXPECT_EQ(collection.Find(7)->m_sDescription, "seven again");
  EXPECT_EQ(collection.Find(5), nullptr);
  EXPECT_EQ(collection.NextFreeId(), 8);
  std::vector<int32_t> order;
  for (const auto& [id, problem] : collection.Problems()) order.push_back(id);
  EXPECT_EQ(order, (std::vector<int32_t>{3, 7}));

  const std::shared_ptr<TProblem> released = collection.Release(3);
  ASSERT_NE(released, nullptr);
  EXPECT_EQ(released->m_sDescription, "three");
  EXPECT_FALSE(collection.Contains(3));
  EXPECT_FALSE(collection.Remove(3));
  EXPECT_TRUE(collection.Remove(7));
  EXPECT_TRUE(collection.Empty());

  collection.Insert(make(INT32_MAX, "last"));
  collection.Insert(make(1, "first"));
  EXPECT_EQ(collection.NextFreeId(), 2);  // no id above the highest: the first gap
  collection.m_sFilePath = "x.cp";
  collection.Clear();
  EXPECT_TRUE(collection.Empty());
  EXPECT_TRUE(collection.m_sFilePath.empty());
}

// The open collection is one for the whole process: a problem filed through
// one call is found through another, on another thread, and leaves it again.
TEST(ProblemCollection, OpenCollectionIsSharedBetweenThreads) {
  constexpr int32_t kId = 2147480001;  // far above the ids other tests might file
  ASSERT_FALSE(OpenCollection().Contains(kId));
  auto problem = std::make_unique<TProblem>(1);
  problem->m_nId = kId;
  problem->m_sDescription = "filed on the main thread";
  OpenCollection().Insert(std::move(problem));
  std::string seen;
  std::thread([&] {
    if (const std::shared_ptr<TProblem> found = OpenCollection().Find(kId)) seen = found->m_sDescription;
    OpenCollection().Remove(kId);
  }).join();
  EXPECT_EQ(seen, "filed on the main thread");
  EXPECT_FALSE(OpenCollection().Contains(kId));
}

// A solve holds the problem it was handed: replacing the problem in the
// collection, and clearing the collection, leave the held one whole, and the
// solve on it still finds the right answer.
TEST(ProblemCollection, ReplacedProblemStaysValidWhileASolveHoldsIt) {
  const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w";
  TProblemCollection collection;
  auto original = std::make_unique<TProblem>(1);
  original->m_nId = 7;
  original->m_sDescription = "held by the solve";
  bool castling = false, enPassant = false;
  ASSERT_TRUE(SetPositionFromFEN(original->StartPosition(), fen, &castling, &enPassant));
  original->m_shPlies = original->m_shSearchPlies = 3;
  original->m_nRequestedThreads = 1;
  original->SetOption(OPT_ALLSOLUTIONS, true);
  collection.Insert(std::move(original));

  const std::shared_ptr<TProblem> held = collection.Find(7);  // what the solve is handed
  ASSERT_NE(held, nullptr);
  auto replacement = std::make_unique<TProblem>(1);
  replacement->m_nId = 7;
  replacement->m_sDescription = "the replacement";
  collection.Insert(std::move(replacement));
  EXPECT_EQ(collection.Find(7)->m_sDescription, "the replacement");
  collection.Clear();
  EXPECT_EQ(held.use_count(), 1);  // the solve is the last holder

  TMoveSequence found;
  std::thread solve([&] {
    testing::internal::CaptureStdout();
    found = SolveProblemBatch(held.get(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    testing::internal::GetCapturedStdout();
  });
  solve.join();
  const std::vector<oracle::Move> keys = oracle::MatingKeys(oracle::FromFen(fen), 2);
  std::vector<oracle::Move> solved;
  for (const TChessMove& m : found) solved.push_back(sample_collection::ToOracle(m));
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(sample_collection::SortedTexts(solved), sample_collection::SortedTexts(keys));
  EXPECT_EQ(held->m_nId, 7);
  EXPECT_EQ(held->m_sDescription, "held by the solve");
}
