#include "problems/cp_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>

#include "engine/heuristics/heuristic_names.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "platform/text.h"
#include "problems/collection.h"
#include "problems/cp_reader.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem_body.h"
#include "problems/problem.h"
#include "problems/sort_indications.h"
#include "problems/variants.h"

namespace fs = std::filesystem;

namespace {

// The longest parent chain a played line can have.
constexpr int kMaxLineLength = 600;

struct TWordFlag {
  uint32_t flag;
  const char* text;
};

// Flag words in the order the file writes them, up to "UseMainVariant...".
constexpr TWordFlag kLeadingFlagWords[] = {
    {OPT_NOMIRROR, " NoMirror"},     {OPT_MIRRORONLY, " MirrorOnly"}, {OPT_ALLSOLUTIONS, " AllSolutions"},
    {OPT_STOPONDUAL, " StopOnDual"}, {OPT_STOPON3SOL, " StopOn3Sol"}, {OPT_STOPON4SOL, " StopOn4Sol"},
    {OPT_USEMAINVARIANTASSORTINDICATIONS, " UseMainVariantAsSortIndications"},
};

// Line breaks would end a one-line text early.
std::string WithoutLineBreaks(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string Replace(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

void AppendGuiCheck(std::string& out, const TProblem& problem, uint32_t flag, const char* word) {
  if (!problem.HasOption(flag)) return;
  out += word;
  if (problem.m_shGuiCheckMoves > 1) out += " " + std::to_string(problem.m_shGuiCheckMoves);
}

void AppendThreads(std::string& out, const TProblem& problem) {
  if (problem.m_nThreadsOverride == -1) return;
  out += " THREADS " + std::to_string(problem.m_nThreadsOverride);
  if (problem.m_nLevelsOverride != -1) out += "^" + std::to_string(problem.m_nLevelsOverride);
}

// Parameter texts come back as the lexems between the brackets, joined.
std::string HeuristicParamText(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != ')' && c != '/' && c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
  return kept;
}

void AppendHeuristicWords(std::string& out, const TProblem& problem) {
  for (const auto& [bit, text] : problem.m_mapHeuristicParams) {
    const std::string name = GetSpecialHeuristicName(static_cast<uint32_t>(bit));
    if (name == "..." || name.find('/') != std::string::npos) continue;  // no word the reader accepts
    const std::string param = HeuristicParamText(text);
    if (param == "OFF")
      out += " " + name + " OFF";
    else if (!param.empty())
      out += " " + name + "(" + param + ")";
  }
}

// The words the reader accepts beyond the classic header.
void AppendFurtherOptions(std::string& out, const TProblem& problem) {
  if (problem.HasOption(OPT_NOGLOBREG)) out += " NoGlobReg";
  if (problem.m_nGlobRegMB >= 0) out += " GlobRegMB " + std::to_string(problem.m_nGlobRegMB);
  if (problem.m_shSchedulerLevels >= 0) out += " SchedulerLevels " + std::to_string(problem.m_shSchedulerLevels);
  if (problem.m_shLichessLevels >= 0) out += " LichessLevels " + std::to_string(problem.m_shLichessLevels);
  for (const std::string& word : problem.m_setAllSolutionsRequires) out += " AllSolutionsRequires " + word;
  if (problem.m_bStopRelaxHeuristicsOnFirstSolution) out += " StopRelaxHeuristicsOnFirstSolution";
  AppendHeuristicWords(out, problem);
}

// A mate problem whose body played a line: reading the line set its plies to
// 255, the stipulation stays in the search plies. Its header and line
// section are written so that both come back.
bool IsMateWithPlayedLine(const TProblem& problem) {
  return (problem.m_nKind == PROBLEM_DIRECT_MATE || problem.m_nKind == PROBLEM_SELFMATE) &&
         problem.m_shPlies == kMaxPlayedLinePlies && problem.m_shSearchPlies != problem.m_shPlies;
}

std::string HeaderLine(const TProblem& problem) {
  std::string out = std::to_string(problem.m_nId);
  const int plies = IsMateWithPlayedLine(problem) ? problem.m_shSearchPlies : problem.m_shPlies;
  if (problem.m_nKind == PROBLEM_DIRECT_MATE)
    out += " #" + std::to_string((plies + 1) / 2);
  else if (problem.m_nKind == PROBLEM_SELFMATE)
    out += " s#" + std::to_string(plies / 2);
  else
    out += " ";
  for (const TWordFlag& entry : kLeadingFlagWords)
    if (problem.HasOption(entry.flag)) out += entry.text;
  AppendGuiCheck(out, problem, OPT_GUICHECK, " GUICHECK");
  AppendGuiCheck(out, problem, OPT_GUICHECKBESTDEFENCE, " GUICHECKBESTDEFENCE");
  AppendThreads(out, problem);
  if (problem.HasOption(OPT_SAFEMODE)) out += " SAFEMODE";
  if (problem.HasOption(OPT_REQUIRESSYZYGY)) out += " RequiresSyzygy";
  if (problem.HasOption(OPT_ALLSOLUTIONSREQUIRESSYZYGY)) out += " AllSolutionsRequiresSyzygy";
  if (problem.HasOption(OPT_USEPREDEFINEDSETTINGS)) out += " UsePredefinedSettings";
  for (const std::string& word : problem.m_setRequires) out += " Requires " + word;
  AppendFurtherOptions(out, problem);
  return out + "\n";
}

// A variant whose name and comments cannot end its "//!" line or its
// brackets early.
TVariant FileSafeVariant(const TVariant& variant) {
  TVariant safe = variant;
  safe.name = Replace(WithoutLineBreaks(safe.name), '}', ')');
  for (TVariantMove& move : safe.moves) move.comment = Replace(WithoutLineBreaks(move.comment), ']', ')');
  return safe;
}

// Main-variant names are written in English unless a problem carries the
// main variant under more than one language's name: those keep their own.
int8_t VariantNameMode(const TVariantMap& variants) {
  const auto mainNames = std::count_if(variants.begin(), variants.end(),
                                       [](const auto& entry) { return IsMainVariantName(entry.first); });
  return mainNames > 1 ? 0 : 1;
}

std::string VariantsSection(const TProblem& problem, bool withComments) {
  if (problem.m_mapVariants.empty()) return std::string();
  const int8_t nameMode = VariantNameMode(problem.m_mapVariants);
  std::string out = "//!VARIANTS\n";
  for (const auto& [name, variant] : problem.m_mapVariants)
    out += "//!" + FileSafeVariant(variant).ToText(withComments, nameMode, false) + "\n";
  return out + "//!ENDVARIANTS\n";
}

// One "Description:" line per line of the text; the reader joins them again.
std::string DescriptionLines(const std::string& description) {
  if (description.empty()) return std::string();
  std::string text;
  for (size_t i = 0; i < description.size(); ++i) {
    if (description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n') continue;
    text += description[i] == '\r' ? '\n' : description[i];
  }
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    out += "\tDescription: " + text.substr(start, lf == std::string::npos ? std::string::npos : lf - start) + "\n";
    if (lf == std::string::npos) return out;
    start = lf + 1;
  }
}

// The list of the "//@SortIndications: " line. A promotion to a pawn, shown
// as a blank elsewhere, is written "P" so that it reads back.
std::string SortIndicationsLineText(const TSortIndications& set) {
  std::string out;
  for (const auto& [number, list] : set.patterns) {
    for (const SortIndication& indication : list) {
      if (!out.empty()) out += "; ";
      if ((indication.promotion & KIND_MASK) != PAWN) {
        out += SortIndicationToText(indication);
        continue;
      }
      SortIndication withoutPromotion = indication;
      withoutPromotion.promotion = 0;
      withoutPromotion.checks = 0;
      out += SortIndicationToText(withoutPromotion) + "P" + std::string(std::min<int>(indication.checks, 2), '+');
    }
  }
  return out;
}

std::string MenList(const TChessboard* position, FigureCode colour) {
  std::string out;
  for (int square = 0; square < 64; ++square) {
    const FigureCode code = position->m_aBoard[square];
    if ((code & (WHITE | BLACK)) != colour) continue;
    if (!out.empty()) out += ",";
    out += " ";
    const unsigned char letter = static_cast<unsigned char>(FigureCodeToFENLetter(code));
    if ((code & KIND_MASK) != PAWN) out += static_cast<char>(std::toupper(letter));
    out += static_cast<char>('a' + FileOf(static_cast<Square>(square)));
    out += static_cast<char>('1' + RankOf(static_cast<Square>(square)));
  }
  return out;
}

// FEN when the position passes the FEN reader's checks; otherwise the men
// lists, which take any position.
std::string PositionLines(const TChessboard* position) {
  const std::string placement = GetFENString(position, true);
  if (IsValidFEN(placement)) return "\tFEN: " + placement + "\n";
  return "\tWhite:" + MenList(position, WHITE) + "\n\tBlack:" + MenList(position, BLACK) + "\n";
}

std::string SquareText(Square square) {
  return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// Answer and expected items: the man on the from square of the start position.
std::string ItemText(const TChessMove& move, const TChessboard* start) {
  if (move.From > 63 || move.To > 63) return std::string();
  // The reader reads "0-0" and "0-0-0" as White's castling only.
  if (move.From == move.To) return SquareText(move.From) + "-" + SquareText(move.To);
  FigureCode mover = start->m_aBoard[move.From];
  const bool twoFiles = std::abs(FileOf(move.From) - FileOf(move.To)) > 1;
  const bool whiteCastling = move.From == 4 && (move.To == 2 || move.To == 6);
  if ((mover & KIND_MASK) == KING && twoFiles && !whiteCastling) mover = 0;
  if (mover == 0) mover = WHITE_PAWN;  // no letter for an empty square
  const bool capture = start->m_aBoard[move.To] != 0;
  std::string text = MoveToText(move, mover, capture);
  if (move.PromotionKind() == PAWN && !text.empty()) text.back() = 'P';
  return text;
}

std::string ItemList(const char* keyword, const TMoveSequence& moves, const TChessboard* start) {
  std::string out = std::string("\t") + keyword + ":";
  // Two blanks before every move after the colon and the commas: "Answer:  Qd1-d8,  0-0".
  for (size_t i = 0; i < moves.Size(); ++i) out += std::string(i == 0 ? " " : ", ") + " " + ItemText(moves[i], start);
  return out + "\n";
}

// The played line's positions after the start, first move first; empty when
// the current position is not reached from the start.
std::vector<const TChessboard*> PlayedLine(const TProblem& problem) {
  std::vector<const TChessboard*> line;
  const TChessboard* start = problem.StartPosition();
  for (const TChessboard* p = problem.m_pCurrentPosition; p != nullptr && p != start; p = p->m_pParent) {
    if (static_cast<int>(line.size()) >= kMaxLineLength) return {};
    line.insert(line.begin(), p);
    if (p->m_pParent == nullptr) return {};
  }
  return line;
}

std::string PlayedMoveText(const TChessboard* after) {
  const TChessboard* before = after->m_pParent;
  const TChessMove& move = after->m_LastMove;
  if (move.From > 63 || move.To > 63) return std::string();
  const FigureCode mover = before->m_aBoard[move.From];
  const bool enPassant = (mover & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To) &&
                         before->m_aBoard[move.To] == 0;
  return MoveToText(move, mover, before->m_aBoard[move.To] != 0 || enPassant);
}

bool IsInitialGameArray(const TChessboard* position) {
  TChessboard initial(false);
  initial.SetInitialGamePosition();
  return std::equal(std::begin(initial.m_aBoard), std::end(initial.m_aBoard), std::begin(position->m_aBoard));
}

// The reader replays "Moves:" from the initial game array and
// "MovesFromPosition:" from the position given before it.
std::string PlayedLineText(const TProblem& problem) {
  const std::vector<const TChessboard*> line = PlayedLine(problem);
  if (line.empty() && !IsMateWithPlayedLine(problem)) return std::string();
  const bool fromInitialArray = !line.empty() && IsInitialGameArray(problem.StartPosition());
  std::string out = fromInitialArray ? "   Moves:    " : "   MovesFromPosition:    ";
  for (const TChessboard* position : line) out += " " + PlayedMoveText(position);
  return out + "\n";
}

std::string BodyText(const TProblem& problem) {
  const TChessboard* start = problem.StartPosition();
  std::string out = "{\n" + DescriptionLines(problem.m_sDescription) + PositionLines(start);
  out += PlayedLineText(problem);
  if (problem.HasOption(OPT_ANSWER_GIVEN)) out += ItemList("Answer", problem.m_vAnswer, start);
  if (problem.HasOption(OPT_EXPECTEDSORTWHITEMOVES) || problem.HasOption(OPT_EXPECTEDSORTWHITEMOVESONLY)) {
    const char* keyword = problem.HasOption(OPT_EXPECTEDSORTWHITEMOVESONLY) ? "ExpectedSortWhiteMovesOnly"
                                                                             : "ExpectedSortWhiteMoves";
    out += ItemList(keyword, problem.m_vExpectedSortWhiteMoves, start);
  }
  return out + "}\n";
}

void WriteFileOrThrow(const fs::path& target, const std::string& text, const std::string& path) {
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  if (!file) throw ProblemFileSaveError("Error opening file: " + path);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.flush();
  file.close();
  if (!file) throw ProblemFileSaveError("Error writing file: " + path);
}

// The old file moves to path + ".BAK" (or ".BAK1", ... when the old backup
// cannot be removed).
void BackupFileBeforeWrite(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error)) return;
  fs::path backup = file;
  backup += ".BAK";
  fs::remove(backup, error);
  for (int n = 1; fs::exists(backup, error); ++n) {
    backup = file;
    backup += ".BAK" + std::to_string(n);
  }
  fs::rename(file, backup, error);
  if (error) throw ProblemFileSaveError("Cannot keep a backup of the file: " + file.string());
}

void SaveOneFile(const std::string& path, const std::string& text) {
  const fs::path target = fs::path(path);
  fs::path temporary = target;
  temporary += ".tmp";
  std::error_code error;
  try {
    WriteFileOrThrow(temporary, text, path);
    BackupFileBeforeWrite(target);
  } catch (...) {
    fs::remove(temporary, error);
    throw;
  }
  fs::rename(temporary, target, error);
  if (error) {
    throw ProblemFileSaveError("Error writing file: " + path + " (the new text is in " + temporary.string() + ")");
  }
}

void RecordFileTime(TProblemCollection& collection, const std::string& path) {
  std::error_code error;
  const fs::path file = fs::path(path);
  const auto time = fs::last_write_time(file, error);
  if (!error) collection.m_tLastWrite = static_cast<int64_t>(time.time_since_epoch().count());
  collection.m_sFolder = file.parent_path().string();
}

std::string TemplateText() {
  const wchar_t* description = SelectLanguageText(L"\tDesc: Kliknij, aby zmienić opis problemu\n",
                                                  L"\tDesc: Click here to change problem description\n",
                                                  L"\tDesc: Натисніть тут, щоб змінити опис проблеми \n");
  return "UTF-8\n1 #2\n{\n" + platform::WideToUtf8(description) + "\tWhite: Ke1\n\tBlack: Ke8\n}\n";
}

bool FileCanBeRead(const std::string& path) {
  std::ifstream file(fs::path(path), std::ios::binary);
  return static_cast<bool>(file);
}

}  // namespace

std::string TagsToText(const TProblem& problem) {
  if (problem.m_setTags.empty()) return std::string();
  std::string out = "//#TAGS\n";
  for (const std::string& tag : problem.m_setTags) out += "//#" + WithoutLineBreaks(tag) + "\n";
  return out;
}

std::string ProblemToFileText(const TProblem& problem, bool variantComments) {
  std::string out = "\n" + HeaderLine(problem) + TagsToText(problem) + VariantsSection(problem, variantComments);
  if (!problem.m_sortIndications.Empty())
    out += "//@SortIndications: " + SortIndicationsLineText(problem.m_sortIndications) + "\n";
  return out + BodyText(problem);
}

std::string CollectionToFileText(const TProblemCollection& collection, bool variantComments) {
  std::string out = "UTF-8\n\n";
  for (const auto& [id, problem] : collection.Problems()) out += ProblemToFileText(*problem, variantComments);
  return out;
}

std::string AdjustTwinPath(const std::string& path, bool forTwin) {
  const bool endsWithX = !path.empty() && path.back() == 'x';
  if (forTwin) return endsWithX ? path : path + "x";
  return endsWithX ? path.substr(0, path.size() - 1) : path;
}

void SaveProblemFile(const std::string& path, TProblemCollection& collection) {
  const bool twin = ProblemSettings().CommentCompatibilityMode.load() != 0;
  const std::string plain = twin ? AdjustTwinPath(path, false) : path;
  for (const std::string& target : {AdjustTwinPath(plain, true), plain}) {
    if (IsLoadIncomplete(collection, target)) {
      throw ProblemFileSaveError("The collection was not loaded completely from " + target +
                                 "; it is not saved over that file.");
    }
  }
  collection.m_hChangeNotification = -1;
  if (twin) SaveOneFile(AdjustTwinPath(plain, true), CollectionToFileText(collection, true));
  SaveOneFile(plain, CollectionToFileText(collection, !twin));
  RecordFileTime(collection, plain);
}

bool CreateNewProblemFile(const std::string& path, const TAskYesNo& ask, int mode) {
  if (FileCanBeRead(path)) {
    if (mode == 0) return false;
    if (mode == 1) {
      const std::wstring wide = platform::Utf8ToWide(path);
      const std::wstring text = SelectLanguageText(L"Plik ", L"File ", L"Файл ") + wide +
                                SelectLanguageText(L" już istnieje.\nCzy chcesz go zastąpić nowym plikiem?",
                                                   L" already exists.\nDo you want to replace it with a new file?",
                                                   L" вже існує.\nЗамінити його на новий файл?");
      if (!ask || !ask(text, SelectLanguageText(L"Pytanie", L"Question", L"Питання"))) return false;
    }
  }
  const bool twin = ProblemSettings().CommentCompatibilityMode.load() != 0;
  bool written = true;
  const std::string plain = twin ? AdjustTwinPath(path, false) : path;
  for (const std::string& target : twin ? std::vector<std::string>{AdjustTwinPath(plain, true), plain}
                                        : std::vector<std::string>{plain}) {
    std::ofstream file(fs::path(target), std::ios::binary | std::ios::trunc);
    const std::string text = TemplateText();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    written = written && static_cast<bool>(file);
  }
  return written;
}
