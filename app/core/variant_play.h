// Variants on the board: playing a problem's stored lines on the shown
// board, turning the played line into a variant, the variant-name field's
// commit (save as, show, animate, remove, rename) and the items of the
// moves-list menu of variants and branches (commands 1900..1999).
//
// Plain C++ without Qt. Everything here runs on the window's thread. The
// animated presentation is a step machine (TVariantAnimation) that the
// window drives from a timer (app/gui/variant_player.h); nothing here waits.
// Messages and questions go through AskUser (engine/search/user_prompt.h).
//
// Entry points for the main window:
//   RunVariantCommand(id, host)  — 270, 271, 274..280 and 1900..1999
//   CommitVariantNameField(mode, text, renamed, host) — Return in the variant-name field
//   PauseVariantPresentation() / ResumeVariantPresentation() — 143 / 144
//   PlayMainVariant(...)         — the ShowMainVariant option's callers
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "app/core/problem_fields_model.h"
#include "problems/collection.h"
#include "problems/variants.h"

// ---- shared state ----

// 0 nothing is presented, 1 a variant is being animated, 2 the animation is paused.
constexpr uint8_t kPresentationIdle = 0;
constexpr uint8_t kPresentationPlaying = 1;
constexpr uint8_t kPresentationPaused = 2;
std::atomic<uint8_t>& VariantPresentationState();
// Set by "Stop variant animation", cleared before a presentation starts.
std::atomic<bool>& VariantStopRequest();
// Plays of a variant in progress (at once or animated). While it is not zero
// the board starts no online tablebase query.
std::atomic<int>& RunningVariantPlays();
// The square whose man the animation is about to move (the board highlights
// it); -1 when none.
std::atomic<int>& AnimatedFromSquare();

// Pause (143) and resume (144) of a running presentation while no solve of
// the current problem is going on: the state becomes 2 (1). False when they
// do not apply (no presentation runs, or a solve does): the command then
// belongs to the solve.
bool PauseVariantPresentation();
bool ResumeVariantPresentation();

// A presentation begins: the state becomes 1 and the view counts it
// (TViewState::variantPresentations). False, changing nothing, while one runs.
bool BeginVariantPresentation();
// The presentation ended: the state becomes 0, the view's count drops and
// the view is refreshed.
void EndVariantPresentation();

// ---- texts (interface language) ----
std::string VariantTooLongText(size_t variantMoves);        // "The stored variant is too long: n moves"
std::string InvalidVariantMoveText(const std::string& moveText);
std::string OverwriteVariantQuestion(const std::string& name);
std::string DeleteVariantQuestion(const std::string& name);
std::string RenameVariantRefusedText(const std::string& oldName, const std::string& newName);

// ---- playing ----

// Whether a stored move fits the position: squares on the board, a man of
// the side to move on the from square, no own man on the target, the piece
// letter of the move text (none for a pawn, "0-0" for the king) names that
// man, and the man may make the move (not pinned against it). The legality
// test makes the moves in the position's next ply record.
bool CheckVariantMove(TChessboard* position, const TVariantMove& move);

// Plays the variant on the current problem's board at once: takes the shown
// line back to the start position and empties the redo list, then plays the
// moves in the ply records of the line. A variant longer than the
// stipulation stops at the last move that fits (the status line says so).
// The last position reached is shown; with takeBackAfterwards the line is
// taken back again and its moves wait in the redo list. An invalid move
// shows "Move ... in the stored variant is invalid" and gives false; other
// errors end the play with false and no message. The start position's
// heuristic words are zero during the play and restored afterwards.
bool PlayVariant(const TVariant& variant, bool takeBackAfterwards, bool clearStatus);

// The main variant of the current problem played at once. Unless guardOff,
// nothing is done when the problem's current position is not its start
// position or its redo list is not empty. Nothing (no value) when nothing was
// played (the guard, no problem, no main variant). The animated form is
// VariantPlayer::PresentMainVariant (app/gui/variant_player.h).
std::optional<bool> PlayMainVariant(bool guardOff, bool takeBackAfterwards, bool clearStatus);
// With the option ShowMainVariant on: PlayMainVariant with its guard, taking
// the moves back so that they wait in the redo list.
void ShowMainVariantIfEnabled();

// Animation of a variant on the shown board, one half-step per Step():
// highlight the from square, wait, play the move (the redo list follows),
// wait, next move; while paused it waits. Start checks the whole variant at
// once first (PlayVariant, taking back afterwards), so an invalid variant
// animates nothing. The play count holds while the object lives.
class TVariantAnimation {
 public:
  explicit TVariantAnimation(int delayMs);
  ~TVariantAnimation();
  TVariantAnimation(const TVariantAnimation&) = delete;
  TVariantAnimation& operator=(const TVariantAnimation&) = delete;

