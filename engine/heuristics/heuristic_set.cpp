#include "engine/heuristics/heuristic_set.h"

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace {

// Used when a position without a search context carries heuristics.
const THeuristicParams kDefaultParams{};

uint32_t Bit(bool value) { return value ? 1u : 0u; }
uint32_t SignExtended(int8_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value)); }

// The position the DLFU ordinals are counted on.
const TChessboard* DLFURootPosition(const TChessboard* position) {
  const TProblem* problem = position->m_pProblem;
  if (problem != nullptr && problem->m_bSolvingFromCurrentPosition.load(std::memory_order_relaxed))
    return FindRootPosition(position);
  const TSearchState::Plain& state = position->m_pSearchContext->m_State.p;
  if (state.m_pLineStartPosition != nullptr) return state.m_pLineStartPosition;
  return FindRootPosition(position);
}

bool IsCountedBlackMan(FigureCode code, bool inclPawns) {
  if (!IsBlack(code)) return false;
  return inclPawns || !IsBlackPawn(code);
}

// Number of counted black men on the root board before `square`; the total
// when `square` holds none of them.
uint32_t DLFUOrdinal(const TChessboard* root, Square square, bool inclPawns) {
  uint32_t ordinal = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if (!IsCountedBlackMan(root->m_aBoard[sq], inclPawns)) continue;
    if (sq == square) break;
    ++ordinal;
  }
  return ordinal;
}

uint32_t EncodeDLFUList(const TChessboard* position, const THeuristicParams& p) {
  const TChessboard* root = DLFURootPosition(position);
  const bool inclPawns = p.m_bDLFUInclPawns != 0, atRoot = p.m_bDLFUSetAtRoot != 0;
  uint32_t men = 1u + root->m_nBlackQueens + root->m_nBlackRooks + root->m_nBlackBishops + root->m_nBlackKnights;
  if (inclPawns) men += root->m_nBlackPawns;
  uint32_t a = static_cast<uint32_t>(p.m_bDLFUSetAtRoot) << (men % 32);
  uint32_t moved = 0;
  uint8_t movedBits = 0;
  const int entries = p.m_nDLFU < 8 ? p.m_nDLFU : 8;
  for (int i = 0; i < entries; ++i) {
    const Square s = atRoot ? p.m_sqDLFU[i] : p.m_sqDLFUOrigin[i];
    a |= 1u << (DLFUOrdinal(root, s, inclPawns) % 32);
    if (!atRoot && p.m_sqDLFU[i] != p.m_sqDLFUOrigin[i]) {
      moved = moved * 64 + p.m_sqDLFU[i];
      movedBits = static_cast<uint8_t>(movedBits + 6);
    }
  }
  if (p.m_bDLFUEff) a += 1;
  if (!atRoot) a = movedBits == 0 ? a * 2 + 1 : (a << ((movedBits + 1u) % 32)) + moved;
  return a;
}

// The step of one SH_ bit; bits without parameters leave c unchanged.
uint32_t AppendBitParams(uint32_t c, uint32_t bit, const TChessboard* position, const THeuristicParams& p) {
  const uint16_t state = position->m_shHeurState;
  const uint32_t leftEdgeZone = Bit(state & HS_KING_LEFT_EDGE_ZONE);
  switch (bit) {
    case SH_KEEPKINGONTHEEDGE:
      return c * 16 + 8 * Bit(p.m_bEdgeStrict && !(state & HS_SEA_SNAKE_8000)) + 4 * Bit(p.m_bEdgeAlmostStrict) +
             2 * leftEdgeZone + Bit(p.m_bEdgeInclCorner);
    case SH_ONECOLORPLAYPOSSIBLE:
      return c * 4 + (position->m_cLineState & LS_ONE_COLOUR_MASK);
    case SH_ZUGZWANGTRIANGLES:
      return (c * 64 + SignExtended(p.m_sqTriangle[0])) * 64 + SignExtended(p.m_sqTriangle[1]);
    case SH_KEEPKINGWITHINEXTEDGE:
      return c * 16 + 8 * Bit(p.m_nRelaxOnCaptures) + 4 * Bit(p.m_bEdgeInclCorner) + 2 * Bit(p.m_bExtEdgeStrict) +
             leftEdgeZone;
    case SH_SAVEQUEENROOK:
      return c * 4 + 2 * Bit(p.m_bSaveQueenRookParam) + Bit(state & HS_SAVED_QUEEN_ROOK_A);
    case SH_DONTLOSEANYFIGURES:
      return c * 4 + p.m_nDontLoseInclPawns;
    case SH_ASSERTBLACKKINGSURROUNDED:
      return c * 2 + Bit(p.m_bAssertSurroundedStrict);
    case SH_CAPTUREKNIGHT:
      return c * 2 + Bit(p.m_bCaptureKnightParam);
    case SH_SKIPWORSTWHITEMOVES:
      return c * 2 + 1;
    case SH_KEEPKINGNEARCORNER: {
      const int8_t v = p.m_nCornerMax;
      const auto t = static_cast<int8_t>(v + 1 + (v < 0 ? 1 : 0));
      return c * 8 + SignExtended(t);
    }
    default:
      return c;
  }
}

