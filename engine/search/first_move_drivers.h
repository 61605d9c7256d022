// The multithreaded first-move drivers: prepare the start position, build and
// order White's first moves, hand them to a fixed number of first-move
// workers (engine/search/first_move_worker.h), wait for them in one-second
// polls, stop them, gather their solutions and free them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/position/chessboard.h"
#include "problems/problem.h"

// Process-wide settings of the solve that the drivers read (the batch solve
// and the window write them).
struct TSolvingThreadSettings {
  std::atomic<uint32_t> SolveTimeLimit{0xFFFFFFFFu};  // seconds; all ones: no limit
  std::atomic<uint32_t> HeuristicsPromptTime{0};      // milliseconds added to the limit
  std::atomic<int32_t> ProgressSeconds{0};            // seconds printed by the progress line
  std::atomic<int32_t> SolvingProblemId{0};           // id printed by the progress line
  std::atomic<uint8_t> LogMoves{0};                   // workers write the moves log
};
TSolvingThreadSettings& SolvingThreadSettings();

constexpr uint32_t kNoSolveTimeLimit = 0xFFFFFFFFu;
constexpr int kMaxFirstMoveWorkers = 64;

// Results of the drivers besides 0 and 1; a negative -n asks for n threads.
constexpr int8_t DRIVER_HEURISTIC_MISSING = 127;

// The four drivers. root: the start position (its problem in m_pProblem);
// plies: its plies; solutions: found first moves are appended;
// mayChangeThreads: the driver may ask for another thread count before it
// starts any thread. Results: 127 a required heuristic bit is missing, -n a
// request for n threads, 1 a stop condition met before the workers start or
// an all-solutions solve with solutions, else 0 (a first-solution solve
// leaves its solution in `solutions`). Throws SolverError "Out of memory."
// when no worker can be set up. Worker threads that end by an exception are
// counted on the problem (RecordThreadError); the caller reports them.
int8_t SolveWithThreadsPerFirstMove(TChessboard* root, uint32_t plies, TMoveSequence* solutions,
                                    uint8_t mayChangeThreads);
int8_t SolveWithThreadsPerFirstMoveInteractive(TChessboard* root, uint32_t plies, TMoveSequence* solutions,
                                               uint8_t mayChangeThreads);
int8_t SolveWithThreadsPerFirstMoveInteractiveWithMovesLog(TChessboard* root, uint32_t plies,
                                                           TMoveSequence* solutions, uint8_t mayChangeThreads);
int8_t SolveWithThreadsPerFirstMoveWithMovesLog(TChessboard* root, uint32_t plies, TMoveSequence* solutions,
                                                uint8_t mayChangeThreads);

// The same drivers over a plain vector of solutions (no move appended twice)
// and a bool for mayChangeThreads: the forms the batch solve calls.
int8_t SolveWithThreadsPerFirstMove(TChessboard* start, uint16_t plies, std::vector<TChessMove>* solutions,
                                    bool allowThreadsChange);
int8_t SolveWithThreadsPerFirstMoveInteractive(TChessboard* start, uint16_t plies,
                                               std::vector<TChessMove>* solutions, bool allowThreadsChange);
int8_t SolveWithThreadsPerFirstMoveInteractiveWithMovesLog(TChessboard* start, uint16_t plies,
                                                           std::vector<TChessMove>* solutions,
                                                           bool allowThreadsChange);
int8_t SolveWithThreadsPerFirstMoveWithMovesLog(TChessboard* start, uint16_t plies,
                                                std::vector<TChessMove>* solutions, bool allowThreadsChange);

// For tests: thread creation fails for every worker thread after the first
// `threads` of a driver run (-1: no limit).
void SetWorkerThreadStartLimit(int threads);

// Worker count of a start position: the multithreaded root's thread count,
// else the problem's root threads (at least 1).
int RootWorkerCount(const TChessboard* root);

// The thread-count request of a driver before it starts (0: none, else the
// number of threads asked for).
struct TThreadCountInputs {
  int workers = 1;             // T
  int firstMoves = 0;          // n
  int markedMoves = 0;         // h: moves the root list marked with a score
  int threateningMoves = 0;    // g: moves threatening mate
  uint64_t cores = 1;          // physical cores
  bool bPawnsOnlyEnding = false;    // no side has a piece and White at most one movable pawn
  bool bSingleHeavyDefender = false;  // one mobile Black man, a rook or queen, and no king flight
};
int ComputeThreadCountRequest(const TThreadCountInputs& in);

// Logical (logical set) or physical processor count; with useCache a count
// read before is returned.
uint64_t GetProcessorCount(bool logical, bool useCache);

// Records a solving first move of the running solve (once per move) and
// applies the problem's stop-on-n-solutions options.
void UpdateBestLineProgress(TProblem* problem, const TChessMove& move);
