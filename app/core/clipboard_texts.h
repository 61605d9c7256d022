// Texts the window exchanges through the clipboard: reading a pasted text
// into the current problem (a move list, a FEN, a position identifier or a
// whole problem entry) and building the texts of the copy commands (a
// problem entry, the played moves, the variants, a progress line). Plain
// C++: the Qt side (app/gui/clipboard_commands.h) only moves texts to and
// from the clipboard.
//
// Pasted text is untrusted: every length is checked and a refused paste
// leaves the problem as it was, saying why through the engine's prompt.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"

struct TProblem;

// Longest pasted text read; a longer one is refused before anything changes.
constexpr size_t kMaxPastedTextBytes = 256 * 1024;
// Longest move word of a move list ("Ng1-f3", "e7-e8Q+" ...).
constexpr size_t kMaxMoveTokenChars = 15;

// ---- messages (interface language) ----
std::string ClipboardInformationCaption();
std::string ClipboardQuestionCaption();
std::string OperationFailedText();  // the box of a clipboard that cannot be used
std::string AnalysisPendingText();
std::string ImageNotRecognizedText();
std::string ImageFormatUnsupportedText();
std::string FenUnavailableText();

// ---- paste ----

// The text with its move numbers left out: a digit 1..9 that begins the text
// or follows a blank starts a number, which runs up to and including the
// next '.' or blank; everything else is copied ("1. e2-e4 e7-e5 2. Ng1-f3"
// gives "e2-e4 e7-e5 Ng1-f3").
std::string DropMoveNumbers(const std::string& text);

// Plays the moves of the text (separated by blanks or tabs; long notation
// "Ng1-f3", "e5:d6", "0-0" or "O-O", or short notation "Nf3", "exd6",
// "e8=Q"; check, mate and capture marks are ignored; a "n." word is skipped)
// from the position on its ply stack, through the move-list reader of
// app/core/move_list_replay.h. Returns the last position reached, the
// position itself for a text without moves, and null when a word is not a
// legal move or the line has no plies left (the position is unchanged;
// records further up the ply stack may have been written; `failure`, when
// given, receives the reason). `played`, when given, receives the moves made.
TChessboard* ApplyMoveListText(TChessboard* position, const std::string& text,
                               std::vector<TChessMove>* played = nullptr, std::string* failure = nullptr);

// A copied entry begins with its problem number: "12 #3 ..." gives "#3 ...".
// A text whose first blank-and-'#' follows anything but digits stays whole.
std::string CutEntryNumber(const std::string& text);

// What a paste needs of the rest of the window; every member may be empty.
struct TPasteHooks {
  std::function<void()> playMainVariant;       // plays the main variant from the shown start position
  std::function<void()> refitProgressArea;     // the enlarged progress area fits the problem again
  std::function<void()> startTablebaseQuery;   // the online query of the shown position
  std::function<bool()> wholeVariantMode;      // "Solve and show whole main variant" is on or paused
};
void SetPasteHooks(TPasteHooks hooks);

// Whether a paste must be refused because the problem is busy (solved, the
// whole main variant is solved and shown, or a variant is presented); shows "Analysis pending ..." then.
bool RefusePasteWhileBusy();

// Applies a pasted text to the problem (the current one, shown in the
// window): pushes one undo state, then plays the text as a move list from
// the played line's position, or reads it as a new start position (FEN,
// position identifier, problem entry), with the mirror when asked. A text
// that cannot be read leaves the problem, its redo list and the undo stack
// as they were and shows "Operation failed:\n" + the reason. Returns true
// when the text was applied.
bool PasteTextIntoProblem(TProblem& problem, const std::string& text, bool mirror);

// The end of a paste that changed the start position from a picture: the
// mirror (castling note in its own wording) and the status refresh.
void FinishPictureIntoProblem(TProblem& problem, bool mirror);

// ---- copy ----

// "<number> " + the problem entry of the position (its problem must be set).
std::string FormatPositionCopyText(const TChessboard* position, bool withVariants, bool withTags);

// Whether the position, taken on its own, reads differently from the line it
// was reached by: an en passant capture the line allows, or castling rights
// that the placement implies but the line lost (or the reverse).
bool ReadsDifferentlyAlone(const TChessboard* position);

// The moves from the start position to `position`: "1. " before the first
// move, "n. " before every second one, a blank after each, "x" after a
// mating last move, else "+" / "++" for a check / double check. Short
// notation: "e4 e5 Nf3"; full: "e2-e4 e7-e5 Ng1-f3".
std::string FormatPlayedMovesText(const TChessboard* position, bool shortNotation);

// Whether a move of any variant of the problem carries a comment.
bool HasVariantComments(const TProblem& problem);

// Every variant of the problem, one a line: the main variant first, then the
// others by the length of the beginning they share with it (longest first)
// and by name; without a main variant by name. `startPosition` (null: none)
// lets the writer add check and mate marks and short-notation texts.
std::string FormatVariantsText(const TProblem& problem, bool shortNotation, bool withComments,
                               const TChessboard* startPosition);

// The entry of a progress-panel line: its board after `lineIndex` + 1 plies
// of the start position's line of `linePlies` plies, with the description.
std::string FormatLineCopyText(const std::array<FigureCode, 64>& board, int lineIndex, int linePlies,
                               const std::string& description);
// The FEN placement of a line's board.
std::string FormatLineFen(const std::array<FigureCode, 64>& board);

// ---- default files and help ----
std::string GetDefaultProblemFilePath();  // <start folder>/myChessProblems.cp
std::string GetSampleProblemFilePath();   // <start folder>/sample_problems.cp
std::string GetManualPath();              // <start folder>/help.png
std::string GetReadmePath();              // <start folder>/readme.txt
// Whether the text is an http:// or https:// address with a host and no
// blank or control character (the only web pages the window opens).
bool IsOpenableWebAddress(const std::string& url);
