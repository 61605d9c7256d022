// The File menu's commands on the open collection: new file, open (a chosen,
// the default or the sample file), save, save as, append the problems of
// another ".cp" file, remove the problems another ".cp" file also holds,
// append another file's tag set; the save-changes prompt that a command asks
// before it leaves the current problem; the reload after another program
// changed the open file and the change watch's bookkeeping.
//
// Plain C++ without Qt. Messages and questions go through AskUser
// (engine/search/user_prompt.h); the file dialogs and the window's services
// come in through a TFileCommandHost, so tests run the commands headless.
// Everything runs on the window's thread.
//
// Entry point for the main window's dispatcher:
//   RunFileCommand(commandId, host)  — 120, 121, 122/637, 123/148/638, 124,
//                                      125, 126, 128, 163; false for others.
// The navigation's save prompt (TNavigationHooks::promptSaveChanges) is
// PromptSaveProblemChanges(host, solveRunning).
// The window keeps one GuiFileCommandHost (app/gui/file_dialogs.h) and one
// CollectionWatch (app/gui/collection_watch.h) on that host for its life.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the commands need of the window. Every default does what a window
// without that feature would do, so a test overrides only what it checks.
class TFileCommandHost {
 public:
  virtual ~TFileCommandHost() = default;
  // The two file dialogs for an extension ("cp"); empty when cancelled.
  virtual std::string ShowOpenFileDialog(const std::string& extension);
  virtual std::string ShowSaveFileDialog(const std::string& extension);
  // The caption: the base title, with " - " and the path when one is given.
  virtual void SetCaptionPath(const std::string& path) { (void)path; }
  // The status line (the default writes the view state's status text).
  virtual void SetStatusText(const std::string& text);
  // Redraws the window (the default refreshes the view).
  virtual void Redraw();
  // Lets the window handle its waiting events (while waiting for solves to stop).
  virtual void ProcessEvents() {}
  // The problem-list drop-down is open (a change is saved without asking).
  virtual bool IsProblemListOpen() { return false; }
  // The regression test: requested (cleared to stop it) and still running.
  virtual bool IsRegressionTestRequested() { return false; }
  virtual void ClearRegressionTestRequest() {}
  virtual bool IsRegressionTestRunning() { return false; }
  // Sets the stop state of every solve (the running ones end soon after);
  // false when the window cannot stop solves (the default): opening a file
  // then ends without a change instead of waiting for ever.
  virtual bool StopAllSolving() { return false; }
  // Closes the in-place editors of the description and of a move comment.
  virtual void CloseInPlaceEditors() {}
  // Plays the current problem's main variant (with the ShowMainVariant option).
  virtual void PlayMainVariant() {}
  // A move is being animated on the board (the change watch waits).
  virtual bool IsAnimatingMove() { return false; }
};

// Dispatches a File command; false when the id is not one of them. Throws
// nothing: a failure shows "Operation failed:" in the interface language.
bool RunFileCommand(int commandId, TFileCommandHost& host);

// 0: no changes, or they were saved or thrown away; 1: cancelled or the save
// failed; -1: a never-saved problem was dropped (another problem is current).
int8_t PromptSaveProblemChanges(TFileCommandHost& host, bool searchGoesOn);

// True when finished (written, or declined at the duplicate question).
bool SaveChanges(TFileCommandHost& host);
// True when the collection was written under a chosen name.
bool SaveProblemFileAs(TFileCommandHost& host);
// Opens the path (none: a dialog); with newFile writes the new-file template
// first (none: the save dialog chooses the path).
void OpenProblemFile(TFileCommandHost& host, const std::optional<std::string>& path, bool newFile);
void AppendProblemsFromFile(TFileCommandHost& host);
void RemoveProblemsFoundInFile(TFileCommandHost& host);
void AppendTagSetFromFile(TFileCommandHost& host);

// The default and sample files are GetDefaultProblemFilePath() and
// GetSampleProblemFilePath() of app/core/clipboard_texts.h.

// ---- the open collection's file and its change watch ----

// The file's last-write time as the collection writer records it; 0 when the
// file cannot be read.
int64_t GetFileLastWriteTime(const std::string& path);
// Folder and file name of a path: the text around the last "/" or "\"
// ("." and the whole path when there is none).
void SplitCollectionPath(const std::string& path, std::string& folder, std::string& fileName);
// Records the open collection's file time and folder and marks it watched.
void StartCollectionWatch();
// Closes the watch, stores the path and starts the watch again.
void SetOpenCollectionPath(const std::string& path);
// Closes the open collection's watch.
void StopCollectionWatch();
bool IsCollectionWatched();
// The folder the watch covers ("" when there is no watch).
std::string WatchedFolder();
// The open collection's file name within the folder.
std::string WatchedFileName();

// One look at the watched file: when its time differs from the recorded one
// the new time is recorded and true returned. False without a watch.
bool CheckCollectionFileChanged();
// Whether the watch may look now: no solve running, no move animated, no
// regression test.
bool MayCheckCollection(TFileCommandHost& host);
// The watch's reaction to a signal: when the check is allowed and the file's
// time changed, tells the user (unsaved changes) or asks to reload, and
// reloads on Yes. True when the user was told or asked.
bool OnCollectionFolderChanged(TFileCommandHost& host);
// Loads the open file again; on a failure (or an empty file) the problems
// from before stay and the current problem counts as changed.
void ReloadProblemFile(TFileCommandHost& host);

// ---- texts in the interface language ----
std::string OutsideChangeQuestionText();
std::string OutsideChangeWarningText();
std::string SaveChangesQuestionText();
std::string StopThreadsQuestionText();
