#include "app/core/clipboard_texts.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "app/core/move_list_replay.h"
#include "app/core/position_setting.h"
#include "app/core/problem_helpers.h"
#include "app/core/start_folder.h"
#include "app/core/text_conversions.h"
#include "app/core/ui_language.h"
#include "app/core/view_state.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/board_definition.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "problems/problem_entry.h"
#include "storage/registers/undo_snapshots.h"

namespace {

TPasteHooks g_hooks;

const char* Text(const char* polish, const char* english, const char* ukrainian) {
  return SelectLanguageText(LanguageId.load(), polish, english, ukrainian);
}

void Inform(const std::string& text) { ShowUserMessage(TPromptKind::Information, ClipboardInformationCaption(), text); }

std::string OperationFailedWithReason(const std::string& reason) {
  return std::string(Text("Operacja nie powiodła się:\n", "Operation failed:\n", "Операція не вдалася:\n")) + reason;
}

std::string TextTooLongText() {
  return Text("Wklejony tekst jest za długi", "Pasted text is too long", "Вставлений текст задовгий");
}

std::string MirrorCastlingNote(bool picture) {
  return Text("Uwaga: w pozycji lustrzanej możliwości roszady są zmienione",
              picture ? "Note: in mirror position possiblities of castling are changed"
                      : "Note: in the mirror position possibilities of castling are changed",
              "Увага: у дзеркальній позиції можливості рокіровки змінені");
}

std::string VariantsCutNote() {
  return Text("Niektóre warianty zawarte w pozycji nie zostały poprawnie odwrócone (roszada)",
              "Some variants that position contains were not rotated properly (castling)",
              "Деякі варіанти, що містить позиція, не були правильно віддзеркалені (рокіровка)");
}

std::string FenExtraInformationNote() {
  return Text(
      "Uwaga: program nie uwzględnia dodatkowych informacji o roszadzie ani biciu w przelocie (problemy są "
      "rozwiązywane w standardowy sposób: wszystkie dostępne roszady są traktowane jako możliwe; bicie w przelocie "
      "nie jest możliwe w pierwszym ruchu)",
      "Note: Program does not consider additional information about castling or en passant (problems are solved in "
      "a standard way: all available castlings are treated as possible; en passant is not possible in the first "
      "move)",
      "Увага: програма не враховує додаткову інформацію про рокіровку чи взяття на проході (задачі "
      "розв'язуються стандартно: усі доступні рокіровки вважаються можливими; взяття на проході неможливе в "
      "першому ході)");
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The move word of a number ("12.", "3...", "...") that the list skips.
bool IsMoveNumberWord(const std::string& word) {
  size_t i = 0;
  while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
  if (i == word.size()) return false;
  for (size_t j = i; j < word.size(); ++j)
    if (word[j] != '.') return false;
  return true;
}

bool IsCaptureInLine(const TChessboard* parent, const TChessMove& move) {
  if (move.IsPass()) return false;
  if (parent->m_aBoard[move.To] != 0) return true;
  const FigureCode mover = parent->m_aBoard[move.From];
  return (mover & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To);
}

std::string LongMoveText(const TChessboard* after) {
  const TChessboard* parent = after->m_pParent;
  const TChessMove& move = after->m_LastMove;
  return MoveToText(move, parent->m_aBoard[move.From], IsCaptureInLine(parent, move));
}

std::string ShortMoveText(const TChessboard* after) {
  char buffer[kMoveTextSize] = {};
  LastMoveToAlgebraic(after, buffer);
  return buffer;
}

std::array<uint8_t, 64> BoardOf(const TChessboard* position) {
  std::array<uint8_t, 64> board{};
  std::memcpy(board.data(), position->m_aBoard, 64);
  return board;
}

// Shows the note of a mirrored start position and mirrors the variants.
void MirrorStart(TProblem& problem, bool picture) {
  TChessboard* start = problem.StartPosition();
  if (!start->MirrorBoardFiles()) Inform(MirrorCastlingNote(picture));
  if (!problem.m_mapVariants.empty()) {
    if (!MirrorAllVariants(problem.m_mapVariants)) Inform(VariantsCutNote());
    if (ProblemSettings().ShowMainVariant.load() && g_hooks.playMainVariant) {
      const bool idle = ViewState().shownBoard == start && GetRedoList(problem.m_nId).empty();
      if (idle) g_hooks.playMainVariant();
    }
  }
}

void FinishPaste() {
  if (ViewState().progressAreaLarge && g_hooks.refitProgressArea) g_hooks.refitProgressArea();
  if (ViewState().shownBoard != nullptr) ShowPositionStatus(ViewState().shownBoard);
  RefreshView();
  if (ViewState().variantPresentations.load() == 0 && !ViewState().problemSelectorOpen && g_hooks.startTablebaseQuery)
    g_hooks.startTablebaseQuery();
}

// The moves of the line from its root to `position`, first move first.
std::vector<const TChessboard*> LinePositions(const TChessboard* position) {
  std::vector<const TChessboard*> line;
  for (const TChessboard* p = position; p != nullptr && p->m_pParent != nullptr; p = p->m_pParent) line.push_back(p);
  std::reverse(line.begin(), line.end());
  return line;
}

}  // namespace

// ---- messages ----

std::string ClipboardInformationCaption() { return Text("Informacja", "Information", "Інформація"); }
std::string ClipboardQuestionCaption() { return Text("Pytanie", "Question", "Питання"); }
std::string OperationFailedText() {
  return Text("Operacja nie powiodła się", "Operation failed", "Не вдалося виконати операцію з буфером обміну");
}
std::string AnalysisPendingText() {
  return Text("Trwa analiza - nie można zmienić pozycji", "Analysis pending - position cannot be modified",
              "Триває аналіз - позицію не можна змінити");
}
std::string ImageNotRecognizedText() {
  return Text("Obraz nie został poprawnie rozpoznany", "Image was not recognized properly",
              "Зображення не було розпізнано належним чином");
}
std::string ImageFormatUnsupportedText() {
  return Text("Program nie obsługuje tego formatu", "Program is unable handle this format",
              "Програма не може обробити цей формат");
}
std::string FenUnavailableText() { return Text("Kod FEN jest niedostępny", "FEN code is unavailable", "Код FEN недоступний"); }

// ---- paste ----

std::string DropMoveNumbers(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const bool numberStart = c >= '1' && c <= '9' && (i == 0 || text[i - 1] == ' ');
    if (!numberStart) {
      out += c;
      ++i;
      continue;
    }
    while (i < text.size() && text[i] != '.' && text[i] != ' ') ++i;
    if (i < text.size()) ++i;  // the '.' or blank that ends the number
  }
  return out;
}