uint32_t AppendForcedMateParams(uint32_t c, const THeuristicParams& p) {
  const uint32_t e = (c * 8 + p.FFMStage) * 8;
  c = p.m_bFFMCustom ? e * 2 - 18 : (e + SignExtended(p.m_nFFMOffset)) * 2 - 28;
  return c + p.m_bFFMPreliminary;
}

}  // namespace

THeuristicSet GetHeuristicSet(const TChessboard* position) {
  return {position->Heur, position->HeurParams, position->m_shHeurFlags, position->m_shHeurState};
}

void PutHeuristicSet(TChessboard* position, const THeuristicSet& set) {
  position->Heur = set.Heur;
  position->HeurParams = set.HeurParams;
  position->m_shHeurFlags = set.HeurFlags;
  position->m_shHeurState = set.HeurState;
}

THeuristicParams* HeuristicParamsOf(const TChessboard* position) {
  if (position == nullptr || position->m_pSearchContext == nullptr) return nullptr;
  return &position->m_pSearchContext->m_State.p.m_HeurParams;
}

uint32_t ComputeHeurParams(const TChessboard* position) {
  const uint32_t heur = position->Heur;
  if (heur == 0) return 0;
  const THeuristicParams* context = HeuristicParamsOf(position);
  const THeuristicParams& p = context != nullptr ? *context : kDefaultParams;
  const uint32_t a = (heur & SH_DONTLETFIGUREUNBLOCK) && context ? EncodeDLFUList(position, p) : 0;
  uint32_t c = a * 2 + Bit(p.m_bCanApplyDLFUDynamically);
  if (heur & SH_KEYWHITEFIGURE) c = c * 64 + SignExtended(static_cast<int8_t>(p.m_sqKeyWhiteFigure));
  for (uint32_t rest = heur; rest != 0; rest &= rest - 1) c = AppendBitParams(c, rest & (~rest + 1), position, p);
  if (heur & SH_FINDFORCEDMATE) c = AppendForcedMateParams(c, p);
  if (heur & SH_SINGLEQUEENMATE) c = c * 4 + p.m_nSingleQueenMateParam;
  return c;
}

void RecomputeHeurParams(TChessboard* position) { position->HeurParams = ComputeHeurParams(position); }

void SetHeur(TChessboard* position, uint32_t heur) {
  position->Heur = heur;
  RecomputeHeurParams(position);
}

void AddHeurBits(TChessboard* position, uint32_t bits) { SetHeur(position, position->Heur | bits); }

void ClearHeurBits(TChessboard* position, uint32_t bits) { SetHeur(position, position->Heur & ~bits); }

TSavedHeuristicWords::TSavedHeuristicWords(TChessboard* position)
    : m_pPosition(position), m_uHeur(position->Heur), m_uHeurParams(position->HeurParams) {}

TSavedHeuristicWords::~TSavedHeuristicWords() {
  m_pPosition->Heur = m_uHeur;
  m_pPosition->HeurParams = m_uHeurParams;
}
