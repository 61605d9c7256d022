#include "problems/problem_body.h"

#include <algorithm>

#include "engine/position/perft.h"
#include "engine/position/board_moves.h"
#include "engine/position/search_context.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/fen.h"
#include "problems/problem.h"

namespace {

// The body's list that answer items go to.
enum class TBodyList { None, Answer, Expected };

std::string Upper(const std::string& text) { return ToUpperAscii(text); }

void ExpectLexem(TLexCursor& cursor, const char* wanted, const char* error) {
  if (NextLexemLine(cursor, true, false) != wanted) throw SolverError(std::string(error));
}

bool IsDescriptionKeyword(const std::string& keyword) {
  return keyword == "D" || keyword == "DESC" || keyword == "DESCRIPTION";
}

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rest of the line as raw text; the cursor moves past its line feed.
std::string TakeRestOfLine(TLexCursor& cursor) {
  const std::string_view rest = cursor.Rest();
  const size_t lf = rest.find('\n');
  std::string line(rest.substr(0, lf));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  cursor.m_pPos += lf == std::string_view::npos ? rest.size() : lf + 1;
  return line;
}

// One description line per keyword; a second line continues the text, so a
// description holding line breaks comes back as it was written.
std::string ReadDescriptions(TProblem* problem, TLexCursor& cursor, bool utf8) {
  std::string keyword = Upper(NextIdentifier(cursor));
  bool first = true;
  while (IsDescriptionKeyword(keyword)) {
    ExpectLexem(cursor, ":", "Colon ':' expected after description identifier.");
    const std::string line = TrimSpaces(DecodeFileText(TakeRestOfLine(cursor), utf8));
    problem->m_sDescription = first ? line : problem->m_sDescription + "\n" + line;
    first = false;
    keyword = Upper(NextIdentifier(cursor));
  }
  return keyword;
}

// Square of a file letter and rank digit (either case); false outside a1..h8.
bool ReadSquare(char file, char rank, Square* square) {
  const char f = (file >= 'a' && file <= 'z') ? static_cast<char>(file - 32) : file;
  if (f < 'A' || f > 'H' || rank < '1' || rank > '8') return false;
  *square = MakeSquare(f - 'A', rank - '1');
  return true;
}

void PlaceMan(TChessboard* position, const std::string& man, FigureCode colour, const char* side) {
  FigureCode kind;
  if (man.size() == 3)
    kind = FigureLetterToPieceCode(man[0]);
  else if (man.size() == 2)
    kind = PAWN;
  else
    throw SolverError(std::string(side) + " figure specification is invalid: " + man);
  Square square;
  if (!ReadSquare(man[man.size() - 2], man[man.size() - 1], &square))
    throw SolverError(std::string(side) + " figure position is invalid: " + man);
  if (position->m_aBoard[square] != 0) {
    const char name[3] = {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square)), 0};
    throw SolverError(std::string("Square ") + name + " already occupied.");
  }
  position->m_aBoard[square] = static_cast<FigureCode>(kind | colour);
}

// "MOVES:" plays from the initial game array; "MOVESFROMPOSITION:" (written
// for a start position of another kind) from the position just read.
bool IsPlayedLineKeyword(const std::string& keyword) {
  return keyword == "MOVES" || keyword == "MOVESFROMPOSITION";
}

TBodyList ListOfKeyword(const std::string& keyword, uint32_t* flags) {
  if (keyword == "SOLUTION" || keyword == "ANSWER" || keyword == "A") {
    *flags |= OPT_ANSWER_GIVEN;
    return TBodyList::Answer;
  }
  if (keyword == "EXPECTEDSORTWHITEMOVES" || keyword == "SWM") {
    *flags |= OPT_EXPECTEDSORTWHITEMOVES;
    return TBodyList::Expected;
  }
  if (keyword == "EXPECTEDSORTWHITEMOVESONLY") {
    *flags |= OPT_EXPECTEDSORTWHITEMOVES | OPT_EXPECTEDSORTWHITEMOVESONLY;
    return TBodyList::Expected;
  }
  return TBodyList::None;
}

