#include "engine/position/chessboard.h"

#include <array>
#include <cstring>

#include "engine/position/attacks.h"
#include "engine/position/search_context.h"
#include "problems/problem.h"

namespace {

constexpr uint8_t BuildFenToCode(char c) {
  switch (c) {
    case 'K': return WHITE_KING;
    case 'P': return WHITE_PAWN;
    case 'B': return WHITE_BISHOP;
    case 'R': return WHITE_ROOK;
    case 'Q': return WHITE_QUEEN;
    case 'N': return WHITE_KNIGHT;
    case 'k': return BLACK_KING;
    case 'p': return BLACK_PAWN;
    case 'b': return BLACK_BISHOP;
    case 'r': return BLACK_ROOK;
    case 'q': return BLACK_QUEEN;
    case 'n': return BLACK_KNIGHT;
    default: return 0;
  }
}

constexpr char BuildCodeToFen(int code) {
  const bool black = code >= 128;
  switch (code & 0x3F) {
    case 1: return black ? 'k' : 'K';
    case 2: return black ? 'p' : 'P';
    case 4: return black ? 'b' : 'B';
    case 8: return black ? 'r' : 'R';
    case 12: return black ? 'q' : 'Q';
    case 16: return black ? 'n' : 'N';
    default: return black ? 'e' : 'E';
  }
}

struct FenTables {
  uint8_t toCode[256];
  char toLetter[256];
  constexpr FenTables() : toCode(), toLetter() {
    for (int i = 0; i < 256; ++i) {
      toCode[i] = BuildFenToCode(static_cast<char>(i));
      toLetter[i] = BuildCodeToFen(i);
    }
  }
};
constexpr FenTables kFenTables;

constexpr const char* kPawnOnEdgeRank = "Pawns cannot occupy 1st nor 8th line of the chessboard.";
constexpr const char* kIllegalKings = "Illegal number of kings.";
constexpr const char* kBothKingsAttacked = "Both kings attacked.";

}  // namespace

const std::array<uint8_t, 256> FenLetterToFigureCode = [] {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = kFenTables.toCode[i];
  return table;
}();
const std::array<char, 256> FigureCodeToFenLetter = [] {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = kFenTables.toLetter[i];
  return table;
}();

TChessboard::TChessboard(bool bWithContext) {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  ResetFields();
  if (bWithContext) {
    m_pSearchContext = NewSearchContext(this);
    m_pSearchContext->m_State.p.m_pOwnerPosition = this;
    m_pSearchContext->m_State.p.m_pLineStartPosition = this;
  }
}

TChessboard::TChessboard(const TChessboard& other, bool bCloneContext) {
  std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
  m_pSearchContext = nullptr;
  if (bCloneContext && other.m_pSearchContext) m_pSearchContext = CloneSearchContext(other.m_pSearchContext, this);
}

void TChessboard::ResetFields() {
  m_cWhiteKingFile = m_cWhiteKingRank = m_cBlackKingFile = m_cBlackKingRank = static_cast<int8_t>(0xFF);
  std::memset(m_aBoard, 0, sizeof(m_aBoard));
  m_pParent = nullptr;
  m_pProblem = nullptr;
  m_pSearchContext = nullptr;
  m_shLinePlies = 0;
  Heur = 0;
  HeurParams = 0;
  m_shHeurFlags = 0;
  m_shHeurState = HS_ROOT_MARK;
  m_cPass = 1;
  m_cLineState &= static_cast<uint8_t>(~LS_ONE_COLOUR_MASK);
  std::memset(m_aDLFUSquares, 0xFF, sizeof(m_aDLFUSquares));
}

uint8_t* TChessboard::CountOf(FigureCode code) {
  const bool white = IsWhite(code);
  switch (code & KIND_MASK) {
    case PAWN: return white ? &m_nWhitePawns : &m_nBlackPawns;
    case BISHOP: return white ? &m_nWhiteBishops : &m_nBlackBishops;
    case ROOK: return white ? &m_nWhiteRooks : &m_nBlackRooks;
    case QUEEN: return white ? &m_nWhiteQueens : &m_nBlackQueens;
    case KNIGHT: return white ? &m_nWhiteKnights : &m_nBlackKnights;
    default: return nullptr;  // kings and unknown codes are not counted
  }
}