// The spelling the move-list reader takes: castling with zeros, no "=" before
// a promotion kind, no "!" or "?" marks.
std::string MoveReaderSpelling(std::string word) {
  while (!word.empty() && (word.back() == '!' || word.back() == '?')) word.pop_back();
  if (word.rfind("O-O-O", 0) == 0) word.replace(0, 5, "0-0-0");
  else if (word.rfind("O-O", 0) == 0) word.replace(0, 3, "0-0");
  word.erase(std::remove(word.begin(), word.end(), '='), word.end());
  return word;
}

TChessboard* ApplyMoveListText(TChessboard* position, const std::string& text, std::vector<TChessMove>* played,
                               std::string* failure) {
  if (position == nullptr) return nullptr;
  // Number words go here; the moves go to the one move-list reader.
  std::string moves;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const size_t begin = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i == begin) break;
    const std::string word = text.substr(begin, i - begin);
    if (word.size() > kMaxMoveTokenChars) {
      if (failure != nullptr) *failure = "Invalid move: " + word;
      return nullptr;
    }
    if (IsMoveNumberWord(word)) continue;
    moves += (moves.empty() ? "" : " ") + MoveReaderSpelling(word);
  }
  if (moves.empty()) {
    if (played != nullptr) played->clear();
    return position;
  }
  std::string reason;
  TChessboard* reached = PlayMoveListText(position, moves, nullptr, &reason);
  if (reached == nullptr) {
    if (failure != nullptr) *failure = reason;
    return nullptr;
  }
  if (played != nullptr) {
    // The records from the position up to the one reached hold the moves made.
    std::vector<TChessMove> made;
    for (const TChessboard* record = reached; record != nullptr && record != position; record = record->m_pParent)
      made.push_back(record->m_LastMove);
    std::reverse(made.begin(), made.end());
    *played = std::move(made);
  }
  return reached;
}

