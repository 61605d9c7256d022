// Text of squares and moves: the long notation of logs and files, the short
// algebraic notation of the window, and the parsers of typed and stored moves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/position/chessboard.h"

constexpr int kMoveTextSize = 7;  // MoveToText output, terminator included

// "e4" -> 28. Reads the first two characters: a file letter a..h (either
// case) and a rank digit 1..8. Throws SolverError "Error in String2Square() "
// followed by the whole text otherwise (also for a text shorter than two).
Square String2Square(const std::string& text);

// Long notation: [man letter] from, ':' or '-', to, [promotion letter];
// castling "0-0" / "0-0-0", a pass "-", a square above 63 gives "".
void MoveToText(const TChessMove& move, char out[kMoveTextSize], FigureCode mover, bool capture);
std::string MoveToText(const TChessMove& move, FigureCode mover, bool capture);

// The position's last move and its long-notation text.
std::pair<TChessMove, std::string> LastMoveToText(const TChessboard* position);
void LastMoveToBuffer(const TChessboard* position, char out[kMoveTextSize]);

// Reads a long-notation move for the given side (nonzero: White). Throws
// SolverError "Empty string", "Improper string length", "Improper full
// description of move" (also for a square outside a1..h8), and std::string
// "Unknown figure letter: X" for a bad promotion letter.
void ParseMoveText(TChessMove* move, const std::string& text, int bWhite);

// Same squares and same promotion kind (marks and Flag ignored).
bool IsSameMove(const TChessMove& a, const TChessMove& b);

// --- display ---

// Short algebraic text of the last move ("Nbd2", "ed5", "e8Q", "0-0"); up to
// six characters and the terminator. "" without a parent.
void LastMoveToAlgebraic(const TChessboard* position, char out[kMoveTextSize]);

// Other men of the moved man's code that could also have gone to the last
// move's target. out: squares from byte 0, count in byte 23 (zeroed by the
// caller). Returns the count.
uint8_t ListOtherMoversToSquare(const TChessboard* position, uint8_t out[24]);

// With no plies left: "Last move, no mate. " in the interface language, and,
// when the Black king is in check, Black's legal replies. Else "".
std::wstring LineEndNoMateText(const TChessboard* position);

// Parses and checks a typed long-notation move for the side to move, makes it
// on the next-ply record when plies remain, and returns it. Throws
// SolverError "Empty string", "Improper move description", "Short notation
// not supported.", "Illegal move", and the errors of ParseMoveText. The
// move is also written to *move. The flag is not read (callers pass 1).
TChessMove ParseTypedMove(TChessboard* position, TChessMove* move, const std::string& text, int flag = 1);

[[noreturn]] void ThrowShortNotationNotSupported();

// Number of letters A..Z, a..z.
uint8_t CountLetters(const std::string& text);