void TChessboard::PutFigure(Square sq, FigureCode code) {
  m_aBoard[sq] = code;
  if (code == 0) return;
  const FigureCode kind = code & KIND_MASK;
  if (kind == KING) {
    if (IsWhite(code)) {
      m_cWhiteKingFile = static_cast<int8_t>(FileOf(sq));
      m_cWhiteKingRank = static_cast<int8_t>(RankOf(sq));
    } else {
      m_cBlackKingFile = static_cast<int8_t>(FileOf(sq));
      m_cBlackKingRank = static_cast<int8_t>(RankOf(sq));
    }
    return;
  }
  uint8_t* count = CountOf(code);
  if (!count) return;
  const uint8_t before = *count;
  ++*count;
  if (!IsWhite(code) || !m_bWhitePieceSquaresValid) return;
  Square* list = nullptr;
  if (kind == ROOK) list = m_aWhiteRookSquares;
  if (kind == BISHOP) list = m_aWhiteBishopSquares;
  if (kind == KNIGHT) list = m_aWhiteKnightSquares;
  if (list && before < 2) list[before] = sq;
  if (kind == QUEEN && before == 0) m_cWhiteQueenSquare = sq;
}

void TChessboard::TakeOutFigure(Square sq) {
  const FigureCode code = m_aBoard[sq];
  m_aBoard[sq] = 0;
  if (code == 0 || (code & KIND_MASK) == KING) return;
  uint8_t* count = CountOf(code);
  if (!count) return;
  const uint8_t before = *count;
  if (before > 0) --*count;
  if (!IsWhite(code) || !m_bWhitePieceSquaresValid || before <= 1) return;
  Square* list = nullptr;
  switch (code & KIND_MASK) {
    case ROOK: list = m_aWhiteRookSquares; break;
    case BISHOP: list = m_aWhiteBishopSquares; break;
    case KNIGHT: list = m_aWhiteKnightSquares; break;
    default: break;
  }
  if (list && list[0] == sq) list[0] = list[1];
}

void TChessboard::SetBlackKingEdgeDistance() {
  int distance = 0;
  if (HasBlackKing()) {
    const int byFile = kEdgeDistance[m_cBlackKingFile];
    const int byRank = kEdgeDistance[m_cBlackKingRank];
    distance = byFile < byRank ? byFile : byRank;
  }
  m_shHeurState = static_cast<uint16_t>((m_shHeurState & ~HS_EDGE_DISTANCE_MASK) | (distance << HS_EDGE_DISTANCE_SHIFT));
}