std::string CutEntryNumber(const std::string& text) {
  const size_t mark = text.find(" #");
  if (mark == std::string::npos || mark == 0) return text;
  for (size_t i = 0; i < mark; ++i)
    if (text[i] < '0' || text[i] > '9') return text;
  return text.substr(mark + 1);
}

void SetPasteHooks(TPasteHooks hooks) { g_hooks = std::move(hooks); }

bool RefusePasteWhileBusy() {
  const bool wholeVariant = g_hooks.wholeVariantMode && g_hooks.wholeVariantMode();
  if (!IsCurrentProblemSolving() && !wholeVariant && ViewState().variantPresentations.load() == 0) return false;
  Inform(AnalysisPendingText());
  return true;
}

bool PasteTextIntoProblem(TProblem& problem, const std::string& rawText, bool mirror) {
  TChessboard* start = problem.StartPosition();
  if (start == nullptr) {
    Inform(OperationFailedText());
    return false;
  }
  if (rawText.size() > kMaxPastedTextBytes) {
    ShowUserMessage(TPromptKind::Warning, ClipboardInformationCaption(), OperationFailedWithReason(TextTooLongText()));
    return false;
  }
  const std::string text = TrimSpaces(rawText);
  if (text.empty()) {
    Inform(OperationFailedText());
    return false;
  }
  const bool pushed = PushUndoState(start, true);
  RefreshView();
  const int32_t id = problem.m_nId;
  const TRedoList redoCopy = GetRedoList(id);
  TChessboard* shownBefore = ViewState().shownBoard;
  TChessboard* lineBefore = problem.m_pCurrentPosition;
  const auto startBoard = BoardOf(start);
  const uint16_t pliesLeft = start->m_shPliesLeft, linePlies = start->m_shLinePlies;
  const std::string descriptionBefore = problem.m_sDescription;
  bool castlingRestricted = false, enPassantGiven = false;
  std::string moveFailure;  // why the text was no move list
  try {
    // A list of moves played from the position of the played line.
    const std::string moveList = DropMoveNumbers(text);
    TChessboard* from = GetProblemWorkingPosition(problem);
    std::vector<TChessMove> played;
    TChessboard* reached = moveList.find_first_not_of(" \t\r\n") == std::string::npos
                               ? nullptr
                               : ApplyMoveListText(from, moveList, &played, &moveFailure);
    if (reached != nullptr) {
      for (const TChessMove& move : played) SyncRedoListWithMove(move, id);
      SetAsCurrentPosition(reached, false, false);
      FinishPaste();
      return true;
    }

    // A new start position.
    ClearRedoList(id);
    if (ViewState().shownBoard != start) SetAsCurrentPosition(start, false, false);
    std::string description;
    std::string fenFailure;
    if (!SetPositionFromFEN(start, text.c_str(), &castlingRestricted, &enPassantGiven, &fenFailure)) {
      castlingRestricted = enPassantGiven = false;
      std::memcpy(start->m_aBoard, startBoard.data(), 64);  // a refused FEN may leave its board
      if (SetBoardFromChessboardId(start, text.c_str())) {
        start->RecountFiguresAndValidate(true);
      } else {
        std::memcpy(start->m_aBoard, startBoard.data(), 64);
        description = ParseChessboardDefinition(start, CutEntryNumber(text));
      }
    }
    if (mirror) MirrorStart(problem, false);
    if (!description.empty()) {
      if (!mirror)
        problem.m_sDescription = description;
      else if (description.rfind("Mirror: ", 0) == 0)
        problem.m_sDescription = description.substr(8);
      else
        problem.m_sDescription = "Mirror: " + description;
    }
  } catch (...) {
    // A text that reads as a line of moves is told why its move failed.
    const bool moveLine = text.find_first_of("/{\n") == std::string::npos;
    const std::string reason = moveLine && !moveFailure.empty() ? moveFailure : CaughtErrorText();
    std::memcpy(start->m_aBoard, startBoard.data(), 64);
    start->m_shPliesLeft = pliesLeft;
    start->m_shLinePlies = linePlies;
    start->RecountFigures(false);
    problem.m_sDescription = descriptionBefore;
    SetRedoList(id, redoCopy);
    problem.m_pCurrentPosition = lineBefore;
    if (shownBefore != nullptr && ViewState().shownBoard != shownBefore) SetAsCurrentPosition(shownBefore, false, false);
    ShowUserMessage(TPromptKind::Warning, ClipboardInformationCaption(), OperationFailedWithReason(reason));
    if (pushed) DropLastUndoState();
    RefreshView();
    return false;
  }
  FinishPaste();
  if (castlingRestricted || enPassantGiven) Inform(FenExtraInformationNote());
  return true;
}

