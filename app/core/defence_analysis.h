// The cheap analyses the Black-defence thread runs before the engine searches
// Black's replies, and the move helpers they share with the presented choice
// (app/core/black_defence.h).
//
// Every analysis takes a position with Black to move, leaves it unchanged and
// plays its moves on copies in the position's search context (the next-ply
// record, linked to the position as its parent). An analysis that cannot
// settle the question says so by its result (254, or -1 for the 16-bit one);
// none throws texts of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"

struct TProblem;
class TAggregatedTemporaryChessboardRegister;

// A move with its long-notation text.
struct TMoveText {
  TChessMove move{};
  std::string text;
};

// A reply offered to the user, its text and a flag: set when White's only
// mating answer after it is White's threat.
struct TDefenceCandidate {
  TChessMove move{};
  std::string text;
  uint8_t flag = 0;
};

// Same from-square, to-square and promotion kind.
bool SameMove(const TChessMove& a, const TChessMove& b);
// From- and to-square both 0: no move.
bool IsEmptyMove(const TChessMove& move);
// Appends unless the list holds the move already.
void AddMoveText(std::vector<TMoveText>& list, const TChessMove& move, const std::string& text);

// ---- moves on copies ----
// Black's replies of the analyses: when Black is not in check the moves of
// every Black man in square order, then the pass in the modes that allow it;
// in check the king moves and evasions. Pseudo-legal.
void GenerateDefenceReplies(TChessboard* position, TMoveList& replies);
// White's moves likewise (every White man in square order, or the evasions).
void GenerateWhiteReplies(TChessboard* position, TMoveList& moves);
// Plays Black's move on the position's next-ply record: 0 illegal, 1 made,
// -1 made and the move refutes White's line by itself. `copy` gets the record.
int MakeBlackMoveOnCopy(TChessboard* position, const TChessMove& move, TChessboard** copy);
// White's move likewise: 0 illegal, 1 made.
int MakeWhiteMoveOnCopy(TChessboard* position, const TChessMove& move, TChessboard** copy);
// White to move: does White mate within three plies? One ply left: mate in
// one; more than three: searched on a further copy limited to three plies.
bool WhiteMatesInTwo(TChessboard* position);
// Long-notation text of a move about to be played on `position` (the man that
// moves and a capture mark that counts an en passant capture).
std::string MoveTextOn(const TChessboard* position, const TChessMove& move);

// ---- registers ----
// The temporary register a problem's searches use (null when it has none).
TAggregatedTemporaryChessboardRegister* ProblemTemporaryRegister(const TProblem* problem);
// The board-implied rights test: no en passant capture is open and the
// castling rights are those the men on their home squares suggest. Positions
// that fail are neither looked up in nor stored into the registers.
bool HasBoardImpliedRights(const TChessboard* position);
// White to move: the problem's temporary register knows a mate within the
// position's plies (under its heuristic words).
bool IsMateKnownInTemporaryRegister(TChessboard* position);

// ---- the analyses ----
// Exactly one Black reply escapes a mate in at most four moves (a reply that
// refutes by itself escapes): true and the reply in `move`.
bool FindOnlyReplyAvoidingFastMate(TChessboard* position, TChessMove* move);
// The temporary register already knows White's mate after Black's `move`.
bool IsMateKnownAfterBlackMove(TChessboard* position, const TChessMove& move);
// Black's replies judged by what earlier solves left in the temporary
// register, with short searches where it is silent (at least 3 plies left).
// 0 a defence exists (`list` holds the defences), 1 every reply loses
// (`list` holds the replies with the longest mate), 254 undecided.
uint8_t AnalyseDefencesByRegister(TChessboard* position, std::vector<TMoveText>& list, bool exact);
// Black's replies judged by the precalculated endgame data: -1 undecided,
// 0 a defence exists, else the plies of White's longest forced mate. `list`
// holds the reply with the longest mate first; in exact mode also every other
// reply whose mate is longer than the plies left.
int16_t AnalyseDefencesByPrecalculatedData(TChessboard* position, std::vector<TMoveText>& list, bool exact);
