// The heuristic set of a position: the SH_ word, its packed parameter word
// and the flag and state words, and the rebuilding of the parameter word.
#pragma once

#include <cstdint>

#include "engine/heuristics/heuristic_flags.h"

struct TChessboard;
struct THeuristicParams;

// The four heuristic words of a position, as copied along the ply stack.
struct THeuristicSet {
  uint32_t Heur = 0;        // SH_ bits; 0: no special heuristic
  uint32_t HeurParams = 0;  // ComputeHeurParams of the position
  int16_t HeurFlags = 0;    // flags of the automatic choice
  uint16_t HeurState = 0;   // state bits of make-move and the heuristics
};

THeuristicSet GetHeuristicSet(const TChessboard* position);
void PutHeuristicSet(TChessboard* position, const THeuristicSet& set);

// The parameter word of the position's heuristic set: 0 when Heur is 0, else
// the packing of the DLFU list, the edge, colour, triangle, key-figure and
// forced-mate parameters. The arithmetic is unsigned 32-bit and wraps, so two
// different configurations may share a value: never use it alone as a key.
// A position with a nonzero Heur must have a search context. Reads only.
uint32_t ComputeHeurParams(const TChessboard* position);

// Stores ComputeHeurParams of the position into its HeurParams.
void RecomputeHeurParams(TChessboard* position);

// Writers of Heur that keep HeurParams in step.
void SetHeur(TChessboard* position, uint32_t heur);
void AddHeurBits(TChessboard* position, uint32_t bits);
void ClearHeurBits(TChessboard* position, uint32_t bits);

// The heuristic parameters of the position's search context; null without one.
THeuristicParams* HeuristicParamsOf(const TChessboard* position);

// Saves Heur and HeurParams of a position for a temporary change and puts
// both back when it goes out of scope.
class TSavedHeuristicWords {
 public:
  explicit TSavedHeuristicWords(TChessboard* position);
  ~TSavedHeuristicWords();
  TSavedHeuristicWords(const TSavedHeuristicWords&) = delete;
  TSavedHeuristicWords& operator=(const TSavedHeuristicWords&) = delete;

 private:
  TChessboard* m_pPosition;
  uint32_t m_uHeur;
  uint32_t m_uHeurParams;
};
