#include "problems/fen.h"

#include <cstring>
#include <string_view>

#include "engine/position/chessboard_id.h"
#include "engine/position/movegen.h"
#include "platform/solver_error.h"

namespace {

constexpr Square kWhiteKingHome = 4, kBlackKingHome = 60;

// ---- castling and en passant, derived from the line ----

Square CornerOf(bool white, bool kingSide) {
  if (white) return kingSide ? 7 : 0;
  return kingSide ? 63 : 56;
}

// The side's king and the wing's rook stand at home here and in the line's
// root position, and no move of the line ended on either square.
bool HoldsCastlingRight(const TChessboard* position, bool white, bool kingSide) {
  const Square king = white ? kWhiteKingHome : kBlackKingHome;
  const Square corner = CornerOf(white, kingSide);
  const FigureCode kingCode = white ? WHITE_KING : BLACK_KING;
  const FigureCode rookCode = white ? WHITE_ROOK : BLACK_ROOK;
  const TChessboard* root = CastlingRootPosition(position);
  if (position->m_aBoard[king] != kingCode || root->m_aBoard[king] != kingCode) return false;
  if (position->m_aBoard[corner] != rookCode || root->m_aBoard[corner] != rookCode) return false;
  return !DidLineMoveEndOn(position, king) && !DidLineMoveEndOn(position, corner);
}

// The four rights in FEN order: K, Q, k, q.
struct TCastlingRight {
  char letter;
  bool white;
  bool kingSide;
};
constexpr TCastlingRight kCastlingRights[4] = {
    {'K', true, true}, {'Q', true, false}, {'k', false, true}, {'q', false, false}};

// The square a double step of the side not to move passed over, or NO_SQUARE.
Square EnPassantSquare(const TChessboard* position) {
  if (position->m_pParent == nullptr) return NO_SQUARE;
  const TChessMove& move = position->m_LastMove;
  if (move.From > 63 || move.To > 63) return NO_SQUARE;
  const FigureCode moved = position->m_aBoard[move.To];
  if (position->IsWhiteToMove()) {
    if (moved == BLACK_PAWN && move.From - move.To == 16) return static_cast<Square>(move.To + 8);
  } else {
    if (moved == WHITE_PAWN && move.To - move.From == 16) return static_cast<Square>(move.From + 8);
  }
  return NO_SQUARE;
}

// ---- writing ----

void AppendPlacement(const TChessboard* position, std::string& out) {
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const FigureCode code = position->m_aBoard[MakeSquare(file, rank)];
      if (code == 0) {
        ++run;
        continue;
      }
      if (run > 0) out += static_cast<char>('0' + run);
      run = 0;
      out += FigureCodeToFENLetter(code);
    }
    if (run > 0) out += static_cast<char>('0' + run);
    if (rank > 0) out += '/';
  }
}

void AppendCastling(const TChessboard* position, std::string& out) {
  const size_t start = out.size();
  for (const TCastlingRight& right : kCastlingRights)
    if (HoldsCastlingRight(position, right.white, right.kingSide)) out += right.letter;
  if (out.size() == start) out += '-';
}

void AppendEnPassant(const TChessboard* position, std::string& out) {
  const Square square = EnPassantSquare(position);
  if (square == NO_SQUARE) {
    out += '-';
    return;
  }
  out += static_cast<char>('a' + FileOf(square));
  out += static_cast<char>('1' + RankOf(square));
}

int ComputedFullMoveNumber(const TChessboard* position) {
  return (static_cast<int>(position->m_shLinePlies) - static_cast<int>(position->m_shPliesLeft)) / 2 + 1;
}

std::string BuildFEN(const TChessboard* position, bool placementOnly, uint16_t fullMoveNumber) {
  std::string out;
  out.reserve(kFenMaxLength);
  AppendPlacement(position, out);
  if (placementOnly) return out;
  out += position->IsWhiteToMove() ? " w " : " b ";
  AppendCastling(position, out);
  out += ' ';
  AppendEnPassant(position, out);
  out += " 0 ";
  out += std::to_string(fullMoveNumber != 0 ? fullMoveNumber : ComputedFullMoveNumber(position));
  return out;
}

// ---- reading ----

void Fail(std::string* failure, std::string text) {
  if (failure) *failure = std::move(text);
}

std::string CharacterText(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
}

std::string_view StripBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads a placement, rank 8 first, into 64 board bytes (already empty).
class TPlacementReader {
 public:
  TPlacementReader(FigureCode* board, std::string* failure) : m_pBoard(board), m_pFailure(failure) {}

  bool Read(std::string_view placement) {
    if (placement.find('{') != std::string_view::npos) return Refuse("Invalid FEN: unexpected '{'.");
    if (placement.find('/') == std::string_view::npos) return Refuse("Invalid FEN: no '/' between ranks.");
    for (const char c : placement)
      if (!ReadCharacter(c)) return false;
    if (m_nRank != 0) return Refuse("Invalid FEN: fewer than 8 ranks.");
    return CheckRankComplete();
  }

 private:
  bool ReadCharacter(char c) {
    if (c == '/') return NextRank();
    if (m_nFile >= 8) return Refuse(RankText() + " has more than 8 squares.");
    if (c >= '1' && c <= '8') {
      m_nFile += c - '0';
      return m_nFile <= 8 || Refuse(RankText() + " has more than 8 squares.");
    }
    if (c == '0' || c == '9') return Refuse("Invalid FEN: empty-square count " + CharacterText(c) + " (1 to 8 allowed).");
    if (!IsAsciiLetter(c)) return Refuse("Invalid FEN: unexpected character " + CharacterText(c) + ".");
    return PutMan(c);
  }