  // False when there is nothing to animate (no problem, or the check failed).
  bool Start(const TVariant& variant, bool clearStatus);
  // The next half-step; the milliseconds to wait before the next call, or -1
  // when the animation has ended (end of the variant, stop request, another
  // problem shown, an invalid move).
  int Step();
  bool Finished() const { return m_bFinished; }
  // True unless the animation ended on an invalid move or an error.
  bool Succeeded() const { return m_bSucceeded; }
  // Polling interval while paused.
  static constexpr int kPausePollMs = 50;

 private:
  enum class TPhase { Highlight, Move, After };
  int Finish(bool success);
  bool ShouldStop() const;

  int m_nDelayMs;
  TVariant m_Variant;
  TProblemCollection::TProblemPtr m_pProblem;
  int32_t m_nProblemId = -1;
  size_t m_nIndex = 0;
  TPhase m_Phase = TPhase::Highlight;
  bool m_bStarted = false;
  bool m_bFinished = false;
  bool m_bSucceeded = false;
};

// The move delay of an animation: 800 ms, 100 ms while a regression test runs.
int VariantAnimationDelayMs(bool regressionTestRunning);

// ---- the played line as a variant ----

// The moves from the start position to the problem's current position, in
// playing order, with their long texts. The comment of move n comes from
// the main variant when the line agrees with it for at least n moves, else
// (when that gives none) from the variant agreeing with the line for the
// most moves (the first in name order on a tie) when it agrees for at least n.
void BuildVariantFromPlayedLine(TVariant& variant);

// Stores the variant in the current problem under its name. An equal variant
// of that name: false, no message. A different one: asks whether to
// overwrite it; No gives false. Stored: an undo state is pushed first.
bool StoreVariantInProblem(const TVariant& variant);

// Command 270: the played line stored as the main variant (when it has a move).
void SaveMovesAsMainVariant();

// ---- the variant-name field and the commands ----
// The combo box itself (control 504, its items and first text) belongs to
// the in-place editors (app/gui/inplace_editors.h); this is what its commit does.

// What the variant commands need of the window.
class TVariantHost {
 public:
  virtual ~TVariantHost() = default;
  // Opens the variant-name field in a mode (the in-place editors'
  // ShowVariantNameField); nothing when the window has none.
  virtual void ShowVariantNameField(TVariantFieldMode mode) { (void)mode; }
  // Starts the timed presentation of a variant (or of the main variant);
  // false when none could start.
  virtual bool AnimateVariant(const TVariant& variant) { (void)variant; return false; }
  virtual bool AnimateMainVariant() { return false; }
  // Redraws the window (the default refreshes the view).
  virtual void Redraw();
};

// The variant the played line (with the moves of the redo list) follows
// furthest, the first in name order on a tie: the one "Rename this
// variant..." renames when no variant move is selected. Empty without variants.
std::string FollowedVariantName();

// Return in the variant-name field: its mode and text (at most 512
// characters are read), and for rename the variant's present name. Braces
// are removed and blanks trimmed, then by mode: save as stores the played
// line under the name; show plays the variant and takes it back; animate
// hands it to the presentation; remove asks and removes it (an unknown name
// is tried once more as typed, braces kept; still unknown: "An error
// occurred"); rename gives the variant the new name unless another variant
// has it. True when the field is to close (false only when save as stored
// nothing, so another name can be typed).
bool CommitVariantNameField(TVariantFieldMode mode, const std::string& fieldText, const std::string& renamedName,
                            TVariantHost& host);

// ---- moves-list menu of variants and branches (1900..1999) ----

struct TVariantMenuItem {
  int command = 0;        // 1900 + k
  std::string text;       // empty for the separator
  bool separator = false;
};
// Builds the menu for the variants (names, in the set's order) that pass
// through the pointed mark at ply `ply` of the line: one "Variant <name>
// (<move> e.t.c.)" item per variant, then, when room is left below 2000, a
// separator and the branch items "<move> (<name>)" grouped by their move
// texts. The entries of the lists behind the items are replaced.
std::vector<TVariantMenuItem> BuildVariantBranchMenu(const std::vector<std::string>& variantNames, int ply);
// Entry k of the lists (empty texts for a separator or a missing entry).
std::string VariantMenuName(int k);
std::string VariantMenuMove(int k);
// Command 1900 + k: plays the variant of entry k (a whole-variant item) or
// stops right after its branch move (a branch item); the status line shows
// the variant's name. Nothing for the separator or a missing entry.
void RunVariantBranchCommand(int command);

// Dispatches 270, 271, 274..280 and 1900..1999; false for another id.
// Never throws: a failure shows "Operation failed:" in the interface language.
bool RunVariantCommand(int command, TVariantHost& host);