// An empty list ends at once: at "}" or at the keyword (with its ":") of
// what follows the list, so every position can be written as men lists.
bool EndsMenListAtOnce(const TLexCursor& cursor, bool white) {
  if (IsCloseBraceNext(cursor)) return true;
  TLexCursor ahead = cursor;
  const std::string word = Upper(NextLexem(ahead, false, false));
  if (NextLexem(ahead, false, false) != ":") return false;
  if (white) return word == "B" || word == "BL" || word == "BLACK";
  uint32_t ignored = 0;
  return IsPlayedLineKeyword(word) || ListOfKeyword(word, &ignored) != TBodyList::None;
}

// Men separated by ","; returns the lexem that ended the list.
std::string ReadMen(TChessboard* position, TLexCursor& cursor, FigureCode colour, const char* side) {
  if (EndsMenListAtOnce(cursor, colour == WHITE)) return NextLexemLine(cursor, true, false);
  for (;;) {
    PlaceMan(position, Upper(NextIdentifier(cursor)), colour, side);
    std::string next = NextLexemLine(cursor, true, false);
    if (next != ",") return next;
  }
}

std::string ReadMenLists(TChessboard* position, TLexCursor& cursor) {
  ExpectLexem(cursor, ":", "Colon ':' expected after white figures identifier.");
  std::fill(std::begin(position->m_aBoard), std::end(position->m_aBoard), FigureCode{0});
  const std::string ended = Upper(ReadMen(position, cursor, WHITE, "White"));
  if (ended != "B" && ended != "BL" && ended != "BLACK")
    throw SolverError("Black figures identifier expected (B, BL or BLACK).");
  ExpectLexem(cursor, ":", "Colon expected after black figures identifier.");
  return ReadMen(position, cursor, BLACK, "Black");
}

std::string ReadFen(TChessboard* position, TLexCursor& cursor) {
  ExpectLexem(cursor, ":", "Colon ':' expected after FEN identifier.");
  const std::string word = NextFENWord(cursor);
  bool castlingRestricted = false, enPassantGiven = false;
  if (word.empty() || !SetPositionFromFEN(position, word.c_str(), &castlingRestricted, &enPassantGiven))
    throw SolverError("Improper FEN code");
  return NextLexemLine(cursor, true, false);
}

// The legal move of the side to move that the parsed move names, or throws.
TChessMove FindLegalMove(TChessboard* position, const TChessMove& parsed, const std::string& text) {
  TMoveList legal;
  ListLegalMoves(position, &legal);
  for (const TChessMove& m : legal)
    if (m.From == parsed.From && m.To == parsed.To && m.PromotionKind() == parsed.PromotionKind()) return m;
  throw SolverError(std::string("Illegal move in the played line: ") + text);
}

// Plays the line on the start position's ply stack; returns the lexem after it.
std::string ReadPlayedLine(TProblem* problem, TLexCursor& cursor, bool fromInitialArray) {
  ExpectLexem(cursor, ":", "Colon expected after Moves section start.");
  problem->m_shPlies = kMaxPlayedLinePlies;
  TChessboard* start = problem->StartPosition();
  if (fromInitialArray) start->SetInitialGamePosition();
  start->m_shPliesLeft = start->m_shLinePlies = kMaxPlayedLinePlies;
  start->RecountFiguresAndValidate(true);
  problem->m_pCurrentPosition = start;
  TChessboard* current = start;
  bool white = true;
  TChessMove parsed;
  std::string text;
  for (;;) {
    const TLexCursor before = cursor;
    if (!ParseMove(cursor, &parsed, white)) break;
    text = std::string(before.m_pPos, cursor.m_pPos);
    if (current->m_shPliesLeft == 0)
      throw SolverError("Played line too long: more than 255 plies.");
    TChessMove move = FindLegalMove(current, parsed, TrimSpaces(text));
    TChessboard* next = CopyToNextPly(current);
    const uint8_t made = white ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move, 0);
    if (made == 0) throw SolverError(std::string("Illegal move in the played line: ") + TrimSpaces(text));
    current = next;
    problem->m_pCurrentPosition = current;
    white = !white;
  }
  return NextLexemLine(cursor, true, false);
}

