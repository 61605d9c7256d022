#include "problems/board_definition.h"

#include <cstring>
#include <memory>
#include <optional>

#include "engine/position/language.h"
#include "platform/solver_error.h"
#include "platform/text.h"
#include "problems/cp_lexer.h"
#include "engine/search/solve_state.h"
#include "problems/fen.h"
#include "problems/problem.h"
#include "problems/used_tags.h"

namespace {

const std::string kSortIndicationsMark = "//@SortIndications: ";

// Everything the reader may change, to put back after a failure. The whole
// position record is kept: a validation that failed half-way leaves its
// counts and king squares out of step with the restored board otherwise.
struct TSavedDefinitionState {
  TChessboard m_Position;
  std::set<std::string> m_setTags;
  TVariantMap m_mapVariants;
  TSortIndications m_sortIndications;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Free texts must be UTF-8; a text that does not survive a round trip is not.
std::string CheckedUtf8(std::string_view text) {
  if (platform::WideToUtf8(platform::Utf8ToWide(text)) != text) throw SolverError("Invalid UTF-8 text.");
  return std::string(text);
}

std::string StripSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

[[noreturn]] void ThrowInvalidDefinition() {
  throw SolverError(platform::WideToUtf8(SelectLanguageText(
      L"Niepoprawny opis szachownicy", L"Invalid chessboard definition", L"Недійсне визначення шахової дошки")));
}

// Leading decimal digits of a lexem, 0 when there are none; refuses a depth
// the search could not hold.
uint16_t MovesOfHeader(const std::string& lexem) {
  int moves = 0;
  for (size_t i = 0; i < lexem.size() && lexem[i] >= '0' && lexem[i] <= '9'; ++i) {
    moves = moves * 10 + (lexem[i] - '0');
    if (moves > kMaxDefinitionMoves) break;
  }
  if (moves < 1 || moves > kMaxDefinitionMoves) throw SolverError(std::string("Invalid number of moves: ") + lexem);
  return static_cast<uint16_t>(moves);
}

class TDefinitionReader {
 public:
  TDefinitionReader(TChessboard* position, std::string_view text)
      : m_pPosition(position), m_pProblem(position->m_pProblem), m_Cursor(text) {}

  std::string Read() {
    if (NextToken(false) != "#") ThrowInvalidDefinition();
    const uint16_t plies = static_cast<uint16_t>(2 * MovesOfHeader(NextIdentifier(m_Cursor)) - 1);
    m_pPosition->m_shPliesLeft = plies;
    m_pPosition->m_shLinePlies = plies;
    std::string token = NextToken(m_pProblem != nullptr);
    if (m_pProblem) token = ReadProblemSections(token);
    if (token != "{") throw SolverError("Opening bracket expected.");
    token = ReadBlock();
    if (token != "}") throw SolverError("Closing bracket expected.");
    Finish();
    return m_sDescription;
  }

 private:
  std::string NextToken(bool specialLines) { return NextLexemLine(m_Cursor, true, specialLines); }
  std::string NextSectionToken() { return NextToken(true); }

  // Tags, variants and sort indications, each optional, in this order.
  std::string ReadProblemSections(std::string token) {
    if (token == "//#TAGS") token = ReadTags();
    if (token == "//!VARIANTS") token = ReadVariants();
    if (StartsWith(token, kSortIndicationsMark)) {
      ParseSortIndications(&m_pProblem->m_sortIndications, token.substr(kSortIndicationsMark.size()));
      token = NextSectionToken();
    }
    return token;
  }

  std::string ReadTags() {
    for (;;) {
      std::string token = NextSectionToken();
      if (!StartsWith(token, "//#")) return token;
      const std::string tag = CheckedUtf8(std::string_view(token).substr(3));
      m_pProblem->m_setTags.insert(tag);
      UsedTags().Add(tag);
    }
  }

  std::string ReadVariants() {
    for (;;) {
      std::string token = NextSectionToken();
      if (token == "//!ENDVARIANTS") return NextSectionToken();
      if (!StartsWith(token, "//!")) return token;
      TVariant variant;
      ParseVariant(&variant, CheckedUtf8(std::string_view(token).substr(3)), true);
      m_pProblem->m_mapVariants[variant.name] = std::move(variant);
    }
  }

  // From after "{" to the token that should be "}".
  std::string ReadBlock() {
    std::string id = ToUpperAscii(NextIdentifier(m_Cursor));
    if (id == "D" || id == "DESC" || id == "DESCRIPTION") {
      ExpectColon("Colon ':' expected after description identifier.");
      m_sDescription = ReadDescriptionLine();
      id = ToUpperAscii(NextIdentifier(m_Cursor));
    }
    if (id == "FEN") {
      ExpectColon("Colon ':' expected after FEN identifier.");
      const std::string placement = NextPlacementWord(m_Cursor);
      // A refused placement leaves the board empty; the final validation reports it.
      bool castlingRestricted = false, enPassantGiven = false;
      SetPositionFromFEN(m_pPosition, placement.c_str(), &castlingRestricted, &enPassantGiven);
      return NextToken(false);
    }
    return ReadMenLists(id);
  }

