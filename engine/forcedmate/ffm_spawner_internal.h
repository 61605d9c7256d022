// The arithmetic of a forced-mate level, kept apart from the threads so that
// it can be checked on its own: how many workers, their thread ids, how the
// candidates are dealt, how the workers' results fold into one, and how much
// stack a worker gets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/forcedmate/find_forced_mate.h"
#include "engine/position/chess_types.h"
#include "platform/thread.h"

struct TProblem;

// The level was not built: no worker searched; the node searches itself.
constexpr TSearchResult RESULT_LEVEL_NOT_BUILT = 128;

constexpr uint8_t kMaxLevelThreads = 64;

// Number of workers of a level: min(candidates, threads per level), lowered
// to the previous thread count c when 1 < c < that number, at most 64.
// A threads-per-level value of 0 counts as 1.
uint8_t LevelThreadCount(uint8_t count, uint8_t threadsPerLevel, uint32_t previousThreads);

// Radix of the id numbering: the threads per level, lowered to the previous
// thread count c when 1 < c < threads per level.
uint32_t LevelIdRadix(uint8_t threadsPerLevel, uint32_t previousThreads);

// Id of the first worker of a level spawned by thread `ownId`, `fullMoves`
// full moves after the line's start. Worker t gets the returned id + t.
// Computed in 64 bits; nothing when an id of the `threads` workers would be
// negative (the id -1 names every thread) or pass INT32_MAX: such a level is
// not built, so ids never wrap and never collide.
std::optional<int32_t> LevelFirstWorkerId(int32_t ownId, uint8_t threadsPerLevel, uint32_t radix,
                                          int fullMoves, uint8_t threads);

// Full moves played from the line's start to the node.
int LevelFullMovesPlayed(const TChessboard* node);

// Candidates dealt over the workers: move i goes to worker i mod T at place
// i div T of that worker's slice; slice t starts at t × per.
struct TDealtMoves {
  uint8_t per = 0;                         // slice length, ceil(count / T)
  std::vector<TChessMove> table;           // T × per places
  std::array<uint8_t, kMaxLevelThreads> counts{};

  const TChessMove* Slice(uint8_t t) const { return table.data() + static_cast<size_t>(t) * per; }
};
void DealMoves(const TChessMove* moves, uint8_t count, uint8_t threads, TDealtMoves& out);

// Folds the results of ended workers: only 1 is a mate; otherwise the
// smallest result read as a signed byte (252 < 253 < 254 < 255 < 0), and for
// 253 the largest depth word of the workers that gave 253.
struct TLevelFold {
  int8_t m_cResult = 0;
  uint16_t m_shDepthMark = 0;
  bool m_bMate = false;

  void Add(TSearchResult result, uint16_t depthMark);
  TSearchResult Result() const { return m_bMate ? RESULT_MATE : static_cast<TSearchResult>(m_cResult); }
};

// Whether the worker dispatch accepts the instance arguments (stage 0..9,
// group 255/0/1, depth 9, 11 or 0x7fff). A level with other arguments would
// only give 0 from every worker without a search, so it is not built.
bool IsDispatchableInstance(const TFFMInstanceArgs& args);

// Stack of a worker thread. The floor is max(1 MiB, line plies × 2048); on
// top of it every ply of the line gets room for the deepest recursion of a
// node, more under the sanitizers, whose frames are larger.
size_t WorkerStackBytes(uint16_t linePlies);

// Thread priority of the workers from the problem's priority value
// (-2 lowest .. 2 highest, as the settings store it).
platform::ThreadPriority WorkerPriority(int32_t problemPriority);

// ---- the solve state as a level writes it (each under the spin flag) ----
struct TStatePair {
  uint8_t state = 0;
  int32_t level = -1;
};
inline bool IsStopOfAll(const TStatePair& s) { return s.state >= 3 && s.level == -1; }
inline bool IsStopAimedAt(const TStatePair& s, int32_t id) { return s.state == 3 && s.level == id; }
// Plain reads of state and level; exact under the spin flag.
TStatePair ReadStateLocked(const TProblem* problem);

enum class TAim { Aimed, Busy, StopOfAll };

// Mate ending: aims a stop at one worker. What was in force (a run, or a
// user's pause or break) is kept in `saved` for ReleaseMateStop. Another
// thread's targeted stop is never overwritten (Busy: try again later); a
// stop of every thread gives StopOfAll.
TAim AimMateStop(TProblem* problem, int32_t workerId, TStatePair& saved);
// Puts `saved` back while the stop aimed at the worker is still in force.
void ReleaseMateStop(TProblem* problem, int32_t workerId, const TStatePair& saved);
// Stop forwarding: moves the stop aimed at `current` (the spawning thread or
// the worker stopped last) on to `workerId`. A user's pause or break and
// another thread's stop are left alone (Busy).
TAim ForwardStop(TProblem* problem, int32_t current, int32_t workerId);
// After forwarding: the stop still aimed at `current` is aimed at `ownId`.
void AimStopBack(TProblem* problem, int32_t current, int32_t ownId);
