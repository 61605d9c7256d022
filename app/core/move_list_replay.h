// Turning move texts typed or pasted by the user, or stored in variants, into
// moves on a position: one move in long or short notation, a whole line of
// moves, and the screen a stored variant move passes before it is replayed.
//
// Long text: "e2-e4" (any separator character: '-', ':' or 'x'), "Ng1-f3",
// "e7-e8Q", castling exactly "0-0" / "0-0-0". Short text: "Nf3", "Nbd2",
// "R1e2", "e4", "exd5", "e:d5", "e8Q", the two-letter pawn capture "ed",
// with any of '#', '+', 'x' at the end. Piece letters are English or Polish
// (K P B R Q N, G W H S), either case.
//
// A pawn capture names its pawn by the file letter in front: "exd5" with
// White pawns on c4 and e4 plays e4-d5, "cxd5" plays c4-d5, and a capture
// whose named file holds no pawn that can make it is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/position/chessboard.h"
#include "problems/variants.h"

// Told of each move made: the move and -1 (the displayed problem).
using TMovePlayedHook = void (*)(const TChessMove& move, int32_t problemId);

// Plays one move text from `position` (a record on a search context's ply
// stack; its remaining plies decide the side to move) on its next ply record
// and returns that record, after calling `hook` (when given) with the move.
// Null on any failure; `failure`, when given, then receives the reason, e.g.
// "Invalid move in MakeMove() : e2-e5" for a move that the position does not
// allow, or "Error in FindPosFrom()" for a short text that names no single man.
TChessboard* MakeMove(TChessboard* position, const std::string& text, TMovePlayedHook hook,
                      std::string* failure = nullptr);

// The long form of a short move text ("Nf3" -> "Ng1-f3", "e4" -> "e2-e4",
// "exd5" -> "e4-d5", "e8Q" -> "e7-e8Q"); nullopt when the text is already
// long (it holds '-', or ':' anywhere but at index 1) or cannot be read.
// Throws SolverError "Error in FindPosFrom()" when no single man fits.
std::optional<std::string> ConvertShortMoveText(const TChessboard* position, const std::string& text);

// The square of the man of `pieceCode` (a kind, with or without colour bits;
// without them the side to move's colour) that can go to `target`.
// `disambiguation` is a file 'a'..'h', a rank '1'..'8' or ' ': it picks among
// several candidates and is not consulted when there is only one. Throws
// SolverError "Error in FindPosFrom()" when no single man fits.
Square FindPosFrom(const TChessboard* position, uint8_t pieceCode, Square target, char disambiguation);

// Plays a line of moves ("1.e4 e5 2.Nf3 Nc6"): blanks and tabs separate the
// words; the expected move number followed by '.' is skipped before a word
// (the number rises after each move that leaves White to move); a word of
// 15 or more characters or a move that fails fails the whole line. Returns
// the last position reached, `position` itself for a text of blanks and tabs
// only, and null for an empty text or a failure (`failure` then receives the
// reason). Each move made is told to `hook` (the problem's redo list by
// default).
TChessboard* PlayMoveListText(TChessboard* position, const std::string& text, std::string* failure = nullptr);
TChessboard* PlayMoveListText(TChessboard* position, const std::string& text, TMovePlayedHook hook,
                              std::string* failure);

// Whether a stored variant move may be replayed from `position`: both squares
// on the board, the man on the from-square of the side to move and of the
// kind the text names (a queen passes as a bishop or a rook; "0-..." is the
// king, a text whose second character is neither a letter nor '-' a pawn),
// the target not held by his own side, a man on a line with his king not
// leaving it while pinned, and the squares between from and to empty
// (knights excepted). No full legality test.
bool IsVariantMovePlayable(const TChessboard* position, const TVariantMove& move);
