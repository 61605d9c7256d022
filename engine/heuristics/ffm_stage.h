// The stage window of the forced-mate search and the estimate of the moves a
// mate needs, from which the window is set up.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

// The dialog's name of a stage 2..9 ("check+excps" .. "#5"); "" otherwise.
const char* GetFFMStageName(uint8_t stage);

// Sets FFMStage, m_nFFMStageBase, m_nFFMStageLimit, m_nFFMMode and
// m_nFFMOffset (-1) of the position's context from an estimate: low byte the
// moves expected, high byte stages added to the start stage.
void SetupFFMStageDepths(TChessboard* position, uint16_t estimate);

// The encoded estimate (0: none). w and b: White's and Black's material;
// flights: the black king's flight squares with the king lifted.
uint16_t EstimateMovesToMate(TChessboard* position, uint16_t w, uint16_t b, uint8_t flights);

// Black's material plus 2 per black pawn on the second rank that can move on.
uint16_t CountBlackPromotionThreats(const TChessboard* position, uint16_t b);
// White pawns whose square in front holds no pawn or that can take a black man.
uint8_t CountMobileWhitePawns(const TChessboard* position);
// Adds to `region` every square reachable by king steps from `square` over
// squares without a black man that White does not attack (black king lifted).
void FloodFillBlackKingRegion(TChessboard* position, Square square, TSquareList64* region);
int16_t EstimateWhiteAttackingMaterial(TChessboard* position, uint16_t w);
uint16_t EstimateSpecialEndgame(TChessboard* position, uint16_t w, uint16_t b, uint8_t flights);
// White has a queen and no black man within two steps of the (lifted) black
// king; or more than three White figures and a rook or queen within two steps.
bool IsBlackKingOpenToHeavyPieces(TChessboard* position);
