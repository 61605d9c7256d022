// Small operations on the chess model that the window's commands share: the
// long text of a move, comparing and mirroring variants, the per-problem
// lists of taken-back moves, accessors of the problem record, the
// stipulation text, the paths of a position's solved-problems records and a
// few utilities.
//
// Variant comparisons (VariantMoveEquals, VariantsEqual, AreNamedMapsEqual)
// live with the undo stacks, which need them: storage/registers/undo_snapshots.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/position/chessboard_id.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"
#include "problems/variants.h"
#include "storage/registers/undo_snapshots.h"

// ---- moves and variants ----

// The move's long notation: "Ng1-f3", "e5:d6", "e7-e8Q", "0-0", "0-0-0".
// With a board (the position before the move) castling, captures (":") and
// the moving man's letter are written; without one, only the squares with
// "-" and the promotion letter. Empty for a square off the board.
std::string FormatMoveLongNotation(const TChessMove& move, const TChessboard* board = nullptr);
// The same text on the standard output.
void PrintMoveLongNotation(const TChessMove& move, const TChessboard* board = nullptr);

// From square, to square or promotion kind differ.
bool MovesDiffer(const TChessMove& a, const TChessMove& b);

// With compareNames the names must be equal; then the same number of moves
// and, pair by pair, the same move text and comment.
bool VariantTextsEqual(const TVariant& a, const TVariant& b, bool compareNames);

// The comment of the move at index (int16_t)(startPlies - remainingPliesPlusOne);
// an index outside the list gives an empty text. With the plies of the shown
// position this is the comment of the last move played.
std::string GetVariantMoveComment(const std::vector<TVariantMove>& moves, uint16_t startPlies,
                                  uint16_t remainingPliesPlusOne);
const std::string& GetVariantMoveText(const TVariantMove& move);
const std::vector<TVariantMove>& GetVariantMoves(const TVariant& variant);

// Left-right mirror image of a variant: files a<->h, b<->g, c<->f, d<->e in
// the squares and in the lower-case letters a-h of the texts. A castling move
// (text beginning with "0") cannot be mirrored: it and every move after it are
// removed and the result is false.
bool MirrorVariant(TVariant& variant);
// MirrorVariant on every variant; true when none was cut.
bool MirrorAllVariants(TVariantMap& variants);

// ---- lists of taken-back moves, per problem ----
// Each problem's moves taken back on the board, the next one to redo last.
// The solving threads keep them in step as well as the window, so the lists
// have a lock; every call takes it for its own step.

struct TRedoEntry {
  TChessMove move;
  std::string text;  // the move's notation
};
using TRedoList = std::vector<TRedoEntry>;

// The problem shown in the window, for the id -1; none installed answers -1.
using TDisplayedProblemIdSource = int32_t (*)();
void SetDisplayedProblemIdSource(TDisplayedProblemIdSource source);

// A copy of the problem's list (-1: the displayed problem).
TRedoList GetRedoList(int32_t problemId);
void SetRedoList(int32_t problemId, TRedoList list);
void AppendRedoEntry(int32_t problemId, TRedoEntry entry);
// The next move to redo; nothing for an empty list.
std::optional<TRedoEntry> NewestRedoEntry(int32_t problemId);
// Removes the next move to redo; false for an empty list.
bool DropNewestRedoEntry(int32_t problemId);
void ClearRedoList(int32_t problemId);
// Empties the lists of every problem (a file is opened, problems added or removed).
void ClearAllRedoLists();

// A move was just played on the board of the problem (-1: the displayed
// problem): when it is the next move to redo (same from, to and promotion
// kind) that entry goes, any other move empties the list; an empty list stays.
void SyncRedoListWithMove(const TChessMove& move, int32_t problemId);

// ---- the problem record ----

// "#n" with n = (plies + 1) / 2 for a direct mate, "s#n" with n = plies / 2
// for a selfmate, empty for a position without stipulation; any other kind
// throws SolverError("Only mate problems (type=1) supported currently.").
std::string GetStipulationText(const TProblem& problem);
// Kind 4 (a played line without stipulation) also sets both plies fields to 255.
void SetProblemKind(TProblem& problem, uint8_t kind);
uint8_t GetProblemKind(const TProblem& problem);
// Stipulation plies and working plies := 2n + 1.
void SetSelfmateMoves(TProblem& problem, uint16_t n);
// Working plies := stipulation plies.
void RestoreProblemWorkingPlies(TProblem& problem);
// Empties the first moves the Black-defence search refills.
void ClearProblemSearchList(TProblem& problem);
uint8_t GetProblemThreadCount(const TProblem& problem);
// The last position of the played line, else the start position.
TChessboard* GetProblemWorkingPosition(const TProblem& problem);

// Whether the current problem's sort indications differ from those of its
// saved state: different numbers of entries differ; two empty sets are
// equal; else the entries are walked in order in both and compared by their
// lists of indications (same count, equal records); the keys are not compared.
bool IsSortIndicationsChanged(const TSortIndications& current, const TSortIndications& saved);

// ---- solved-problems records of a position ----
// <start folder>/SolvedProblemsDB/<id text>.<letter-case code>.cspdb and .cpdb;
// the letter-case code tells apart identifiers that differ only in the case
// of letters (empty when the identifier has no letter).
std::string GetCspdbPath(const TChessboardId& id);
std::string GetCpdbPath(const TChessboardId& id);

// ---- utilities ----

// Clears the list, then appends the pieces of the text between separators:
// an empty piece between two separators counts, an empty last piece does
// not; an empty text gives no piece. The separator is an ASCII character, so
// UTF-8 texts split correctly.
void SplitWideString(const std::string& text, std::vector<std::string>& pieces, char separator);

// 64 square lists, each empty.
void MakeSquareListTable(std::array<TSquareList, 64>& table);

// The 16-bit marker of a missing value.
constexpr int16_t GetNoValueMarker() { return -32768; }

// Lets the window handle its waiting events (a long command on the window's
// thread calls it); the window installs the pump, none does nothing.
using TMessagePump = void (*)();
void SetMainWindowMessagePump(TMessagePump pump);
void PumpMainWindowMessages();
