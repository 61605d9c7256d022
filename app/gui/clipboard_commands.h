// The clipboard commands of the main window and the commands that open the
// shipped files, the help and other programs. The texts are built and read
// by app/core/clipboard_texts.h; this side moves them to and from the
// system clipboard (QClipboard), turns a pasted picture into a position and
// starts outside programs through the desktop (QDesktopServices) or a new
// process of this program (never through a shell).
//
// Every entry runs on the GUI thread, never throws, and reports through the
// engine's prompt (engine/search/user_prompt.h).
//
// Command ids (app/core/command_ids.h) and their entries:
//   131 kCmdCopyFullFen            CopyFenToClipboard(false)
//   612 kCmdCopyFen                CopyFenToClipboard(true)
//   132 kCmdCopy, 610 kAccCopy             CopyPositionCommand(true, true)
//   298 kCmdCopyWithoutVariants    CopyPositionCommand(false, true)
//   299 kCmdCopyWithoutVariantsOrTags CopyPositionCommand(false, false)
//   250 kCmdBoardCopyPosition     CopyPositionToClipboard(nullptr, true, true)
//   251 kCmdBoardCopyFen     CopyLineFenToClipboard()
//   252 kCmdBoardNewInstance     ShowPositionInNewInstance()
//   133 kCmdPaste, 620 kAccPaste           PastePosition(problem, false)
//   134 kCmdPasteMirror            PastePosition(problem, true)
//   135 / 136 kCmdCopyMovesFull / Short     CopyPlayedMovesToClipboard(false / true)
//   214 / 216 kCmdCopyVariantsFull / Short  CopyVariantsToClipboard(false / true)
//   120 kCmdOpenDefaultFile        OpenDefaultProblemFile()
//   121 kCmdOpenSampleFile         OpenSampleProblemFile()
//   198 kCmdOpenManual             OpenManual()
//   187 kCmdOpenReadme             OpenReadme()
// RunClipboardCommand(id) calls the entry of any of these ids.
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/position/chessboard.h"

struct TProblem;

// The progress-panel line picked with the mouse: its index and board.
struct TSelectedLine {
  int index = -1;
  std::array<FigureCode, 64> board{};
};
// The progress panel tells which line is selected; none installed: none is.
void SetSelectedLineSource(std::function<std::optional<TSelectedLine>()> source);

// ---- clipboard writers ----
// Empty the clipboard and put the text on it (narrow: ASCII or UTF-8; wide:
// UTF-32/16 text). "Operation failed" when the clipboard cannot take it.
void CopyTextToClipboard(const std::string& text);
void CopyWideTextToClipboard(const std::wstring& text);

// ---- copy ----
// 131 / 612: the FEN of the shown board (placement only, or all fields), or
// the placement of the selected progress line; the full FEN of a line is
// refused with "FEN code is unavailable".
void CopyFenToClipboard(bool placementOnly);
// 132 / 610 / 298 / 299: the selected progress line when there is one, else
// the shown position.
void CopyPositionCommand(bool withVariants, bool withTags);
// The problem entry of the position ("<number> " first) after the questions
// on a position that is not the start or reads differently alone; with no
// position the selected progress line.
void CopyPositionToClipboard(const TChessboard* position, bool withVariants, bool withTags);
void CopyLineFenToClipboard();
// False when nothing was copied (the problem is solved, or none is shown).
bool CopyPlayedMovesToClipboard(bool shortNotation);
void CopyVariantsToClipboard(bool shortNotation);

// ---- paste ----
// 133 / 620 / 134: the clipboard's text (moves, FEN, position identifier,
// problem entry) or picture applied to the problem (the current one).
void PastePosition(TProblem* problem, bool mirror);
// A picture of a diagram into the problem's start position; true when
// recognized. Only 32-bit pictures are read.
bool PasteBitmapPosition(const QImage& picture, TProblem& problem);

// ---- files and outside programs ----
void OpenDefaultProblemFile();
void OpenSampleProblemFile();
// The manual (help.png) and readme.txt of the start folder with the
// desktop's programs; false when the file is missing or nothing opened it.
bool OpenManual();
bool OpenReadme();
// Only a checked http/https address; false otherwise.
bool OpenWebPage(const std::string& url);
// Starts this program again in the start folder with one argument (none when empty).
bool LaunchNewInstance(const std::string& argument);
// 252: the selected line as a temporary collection, opened in a new instance.
void ShowPositionInNewInstance();

// The replacement of the desktop's openers (tests); none: QDesktopServices.
void SetUrlOpenerForTests(std::function<bool(const QUrl&)> opener);

// Carries out one of the ids above; false for any other id.
bool RunClipboardCommand(int command);
