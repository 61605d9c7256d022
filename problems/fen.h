// FEN: the text form of a position exchanged with files, the clipboard, logs
// and the tablebase client; the figure letters shared by every text reader.
//
// The position keeps no castling rights and no en passant square. The writer
// derives them from the line (its moves and its root position); the reader
// only reports, through two flags, that a text asks for something the
// position cannot hold.
#pragma once

#include <cstdint>
#include <string>

#include "engine/position/chessboard.h"

// Longest placement field: 64 letters and 7 slashes.
constexpr int kFenPlacementMaxLength = 71;
// Longest whole FEN the writer produces, and the buffer GetFEN needs.
constexpr int kFenMaxLength = 90;
constexpr int kFenBufferSize = kFenMaxLength + 1;

// Piece kind of a figure letter, either case, English or Polish:
// K king 1, P pawn 2, B/G bishop 4, R/W rook 8, Q/H queen 12, N/S knight 16.
// Any other character throws SolverError "Unknown figure letter: " + letter.
uint8_t FigureLetterToPieceCode(char letter);

// The FEN letter of a board byte: P/p for the two pawns, K B R Q N by kind,
// lower case for Black; "E"/"e" for any other non-empty code.
char FigureCodeToFENLetter(FigureCode code);

// Writes the FEN of the position into `buffer` (at least kFenBufferSize bytes)
// and terminates it; returns the buffer. With placementOnly only the first
// field. fullMoveNumber: the sixth field when non-zero, else computed from
// the plies of the line. A full FEN judges castling against the root
// position of the position's search context (the parent chain's first
// position when there is no context).
char* GetFEN(const TChessboard* position, char* buffer, bool placementOnly, uint16_t fullMoveNumber = 0);
std::string GetFENString(const TChessboard* position, bool placementOnly);

// Sets the 64 board bytes from a FEN (or its placement alone) and recounts
// and validates the position. Returns false, with no message, for any
// refusal; `failure` (optional) then receives the reason (the validation's
// own text for position errors). A syntax refusal leaves the position
// untouched; a validation refusal leaves the new board in place.
// *castlingRestricted is cleared, then set when the board allows a castling
// that the text does not grant; *enPassantGiven is only ever set, when the
// text names an en passant square. Side to move and counters are not read.
bool SetPositionFromFEN(TChessboard* position, const char* text, bool* castlingRestricted, bool* enPassantGiven,
                        std::string* failure = nullptr);

// Whether SetPositionFromFEN accepts the text on a scratch position.
bool IsValidFEN(const std::string& text, std::string* failure = nullptr);

// Reads the 64 board bytes of a position from the text form of its
// identifier. Nothing is recounted or validated. False (position untouched)
// when the text does not parse or decode.
bool SetBoardFromChessboardId(TChessboard* position, const char* text);