void FinishPictureIntoProblem(TProblem& problem, bool mirror) {
  if (mirror) MirrorStart(problem, true);
  FinishPaste();
}

// ---- copy ----

std::string FormatPositionCopyText(const TChessboard* position, bool withVariants, bool withTags) {
  if (position == nullptr || position->m_pProblem == nullptr) throw SolverError("No problem");
  return std::to_string(position->m_pProblem->m_nId) + " " +
         FormatProblemEntryText(position, withVariants, 0, withTags);
}

bool ReadsDifferentlyAlone(const TChessboard* position) {
  if (position == nullptr || position->m_pParent == nullptr) return false;
  const TChessboard* parent = position->m_pParent;
  const TChessMove& last = position->m_LastMove;
  // En passant: the last move was a double step next to a pawn of the side to move.
  const bool whiteToMove = position->IsWhiteToMove();
  const FigureCode moved = parent->m_aBoard[last.From];
  const bool moverWhite = IsWhite(moved);
  const bool doubleStep = (moved & KIND_MASK) == PAWN && !last.IsPass() && FileOf(last.From) == FileOf(last.To) &&
                          (moverWhite ? RankOf(last.From) == 1 && RankOf(last.To) == 3
                                      : RankOf(last.From) == 6 && RankOf(last.To) == 4);
  if (doubleStep && moverWhite != whiteToMove) {
    const uint8_t checker = whiteToMove ? position->m_cWhiteKingChecker : position->m_cBlackKingChecker;
    if (checker == NO_CHECKER || checker == last.To) {
      const FigureCode ownPawn = whiteToMove ? WHITE_PAWN : BLACK_PAWN;
      for (int df : {-1, 1}) {
        const int file = FileOf(last.To) + df;
        if (file < 0 || file > 7) continue;
        FigureCode man = position->m_aBoard[MakeSquare(file, RankOf(last.To))];
        if (man == BLACK_PAWN_BLOCKED) man = BLACK_PAWN;
        if (man == ownPawn) return true;
      }
    }
  }
  // Castling: the rights the placement implies against those the line kept.
  const TChessboard* root = FindRootPosition(position);
  for (int side = 0; side < 2; ++side) {
    const int rank = side == 0 ? 0 : 7;
    const FigureCode king = side == 0 ? WHITE_KING : BLACK_KING;
    const FigureCode rook = side == 0 ? WHITE_ROOK : BLACK_ROOK;
    const Square kingSquare = MakeSquare(4, rank);
    if (position->m_aBoard[kingSquare] != king) continue;
    for (int corner : {0, 7}) {
      const Square rookSquare = MakeSquare(corner, rank);
      if (position->m_aBoard[rookSquare] != rook) continue;
      bool kept = root->m_aBoard[kingSquare] == king && root->m_aBoard[rookSquare] == rook;
      for (const TChessboard* p = position; kept && p->m_pParent != nullptr; p = p->m_pParent)
        if (!p->m_LastMove.IsPass() && (p->m_LastMove.To == kingSquare || p->m_LastMove.To == rookSquare)) kept = false;
      if (!kept) return true;
    }
  }
  return false;
}