bool ReadSquareOfItem(const std::string& item, Square* square) {
  return item.size() >= 2 && ReadSquare(item[0], item[1], square);
}

// Castling item after its "0": "-0" or "-0-0"; returns the lexem after it.
std::string ReadCastlingItem(TLexCursor& cursor, TChessMove* move) {
  if (NextLexemLine(cursor, true, false) != "-")
    throw SolverError("Hyphen expected to separate correct answer elements");
  std::string lexem = NextLexemLine(cursor, true, false);
  if (lexem != "0") throw SolverError(std::string("Invalid correct answer: ") + lexem);
  *move = TChessMove{4, 6, 0, 0};
  lexem = NextLexemLine(cursor, true, false);
  if (lexem != "-") return lexem;
  lexem = NextIdentifier(cursor);
  if (lexem != "0") throw SolverError(std::string("Invalid correct answer: ") + lexem);
  *move = TChessMove{4, 2, 0, 0};
  return NextLexemLine(cursor, true, false);
}

// A square item "Qd1-d8" / "e7:e8Q".
void ReadSquareItem(TLexCursor& cursor, const std::string& first, TChessMove* move) {
  const std::string from = first.size() > 2 ? first.substr(1) : first;
  if (from.size() != 2 || !ReadSquareOfItem(from, &move->From))
    throw SolverError(std::string("Invalid correct answer ('from' element): ") + first);
  const std::string separator = NextLexemLine(cursor, true, false);
  if (separator != "-" && separator != ":")
    throw SolverError("Hyphen expected to separate correct answer elements");
  const std::string to = Upper(NextIdentifier(cursor));
  if ((to.size() != 2 && to.size() != 3) || !ReadSquareOfItem(to, &move->To))
    throw SolverError(std::string("Invalid correct answer ('to' element): ") + to);
  move->Promotion = to.size() == 3 ? FigureLetterToPieceCode(to[2]) : 0;
}

// A list keyword followed by ":" inside a list starts the next list, so a
// problem can carry both an answer and an expected order.
bool IsNextListStart(const TLexCursor& cursor, const std::string& lexem) {
  uint32_t ignored = 0;
  if (ListOfKeyword(Upper(lexem), &ignored) == TBodyList::None) return false;
  TLexCursor ahead = cursor;
  return NextLexem(ahead, false, false) == ":";
}

// Items up to the "}" that ends the list (and the body).
void ReadListItems(TProblem* problem, TLexCursor& cursor, TBodyList list) {
  std::string lexem = NextLexemLine(cursor, true, false);
  for (;;) {
    if (lexem == "}") return;
    if (lexem == ",") lexem = NextLexemLine(cursor, true, false);
    if (IsNextListStart(cursor, lexem)) {
      list = ListOfKeyword(Upper(lexem), &problem->m_nOptionFlags);
      NextLexemLine(cursor, true, false);
      lexem = NextLexemLine(cursor, true, false);
      continue;
    }
    const std::string item = Upper(lexem);
    TChessMove move{};
    if (item.size() >= 2) {
      ReadSquareItem(cursor, item, &move);
      lexem = NextLexemLine(cursor, true, false);
    } else if (item == "0") {
      lexem = ReadCastlingItem(cursor, &move);
      if (lexem != "}" && lexem != ",")
        throw SolverError(std::string("Comma should separate various solutions of the problem, but encountered: ") +
                          Upper(lexem));
    } else {
      throw SolverError(std::string("Invalid correct answer ('from' element): ") + item);
    }
    (list == TBodyList::Answer ? problem->m_vAnswer : problem->m_vExpectedSortWhiteMoves).Append(move);
  }
}