bool TChessboard::Recount(bool bResetHeuristics, const char** failure) {
  m_nWhiteQueens = m_nBlackQueens = m_nWhiteRooks = m_nBlackRooks = m_nWhiteBishops = m_nBlackBishops = 0;
  m_nWhiteKnights = m_nBlackKnights = m_nWhitePawns = m_nBlackPawns = 0;
  m_bWhitePieceSquaresValid = 1;
  int whiteKings = 0, blackKings = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = m_aBoard[sq];
    const int rank = RankOf(static_cast<Square>(sq));
    switch (code) {
      case WHITE_KING:
      case BLACK_KING:
        PutFigure(static_cast<Square>(sq), code);
        ++(code == WHITE_KING ? whiteKings : blackKings);
        break;
      case WHITE_PAWN:
      case BLACK_PAWN:
        if (rank == 0 || rank == 7) {
          *failure = kPawnOnEdgeRank;
          return false;
        }
        ++(code == WHITE_PAWN ? m_nWhitePawns : m_nBlackPawns);
        break;
      case BLACK_BISHOP: ++m_nBlackBishops; break;
      case BLACK_ROOK: ++m_nBlackRooks; break;
      case BLACK_QUEEN: ++m_nBlackQueens; break;
      case BLACK_KNIGHT: ++m_nBlackKnights; break;
      case WHITE_BISHOP:
        if (m_bWhitePieceSquaresValid &&
            (m_nWhiteBishops >= 2 ||
             (m_nWhiteBishops == 1 && SquareColour(m_aWhiteBishopSquares[0]) == SquareColour(static_cast<Square>(sq)))))
          m_bWhitePieceSquaresValid = 0;
        if (m_bWhitePieceSquaresValid) m_aWhiteBishopSquares[m_nWhiteBishops] = static_cast<Square>(sq);
        ++m_nWhiteBishops;
        break;
      case WHITE_ROOK:
      case WHITE_KNIGHT: {
        uint8_t& count = code == WHITE_ROOK ? m_nWhiteRooks : m_nWhiteKnights;
        Square* list = code == WHITE_ROOK ? m_aWhiteRookSquares : m_aWhiteKnightSquares;
        if (m_bWhitePieceSquaresValid && count >= 2) m_bWhitePieceSquaresValid = 0;
        if (m_bWhitePieceSquaresValid) list[count] = static_cast<Square>(sq);
        ++count;
        break;
      }
      case WHITE_QUEEN:
        if (m_bWhitePieceSquaresValid && m_nWhiteQueens >= 1) m_bWhitePieceSquaresValid = 0;
        if (m_bWhitePieceSquaresValid) m_cWhiteQueenSquare = static_cast<Square>(sq);
        ++m_nWhiteQueens;
        break;
      default: break;  // empty squares, marked pawns and unknown codes are skipped
    }
  }
  if (whiteKings != 1 || blackKings != 1) {
    *failure = kIllegalKings;
    return false;
  }
  const bool bothInCheck = !UpdateCheckInfo();
  m_cLineState &= static_cast<uint8_t>(~(LS_WHITE_CAPTURED_MASK | LS_BLACK_CAPTURED_MASK));
  if (bothInCheck) {
    *failure = kBothKingsAttacked;
    return false;
  }
  if (bResetHeuristics) {
    Heur = 0;
    m_shHeurFlags = 0;
  }
  return true;
}

bool TChessboard::RecountFigures(bool bResetHeuristics) {
  const char* failure = nullptr;
  return Recount(bResetHeuristics, &failure);
}

bool TChessboard::RecountFiguresAndValidate(bool bResetHeuristics) {
  const char* failure = nullptr;
  if (!Recount(bResetHeuristics, &failure)) throw SolverError(failure);
  return true;
}

bool TChessboard::UpdateCheckInfo() {
  m_cWhiteKingChecker = HasWhiteKing() ? ListBlackFiguresAttackingSquare(this, WhiteKingSquare()) : NO_CHECKER;
  m_cBlackKingChecker = HasBlackKing() ? ListWhiteFiguresAttackingSquare(this, BlackKingSquare()) : NO_CHECKER;
  if (IsWhiteInCheck() && IsBlackInCheck()) return false;
  SetBlackKingEdgeDistance();
  return true;
}

void TChessboard::SetInitialGamePosition() {
  static constexpr FigureCode kBackRank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  for (int file = 0; file < 8; ++file) {
    m_aBoard[MakeSquare(file, 0)] = WHITE | kBackRank[file];
    m_aBoard[MakeSquare(file, 1)] = WHITE_PAWN;
    m_aBoard[MakeSquare(file, 6)] = BLACK_PAWN;
    m_aBoard[MakeSquare(file, 7)] = BLACK | kBackRank[file];
  }
  m_cWhiteKingFile = 4;
  m_cWhiteKingRank = 0;
  m_cBlackKingFile = 4;
  m_cBlackKingRank = 7;
  m_cWhiteKingChecker = m_cBlackKingChecker = NO_CHECKER;
}