std::string FormatPlayedMovesText(const TChessboard* position, bool shortNotation) {
  const std::vector<const TChessboard*> line = LinePositions(position);
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i % 2 == 0) out += std::to_string(i / 2 + 1) + ". ";
    out += shortNotation ? ShortMoveText(line[i]) : LongMoveText(line[i]);
    if (i + 1 == line.size()) {
      TChessboard* last = const_cast<TChessboard*>(line[i]);
      const uint8_t checker = last->IsWhiteToMove() ? last->m_cWhiteKingChecker : last->m_cBlackKingChecker;
      if (checker != NO_CHECKER && IsCheckmated(last, false) != 0)
        out += "x";
      else if (checker == MULTIPLE_CHECKERS)
        out += "++";
      else if (checker != NO_CHECKER)
        out += "+";
    }
    out += " ";
  }
  return out;
}

bool HasVariantComments(const TProblem& problem) {
  for (const auto& [name, variant] : problem.m_mapVariants)
    for (const TVariantMove& move : variant.moves)
      if (!move.comment.empty()) return true;
  return false;
}

std::string FormatVariantsText(const TProblem& problem, bool shortNotation, bool withComments,
                               const TChessboard* startPosition) {
  const auto mainIt = problem.m_mapVariants.find(CurrentMainVariantName());
  const TVariant* main = mainIt != problem.m_mapVariants.end() ? &mainIt->second : nullptr;
  std::vector<std::pair<size_t, const TVariant*>> others;  // shared beginning, variant (name order)
  for (const auto& [name, variant] : problem.m_mapVariants) {
    if (&variant == main) continue;
    size_t shared = 0;
    if (main != nullptr)
      while (shared < variant.moves.size() && shared < main->moves.size() &&
             VariantMoveEquals(variant.moves[shared], main->moves[shared]))
        ++shared;
    others.emplace_back(shared, &variant);
  }
  std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out;
  const TVariant* previous = nullptr;
  auto write = [&](const TVariant& variant, const TVariant* compareA) {
    out += variant.ToText(withComments, 0, true, compareA, previous, startPosition, shortNotation) + "\n";
    previous = &variant;
  };
  if (main != nullptr) write(*main, nullptr);
  for (const auto& [shared, variant] : others) write(*variant, main);
  return out;
}

std::string FormatLineCopyText(const std::array<FigureCode, 64>& board, int lineIndex, int linePlies,
                               const std::string& description) {
  if (lineIndex < 0 || lineIndex + 1 > linePlies || linePlies > 0xFFFF) return std::string();
  return FormatPlayedLineText(board.data(), static_cast<uint16_t>(lineIndex + 1),
                              static_cast<uint16_t>(linePlies - lineIndex - 1), description);
}

std::string FormatLineFen(const std::array<FigureCode, 64>& board) {
  TChessboard position{};
  std::memcpy(position.m_aBoard, board.data(), 64);
  return GetFENString(&position, true);
}

// ---- default files and help ----

std::string GetDefaultProblemFilePath() { return StartFolder() + "/myChessProblems.cp"; }
std::string GetSampleProblemFilePath() { return StartFolder() + "/sample_problems.cp"; }
std::string GetManualPath() { return StartFolder() + "/help.png"; }
std::string GetReadmePath() { return StartFolder() + "/readme.txt"; }

bool IsOpenableWebAddress(const std::string& url) {
  if (url.size() > 2048) return false;
  size_t hostStart = 0;
  if (url.rfind("https://", 0) == 0)
    hostStart = 8;
  else if (url.rfind("http://", 0) == 0)
    hostStart = 7;
  else
    return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == '"' || c == '\\') return false;
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  const std::string host = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  return !host.empty() && host.find('@') == std::string::npos && host[0] != ':' && host[0] != '.';
}
