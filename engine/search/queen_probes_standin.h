// Services of other subsystems that the queen probes call, kept to what the
// probes need until those subsystems are in.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "engine/search/queen_probes.h"

// Fills bytes 0 and 3 of the zugzwang-triangle squares for the queen's square
// (byte 3: the queen's square when the reflection of the Black king through
// it is on the board, holds no White man and the way to it is empty; byte 0:
// that reflection when byte 3 is set and the first Black man from the queen
// toward the king is a rook); the other squares are 0xFF.
void FindSquaresBeyondSquareFromBlackKing(const TChessboard* position, Square queen,
                                          TZugzwangTriangleRecord* record);

// Black to move after a queen move: every legal Black reply is mated at once
// or leads (entry in the tree) to a White turn for which FindQueenLineToBoard
// holds with one ply less.
bool FindQueenLineToBoardAllReplies(TChessboard* position, int8_t plies, TQueenLineTree* tree,
                                    const uint8_t* target, bool lastMoveByKing, bool singleReply);