void TChessboard::MirrorBoardVertically() {
  FigureCode mirrored[64];
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode c = m_aBoard[MakeSquare(FileOf(static_cast<Square>(sq)), 7 - RankOf(static_cast<Square>(sq)))];
    mirrored[sq] = c == 0 ? 0 : static_cast<FigureCode>((c & 0x7F) + 0x40);
  }
  std::memcpy(m_aBoard, mirrored, sizeof(m_aBoard));
}

bool TChessboard::MirrorBoardFiles() {
  auto at = [this](const char* name) { return m_aBoard[MakeSquare(name[0] - 'a', name[1] - '1')]; };
  const bool whiteCastling = (at("e1") == WHITE_KING || at("d1") == WHITE_KING) &&
                             (at("a1") == WHITE_ROOK || at("h1") == WHITE_ROOK);
  const bool blackCastling = (at("e8") == BLACK_KING || at("d8") == BLACK_KING) &&
                             (at("a8") == BLACK_ROOK || at("h8") == BLACK_ROOK);
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 4; ++file) std::swap(m_aBoard[MakeSquare(file, rank)], m_aBoard[MakeSquare(7 - file, rank)]);
  RecountFiguresAndValidate(true);
  if (m_pProblem) OnProblemPositionMirroredFiles(m_pProblem, this);
  return !(whiteCastling || blackCastling);
}

TFigureLift::TFigureLift(TChessboard* position, Square sq)
    : m_pPosition(position), m_sq(sq), m_code(position->m_aBoard[sq]) {
  position->TakeOutFigure(sq);  // a king leaves its square but keeps its king fields
}

TFigureLift::~TFigureLift() {
  if (m_code != 0) m_pPosition->PutFigure(m_sq, m_code);
}

namespace {
void PlaceKing(TChessboard* p, Square sq, FigureCode king) {
  p->m_aBoard[sq] = king;
  if (IsWhite(king)) {
    p->m_cWhiteKingFile = static_cast<int8_t>(FileOf(sq));
    p->m_cWhiteKingRank = static_cast<int8_t>(RankOf(sq));
  } else {
    p->m_cBlackKingFile = static_cast<int8_t>(FileOf(sq));
    p->m_cBlackKingRank = static_cast<int8_t>(RankOf(sq));
  }
}
}  // namespace

TFigureMoveLift::TFigureMoveLift(TChessboard* position, Square from, Square to, uint8_t promotionKind)
    : m_pPosition(position), m_from(from), m_to(to), m_moved(position->m_aBoard[from]),
      m_captured(position->m_aBoard[to]), m_placed(m_moved) {
  const bool promotes = (m_moved == WHITE_PAWN && RankOf(to) == 7) || (IsBlackPawn(m_moved) && RankOf(to) == 0);
  if (promotes) {
    const uint8_t kind = (promotionKind & KIND_MASK) ? (promotionKind & KIND_MASK) : QUEEN;
    m_placed = static_cast<FigureCode>((m_moved & (WHITE | BLACK)) | kind);
  }
  if (m_captured) position->TakeOutFigure(to);
  if ((m_moved & KIND_MASK) == KING) {
    position->m_aBoard[from] = 0;
    PlaceKing(position, to, m_moved);
    return;
  }
  position->TakeOutFigure(from);
  position->PutFigure(to, m_placed);
}

TFigureMoveLift::~TFigureMoveLift() {
  if ((m_moved & KIND_MASK) == KING) {
    m_pPosition->m_aBoard[m_to] = 0;
  } else {
    m_pPosition->TakeOutFigure(m_to);
  }
  if (m_captured) m_pPosition->PutFigure(m_to, m_captured);
  if ((m_moved & KIND_MASK) == KING) {
    PlaceKing(m_pPosition, m_from, m_moved);
  } else {
    m_pPosition->PutFigure(m_from, m_moved);
  }
}

TChessboard* FindRootPosition(TChessboard* position) {
  while (position->m_pParent) position = position->m_pParent;
  return position;
}

const TChessboard* FindRootPosition(const TChessboard* position) {
  while (position->m_pParent) position = position->m_pParent;
  return position;
}