  bool PutMan(char letter) {
    uint8_t kind;
    try {
      kind = FigureLetterToPieceCode(letter);
    } catch (const SolverError& e) {
      return Refuse(e.Message());
    }
    const FigureCode colour = letter < 'a' ? WHITE : BLACK;
    m_pBoard[MakeSquare(m_nFile, m_nRank)] = static_cast<FigureCode>(colour | kind);
    ++m_nFile;
    return true;
  }

  bool NextRank() {
    if (!CheckRankComplete()) return false;
    if (m_nRank == 0) return Refuse("Invalid FEN: more than 8 ranks.");
    --m_nRank;
    m_nFile = 0;
    return true;
  }

  bool CheckRankComplete() {
    return m_nFile == 8 || Refuse(RankText() + " has fewer than 8 squares.");
  }

  std::string RankText() const { return "Invalid FEN: rank " + std::to_string(m_nRank + 1); }

  bool Refuse(std::string text) {
    Fail(m_pFailure, std::move(text));
    return false;
  }

  FigureCode* m_pBoard;
  std::string* m_pFailure;
  int m_nRank = 7;
  int m_nFile = 0;
};

// Rights the text grants: the letters K Q k q anywhere after the first blank;
// a placement alone grants all four.
bool GrantsRight(std::string_view text, char letter) {
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return true;
  return text.find(letter, blank + 1) != std::string_view::npos;
}

// Start of the field after the next run of blanks at or after `from`.
size_t NextFieldStart(std::string_view text, size_t from) {
  const size_t blank = text.find(' ', from);
  if (blank == std::string_view::npos) return std::string_view::npos;
  return text.find_first_not_of(' ', blank);
}

// The third run of blanks (before the en passant field) exists and is not
// followed by "-".
bool NamesEnPassantSquare(std::string_view text) {
  size_t field = 0;
  for (int run = 0; run < 3 && field != std::string_view::npos; ++run) field = NextFieldStart(text, field);
  return field != std::string_view::npos && text[field] != '-';
}

void ReportUnhonouredFlags(const TChessboard* position, std::string_view text, bool* castlingRestricted,
                           bool* enPassantGiven) {
  bool restricted = false;
  for (const TCastlingRight& right : kCastlingRights)
    restricted |= HoldsCastlingRight(position, right.white, right.kingSide) && !GrantsRight(text, right.letter);
  if (restricted && castlingRestricted) *castlingRestricted = true;
  if (NamesEnPassantSquare(text) && enPassantGiven) *enPassantGiven = true;
}

bool Validate(TChessboard* position, std::string* failure) {
  try {
    position->RecountFiguresAndValidate(true);
    return true;
  } catch (const std::exception& e) {  // SolverError and any other failure of the check
    Fail(failure, e.what());
  }
  return false;
}

}  // namespace

uint8_t FigureLetterToPieceCode(char letter) {
  switch (letter) {
    case 'K': case 'k': return KING;
    case 'P': case 'p': return PAWN;
    case 'B': case 'b': case 'G': case 'g': return BISHOP;
    case 'R': case 'r': case 'W': case 'w': return ROOK;
    case 'Q': case 'q': case 'H': case 'h': return QUEEN;
    case 'N': case 'n': case 'S': case 's': return KNIGHT;
    default: throw SolverError(std::string("Unknown figure letter: ") + letter);
  }
}

char FigureCodeToFENLetter(FigureCode code) {
  if (code == WHITE_PAWN) return 'P';
  if (code == BLACK_PAWN) return 'p';
  char letter;
  switch (code & KIND_MASK) {
    case KING: letter = 'K'; break;
    case BISHOP: letter = 'B'; break;
    case ROOK: letter = 'R'; break;
    case QUEEN: letter = 'Q'; break;
    case KNIGHT: letter = 'N'; break;
    default: letter = 'E'; break;  // no man this system knows; never a blank, which would split the fields
  }
  return (code & BLACK) ? static_cast<char>(letter - 'A' + 'a') : letter;
}

std::string GetFENString(const TChessboard* position, bool placementOnly) {
  return BuildFEN(position, placementOnly, 0);
}

char* GetFEN(const TChessboard* position, char* buffer, bool placementOnly, uint16_t fullMoveNumber) {
  const std::string text = BuildFEN(position, placementOnly, fullMoveNumber);
  const size_t length = text.size() < static_cast<size_t>(kFenMaxLength) ? text.size() : kFenMaxLength;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
  return buffer;
}

bool SetPositionFromFEN(TChessboard* position, const char* text, bool* castlingRestricted, bool* enPassantGiven,
                        std::string* failure) {
  if (castlingRestricted) *castlingRestricted = false;
  if (text == nullptr) {
    Fail(failure, "Invalid FEN: empty text.");
    return false;
  }
  const std::string_view stripped = StripBlanks(text);
  const std::string_view placement = stripped.substr(0, stripped.find(' '));
  FigureCode board[64] = {};
  if (!TPlacementReader(board, failure).Read(placement)) return false;
  std::memcpy(position->m_aBoard, board, sizeof(board));
  if (!Validate(position, failure)) return false;
  ReportUnhonouredFlags(position, stripped, castlingRestricted, enPassantGiven);
  return true;
}

bool IsValidFEN(const std::string& text, std::string* failure) {
  // A position without a context is its own root for the castling check.
  TChessboard scratch(false);
  return SetPositionFromFEN(&scratch, text.c_str(), nullptr, nullptr, failure);
}

bool SetBoardFromChessboardId(TChessboard* position, const char* text) {
  if (text == nullptr) return false;
  TChessboardId id;
  if (!ParseChessboardId(&id, text)) return false;
  FigureCode board[64];
  try {
    ChessboardIdToBoard(id, board);
  } catch (...) {
    return false;
  }
  std::memcpy(position->m_aBoard, board, sizeof(board));
  return true;
}
