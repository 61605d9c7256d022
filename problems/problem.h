// The problem record as far as the position and search code reads it.
// The collection code extends it with the rest of a problem's data.
#pragma once

#include <atomic>
#include <cstdint>

struct TChessboard;
class TAggregatedTemporaryChessboardRegister;

struct TProblem {
  uint8_t m_nKind = 1;  // 1 direct mate, 2 selfmate, 4 position with a played line
  uint8_t m_bSolvingFromCurrentPosition = 0;  // a solve starts from a position of the played line

  // Shared solve state of all threads of one solve (0 run, 1 pause, 2 break, 3 stop),
  // written only under the spin flag.
  std::atomic<uint8_t> m_bSolveStateSpin{0};
  std::atomic<uint8_t> m_nSolveState{0};
  std::atomic<int32_t> m_nSolveStateThreadId{-1};  // -1: all threads
  std::atomic<uint64_t> m_nSearchNodes{0};
  // Written back into the state and its thread id when a paused node goes on.
  std::atomic<uint8_t> m_cResumeState{0};
  std::atomic<int16_t> m_shResumeThread{-1};
  std::atomic<uint16_t> m_shPausePlies{0};  // a paused node with fewer plies left ends with 0
  std::atomic<uint8_t> m_cPostponeMode{0};  // 0 none, 1 swap the current candidate with the next, 2+ move it to the end
  uint16_t m_shRepetitionStartPlies = 3;  // repetitions with earlier positions above it are not counted
  std::atomic<uint8_t> m_bBestDefenceAnalysis{0};  // 1 while a best-defence analysis runs

  TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
};

// Keeps the problem's register and sort indications in step with a start
// position whose files were mirrored.
void OnProblemPositionMirroredFiles(TProblem* problem, TChessboard* position);
