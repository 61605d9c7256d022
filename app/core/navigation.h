// Moving between the problems of the open collection: next, previous, first,
// last, back and forward in the viewing history, by id, and new problems
// appended at the end. The questions and the services of other parts of the
// window (the save prompt, stopping a solve, closing the in-place editors)
// come in as hooks, so the logic runs without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Answers of a question.
constexpr int kAnswerYes = 0;
constexpr int kAnswerNo = 1;
constexpr int kAnswerCancel = 2;

struct TNavigationHooks {
  // A question with Yes and No (and Cancel when withCancel); returns an answer
  // above. None: every question is answered No (Cancel when offered).
  std::function<int(const std::string& caption, const std::string& text, bool withCancel)> ask;
  // Asks to save the current problem's changes; 0 lets the navigation go on.
  // None: 0.
  std::function<int(bool solveRunning)> promptSaveChanges;
  // Stops the current problem's solve.
  std::function<void()> stopSolving;
  // Closes the in-place editors and fields of the window.
  std::function<void()> closeEditors;
  // Called after the undo and redo stacks of problem edits were emptied
  // (whenever another problem becomes current).
  std::function<void()> clearUndo;
  // Plays the main variant of the shown problem (with the play flag).
  std::function<void(bool play)> playMainVariant;
  // Another problem became current (or none): per-problem state of the
  // window (a drag in progress, the moves panel's view) starts afresh.
  std::function<void()> problemEntered;
};
void SetNavigationHooks(TNavigationHooks hooks);

// Empties the open collection and the taken-back moves of every problem,
// loads the ".cp" file into it, rebuilds the known tags (the view state's
// and the program-wide used tags) from it and shows its first problem.
// Throws SolverError (the collection keeps what was read).
void OpenCollectionFile(const std::string& path);
// Shows the first problem of the open collection (none when it is empty),
// with a fresh snapshot, viewing history and undo stacks.
void ShowFirstProblem();

// Changes the current problem. byId: the first problem whose id is not below
// target; else target < 0 the previous (from the first: the last) and
// target >= 0 the next one (after the last: asks to create a new problem).
// Returns false when the navigation did not take place (a navigation already
// runs, Cancel, or the save prompt refused).
bool GoToProblem(int32_t target, bool byId, bool recordHistory, bool play);
bool GoToFirstProblem();
bool GoToLastProblem();
// Back and forward in the viewing history; false at its ends.
bool GoBackInHistory();
bool GoForwardInHistory();

// Appends a problem with the kings on e1 and e8 and makes it current, in the
// position-setting mode.
bool CreateNewProblem();
// Appends a problem without stipulation holding the initial game position.
bool CreateGameProblem();

// The items of the problem selector: "%d" of each id; with list also ". #",
// the moves, " " and the description (its first 1000 characters).
std::vector<std::string> ProblemSelectorItems(bool list);

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count);

// The window's texts of this module in the current interface language.
std::string NavigationCaptionText();
std::string StopSolveQuestionText();
std::string LastProblemQuestionText();
std::string QuestionCaptionText();
