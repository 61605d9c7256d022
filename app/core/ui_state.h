// Which items of the main window's menus are enabled and checked, the
// tooltip texts of its buttons and the visibility of the remaining-moves
// check box, computed from a plain description of the window's state. The
// window gathers the state, calls ComputeUIState and applies the result to
// its menus; nothing here touches a widget.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/core/ui_language.h"

// What the refresh reads of the window and the current problem.
struct TUIStateInput {
  bool uiReady = true;        // start-up has ended
  bool hasPosition = false;   // a position is on display
  uint16_t pliesLeft = 0;     // of the displayed position: odd when White is to move
  uint16_t linePlies = 0;     // the remaining plies at the start of its line
  bool atStartPosition = true;  // the displayed position is the problem's start position
  int problemKind = 1;        // 1 direct mate, 2 selfmate, 4 played line
  bool currentProblemSolving = false;
  bool regressionTestRequested = false;
  int wholeVariantMode = 0;          // 0 off, 1 running, 2 paused
  int variantPresentationState = 0;  // 0 none, 1 playing, 2 paused
  uint8_t solveControlState = 0;     // 0 run, 1 pause, 2 analysis change pending, 3 stop
  int32_t solveControlTarget = -1;   // -1: every thread
  int32_t peekedThread = -1;         // -1: the panel shows information from various threads
  int solveThreadCount = 1;
  bool undoStackEmpty = true;
  bool redoStackEmpty = true;
  bool canUndoWhileSolving = false;
  bool canRedoWhileSolving = false;
  bool redoListEmpty = true;         // the current problem's taken-back moves
  int32_t historyIndex = -1;
  int32_t historySize = 0;
  bool lastSearchFoundProblems = false;
  bool problemChanged = false;       // differs from its saved state
  bool firstProblemOfCollection = true;
  bool hasVariant = false;
  bool hasMainVariant = false;       // a variant under the main-variant name of the language
  std::set<std::string> tags;        // the current problem's tags, in the set's order
  int priorityCommand = 202;         // the item of the priority in force (200..204)
  uint64_t affinityMask = 0;         // bit j: processor j
  int languageId = 1;
};

struct TUIState {
  bool applied = false;                // false: the refresh changes nothing (start-up not ended)
  bool positionPart = false;           // the items that need a displayed position were computed
  std::map<int, bool> enabled;         // command -> enabled (false: greyed and disabled)
  std::map<int, bool> checked;         // command -> checked
  std::map<TTooltipControl, std::string> tooltips;  // text of each button's tooltip; empty hides it
  bool showRemainingMovesCheck = false;
};

// The refresh's whole table for one state.
TUIState ComputeUIState(const TUIStateInput& input);

// The derived conditions of the table, exposed for the window's own tests.
bool IsSolvingState(const TUIStateInput& input);
bool IsIdleState(const TUIStateInput& input);

// The item of the Priority menu for a process niceness (Linux: -20 highest,
// 19 lowest): 200 high (-10 and below), 201 above normal (-9..-1), 202
// normal (0), 203 below normal (1..10), 204 low (above 10).
int PriorityCommandOfNice(int nice);
// The niceness a priority command asks for (200 → -15, 201 → -5, 202 → 0,
// 203 → 5, 204 → 19); -1000 for another number.
int NiceOfPriorityCommand(int command);

// The tag button's tooltip: "Tags" in the language (Polish "Tagi"), and when
// the problem has tags ": " and the tags joined by ", ".
std::string TagSummaryText(const std::set<std::string>& tags, int languageId);

// The affinity mask after the processor's item was clicked: the mask the
// menu showed with the processor's bit inverted. Nothing when the menu no
// longer shows the mask in force (it was changed outside the program) or the
// processor is not one of 0..63.
std::optional<uint64_t> ToggledAffinityMask(uint64_t shownMask, uint64_t currentMask, int processor);

// ---- texts of the window's inline commands ----

// The report after reading a saved temporary register: "File has been
// read: " (or "File has been read with errors: " and the note on invalid
// positions) with the path, and the note on the clear-on-start option.
std::string RegisterReadReportText(const std::string& path, bool ok, bool clearOnStart);
