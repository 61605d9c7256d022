// Services of the application shell that the engine and the registers use
// too: the start folder, short alphanumeric file-name texts, the names of a
// position's solved-problems records, the long notation of a move and the
// program log rederERE.log. They live here because the engine library cannot
// depend on the window; the window's modules call these same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/position/chess_types.h"
#include "engine/position/chessboard_id.h"

// ---- the start folder ----

// Records the current directory once (start-up); later calls keep the first.
void RecordStartFolder();
// The recorded folder; the current directory while none is recorded.
std::string StartFolder();

// ---- alphanumeric encodings for file names ----

// One character per group of five bits of `bits` (bit 0 of byte 0 first,
// least significant bit first in a group): '0'-'9' then 'a'-'v'. At most
// 255 groups (1,275 bits) are encoded; a count of 0 or less, or a null
// array, gives "". Bits past `bitCount` in the last group are read as they
// stand, but never past the array's `byteCount` bytes nor its first 256
// bytes (missing bytes read as 0). Throws nothing.
std::string ToAlphanum5(const uint8_t* bits, size_t byteCount, int16_t bitCount);

// The letter-case code of a text: one bit per letter (isalpha of the "C"
// locale), set for a capital, as ToAlphanum5 text; empty when the text has
// no letter. Appended to file names built from position texts, it keeps
// apart names that differ only in case on file systems that ignore case.
std::string GetCaseSignature(const std::string& text);

// ---- solved-problems records of a position ----

// StartFolder() + "/SolvedProblemsDB/" + id text + "." + its letter-case code
// + ".cspdb" (the entries) or ".cpdb" (the root result).
std::string GetEntriesFilePath(const TChessboardId& id);
std::string GetRootResultFilePath(const TChessboardId& id);

// ---- moves ----

// Long notation of a move. With the board (64 bytes, the position before
// the move): a king moving more than one file is "0-0-0" (to a lower square)
// or "0-0"; otherwise the man's letter for a non-pawn (K B R Q N, E for an
// unknown kind), from square, ':' for a capture or a pawn changing file,
// else '-', to square. Without a board: from, '-', to. A promotion adds its
// letter (a blank for a pawn kind). Squares outside 0..63 give "".
std::string FormatMoveLongNotation(const TChessMove& move, const uint8_t* board);

// ---- the program log ----

// Appends one line to the program log: the local time "%Y-%m-%d %H:%M:%S",
// ", ", the process id, ": ", the text (written literally). The window
// installs its own writer as the sink; without one the line goes to
// StartFolder() + "/rederERE.log" in one append, so lines of several
// threads land whole. A file that cannot be opened loses the line.
void WriteGUILog(const std::string& text);
// The log line with its newline: local time, ", ", process id, ": ", message.
std::string GuiLogLineText(const std::string& localTime, uint32_t processId, const std::string& message);
// Appends the message as one log line (the time and the process id of now)
// to the file at `path` in one write; a file that cannot be opened loses it.
void AppendGuiLogLine(const std::string& path, const std::string& message);
using TGuiLogSink = void (*)(const std::string& text);
// Null: back to the start folder's file.
void SetGuiLogSink(TGuiLogSink sink);