// Reads the optional lists; returns with the cursor after the closing "}".
void ReadListsAndClose(TProblem* problem, TLexCursor& cursor, const std::string& current) {
  problem->m_nOptionFlags &= ~OPT_ANSWER_GIVEN;
  problem->m_vAnswer.Clear();
  const TBodyList list = ListOfKeyword(Upper(current), &problem->m_nOptionFlags);
  if (list == TBodyList::None) {
    if (current != "}") throw SolverError("Closing bracket expected.");
    return;
  }
  if (list == TBodyList::Expected) problem->m_vExpectedSortWhiteMoves.Clear();
  ExpectLexem(cursor, ":", "Colon expected after correct answer identifier.");
  ReadListItems(problem, cursor, list);
}

}  // namespace

std::string DecodeFileText(const std::string& raw, bool utf8) { return platform::DecodeTextFile(raw, utf8); }

bool ParseMove(TLexCursor& cursor, TChessMove* move, bool whiteToMove) {
  const TLexCursor saved = cursor;
  const std::string lexem = NextLexemLine(cursor, true, false);
  if (lexem != "0" && lexem.size() != 2 && lexem.size() != 3) {
    cursor = saved;
    return false;
  }
  *move = TChessMove{};
  if (lexem != "0") {
    const std::string from = Upper(lexem.size() == 3 ? lexem.substr(1) : lexem);
    if (!ReadSquareOfItem(from, &move->From)) throw SolverError(std::string("Invalid 'from' position: ") + lexem);
    const std::string separator = NextLexemLine(cursor, true, false);
    if (separator != "-" && separator != ":")
      throw SolverError(std::string("Invalid lexem encountered: ") + separator);
    const std::string to = NextLexemLine(cursor, true, false);
    if ((to.size() != 2 && to.size() != 3) || !ReadSquareOfItem(Upper(to), &move->To))
      throw SolverError(std::string("Invalid 'to' position: ") + to);
    if (to.size() == 3) move->Promotion = FigureLetterToPieceCode(to[2]);
    return true;
  }
  if (NextLexemLine(cursor, true, false) != "-") throw SolverError("Hyphen expected.");
  std::string lexem2 = NextLexemLine(cursor, true, false);
  if (lexem2 != "0") throw SolverError(std::string("Incorrect castling symbol: ") + lexem2);
  const TLexCursor afterShort = cursor;
  bool isLong = false;
  if (NextLexemLine(cursor, false, false) == "-") {
    lexem2 = NextLexemLine(cursor, true, false);
    if (lexem2 != "0") throw SolverError(std::string("Incorrect castling symbol: ") + lexem2);
    isLong = true;
  } else {
    cursor = afterShort;
  }
  const Square king = whiteToMove ? 4 : 60;
  move->From = king;
  move->To = static_cast<Square>(king + (isLong ? -2 : 2));
  return true;
}

void ParseProblemBody(TProblem* problem, TLexCursor& cursor, bool utf8) {
  TChessboard* start = problem->StartPosition();
  const std::string keyword = ReadDescriptions(problem, cursor, utf8);
  std::string current;
  if (keyword == "W" || keyword == "WH" || keyword == "WHITE")
    current = ReadMenLists(start, cursor);
  else if (keyword == "FEN")
    current = ReadFen(start, cursor);
  else
    throw SolverError("White figures identifier expected (W, WH or WHITE).");
  const std::string upper = Upper(current);
  if (IsPlayedLineKeyword(upper)) current = ReadPlayedLine(problem, cursor, upper == "MOVES");
  ReadListsAndClose(problem, cursor, current);
  start->RecountFigures(false);
  problem->m_mapRegister.SetRootPosition(start, problem);
}
