// Reader of a problem's body in a ".cp" file: from after "{" to "}" the
// description, the position (men lists or FEN), the played line and the
// answer and expected-order lists. Errors are thrown as SolverError.
#pragma once

#include <string>

#include "engine/position/chessboard.h"
#include "problems/cp_lexer.h"

struct TProblem;

// A played line may not run the start position's ply counter below zero.
constexpr int kMaxPlayedLinePlies = 255;

// Reads the body after its "{" and leaves the cursor after the closing "}".
// utf8: the file carries the "UTF-8" marker (else texts are Windows-1250).
void ParseProblemBody(TProblem* problem, TLexCursor& cursor, bool utf8);

// One move of a played line ("e2-e4", "Ng1:f3", "e7-e8Q", "0-0", "0-0-0").
// False, with the cursor put back, when the next lexem cannot start a move.
bool ParseMove(TLexCursor& cursor, TChessMove* move, bool whiteToMove);

// A text of the file in UTF-8: checked when the file is UTF-8, else decoded
// from Windows-1250.
std::string DecodeFileText(const std::string& raw, bool utf8);