  std::string ReadMenLists(const std::string& whiteId) {
    if (whiteId != "W" && whiteId != "WH" && whiteId != "WHITE")
      throw SolverError("White figures identifier expected (W, WH or WHITE).");
    ExpectColon("Colon ':' expected after white figures identifier.");
    const std::string blackId = ToUpperAscii(ReadMen(WHITE, "White"));
    if (blackId != "B" && blackId != "BL" && blackId != "BLACK")
      throw SolverError("Black figures identifier expected (B, BL or BLACK).");
    ExpectColon("Colon expected after black figures identifier.");
    return ReadMen(BLACK, "Black");
  }

  // One or more men separated by ","; returns the token after the list.
  std::string ReadMen(FigureCode colour, const std::string& side) {
    for (;;) {
      PutMan(colour, side, ToUpperAscii(NextIdentifier(m_Cursor)));
      std::string token = NextToken(false);
      if (token != ",") return token;
    }
  }

  // "KD1": a figure letter and a square; "E4": a pawn.
  void PutMan(FigureCode colour, const std::string& side, const std::string& token) {
    if (token.size() != 2 && token.size() != 3)
      throw SolverError(std::string(side + " figure specification is invalid: ") + token);
    const uint8_t kind = token.size() == 3 ? FigureLetterToPieceCode(token[0]) : PAWN;
    const char file = token[token.size() - 2], rank = token[token.size() - 1];
    if (file < 'A' || file > 'H' || rank < '1' || rank > '8')
      throw SolverError(std::string(side + " figure position is invalid: ") + token);
    const Square square = MakeSquare(file - 'A', rank - '1');
    if (m_pPosition->m_aBoard[square] != 0)
      throw SolverError(std::string("Square ") + static_cast<char>(file - 'A' + 'a') + rank + " already occupied.");
    m_pPosition->m_aBoard[square] = static_cast<FigureCode>(colour | kind);
  }

  void ExpectColon(const char* message) {
    if (NextToken(false) != ":") throw SolverError(std::string(message));
  }

  // The rest of the line after "Description:"; the cursor moves past its LF.
  std::string ReadDescriptionLine() {
    const std::string_view rest = m_Cursor.Rest();
    const size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) throw SolverError("Invalid data");
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_Cursor.m_pPos += lf + 1;
    return StripSpaces(CheckedUtf8(line));
  }

  void Finish() {
    m_pPosition->RecountFiguresAndValidate(true);
    if (m_pProblem == nullptr) return;
    SetDepthFromMoves(m_pProblem, static_cast<uint16_t>(m_pPosition->m_shLinePlies / 2 + 1));
    m_pProblem->m_mapRegister.SetRootPosition(m_pPosition, nullptr);
  }

  TChessboard* m_pPosition;
  TProblem* m_pProblem;
  TLexCursor m_Cursor;
  std::string m_sDescription;
};

std::unique_ptr<TSavedDefinitionState> SaveState(const TChessboard* position) {
  auto saved = std::make_unique<TSavedDefinitionState>();
  std::memcpy(static_cast<void*>(&saved->m_Position), position, sizeof(TChessboard));
  if (const TProblem* problem = position->m_pProblem) {
    saved->m_setTags = problem->m_setTags;
    saved->m_mapVariants = problem->m_mapVariants;
    saved->m_sortIndications = problem->m_sortIndications;
  }
  return saved;
}

void RestoreState(TChessboard* position, TSavedDefinitionState& saved) {
  std::memcpy(static_cast<void*>(position), &saved.m_Position, sizeof(TChessboard));
  if (TProblem* problem = position->m_pProblem) {
    problem->m_setTags = std::move(saved.m_setTags);
    problem->m_mapVariants = std::move(saved.m_mapVariants);
    problem->m_sortIndications = std::move(saved.m_sortIndications);
  }
}

void ClearForReading(TChessboard* position) {
  if (TProblem* problem = position->m_pProblem) {
    problem->m_setTags.clear();
    problem->m_mapVariants.clear();
    problem->m_sortIndications = TSortIndications();
  }
  std::memset(position->m_aBoard, 0, sizeof(position->m_aBoard));
}

}  // namespace

std::string ParseChessboardDefinition(TChessboard* position, std::string_view text) {
  std::unique_ptr<TSavedDefinitionState> saved = SaveState(position);
  try {
    ClearForReading(position);
    return TDefinitionReader(position, text).Read();
  } catch (...) {
    RestoreState(position, *saved);
    throw;
  }
}
