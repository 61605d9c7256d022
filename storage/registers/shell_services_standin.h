// Names of the per-position files and the long move text, as the application
// shell will provide them; the registers use these until it does.
#pragma once

#include <string>

#include "engine/position/chess_types.h"
#include "engine/position/chessboard_id.h"

// Five bits per character, least significant first: '0'-'9', 'a'-'v'.
std::string ToAlphanum5(const std::string& bits);
// One bit per letter of the text (1 for upper case), as ToAlphanum5 text;
// empty when the text has no letter. Tells apart identifiers that differ
// only in case on file systems that ignore case.
std::string GetCaseSignature(const std::string& text);
// ".\SolvedProblemsDB\" t "." c ".cspdb" and ".cpdb" for the identifier.
std::string GetEntriesFilePath(const TChessboardId& id);
std::string GetRootResultFilePath(const TChessboardId& id);
// "e2-e4", "Ng1-f3", captures with "x", "0-0" / "0-0-0"; `board` is the
// position before the move.
std::string FormatMoveLongNotation(const TChessMove& move, const uint8_t board[64]);
// Appends one line to the program log rederERE.log: local date and time
// "%Y-%m-%d %H:%M:%S", ", ", the process id, ": ", the text. The window
// installs its log (app/core/gui_log.h, in the start folder) as the sink;
// without a sink the line goes to rederERE.log in the working folder.
void WriteGUILog(const std::string& text);
using TGuiLogSink = void (*)(const std::string& text);
// Null: back to the working folder's file.
void SetGuiLogSink(TGuiLogSink sink);
