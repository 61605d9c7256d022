#include "engine/search/solve_preparation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/heuristics/predefined_variants.h"
#include "engine/position/language.h"
#include "engine/position/search_context.h"
#include "engine/search/king_route_cache.h"
#include "engine/search/user_prompt.h"
#include "platform/machine.h"
#include "problems/fen.h"
#include "problems/options_file.h"
#include "problems/problem.h"
#include "storage/precalc/precalc_flag_standin.h"

const char* const kBlackKingInCheckAtStart = "Black king cannot be checked in the mate task starting postition.";
const char* const kWhiteKingInCheckAtStart =
    "White king cannot be checked in the mate-defence task starting postition.";

namespace {

constexpr uint32_t kMaxThreadCount = 255;
constexpr uint16_t kMaxDepthPlies = 599;

uint32_t CachedPhysicalCoreCount() {
  static const uint32_t cores = std::max(platform::PhysicalCoreCount(), 1u);
  return cores;
}

void RecordMaterialStatistics(TProblem* problem, const TChessboard* position, const uint8_t* board) {
  const TMaterialCount c = CountMaterialByCategory(board != nullptr ? board : position->m_aBoard);
  auto& m = problem->m_aStartMaterial;
  m[0] = c.nonPawns;
  m[1] = c.pawns;
  m[2] = c.whiteNonPawns;
  m[3] = c.whitePawns;
  m[4] = static_cast<uint8_t>(c.nonPawns - c.whiteNonPawns);
  m[5] = static_cast<uint8_t>(c.pawns - c.whitePawns);
  m[6] = static_cast<uint8_t>(c.nonPawns + c.pawns);
  m[7] = static_cast<uint8_t>(c.whiteNonPawns + c.whitePawns);
  m[8] = static_cast<uint8_t>(m[4] + m[5]);
  problem->m_nStartBlackQueens = position->m_nBlackQueens;
}

bool FitsThreadCount(const TProblem* problem, uint32_t count) {
  const TChessboard* start = problem->StartPosition();
  if (start == nullptr || count != problem->m_nRootThreads || count != problem->m_nThreadsPerLevel) return false;
  const bool multithreaded = problem->m_pStartPosition.get_deleter().m_bMultithreadedRoot;
  if (count < 2) return !multithreaded;
  return multithreaded && static_cast<const TMultithreadedRootChessboard*>(start)->m_nThreads == count;
}

TOwnedPosition BuildStartPosition(uint32_t count) {
  if (count < 2) return TOwnedPosition(new TChessboard(true), TPositionDeleter{false});
  return TOwnedPosition(
      new TMultithreadedRootChessboard(static_cast<uint16_t>(count), static_cast<uint16_t>(CachedPhysicalCoreCount())),
      TPositionDeleter{true});
}

uint8_t DecideSolveMode(const TProblem* problem) {
  uint8_t mode = problem->m_nRequestedSolveMode;
  if (mode == 0) mode = (problem->m_nRequestedThreads > 1 || CachedPhysicalCoreCount() > 1) ? 5 : 1;
  if (problem->HasOption(OPT_ALLSOLUTIONS)) {
    if (mode == 5) mode = 6;
    if (mode == 1) mode = 2;
  }
  return mode;
}

int MenBesideKings(const TChessboard* p) {
  return p->WhitePieceCount() + p->BlackPieceCount() + p->m_nWhitePawns + p->m_nBlackPawns;
}

void SetProbeBit(TChessboard* position, bool on) {
  if (on) position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags | HF_GLOBAL_REGISTER);
  else position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags & ~HF_GLOBAL_REGISTER);
}

// In the probe only data already held in memory counts.
bool ProbeMaterialInMemory(TChessboard* position) {
  const bool tooShort = position->m_shPliesLeft < 3 || (position->m_shPliesLeft < 5 && position->m_nWhiteQueens == 0);
  const bool held = !tooShort && IsMaterialHeldInMemory(GlobalRegisterSet(), GetMaterialCode(position));
  SetProbeBit(position, held);
  return held;
}

bool InsideQuickerMateProbe(const TChessboard* position) {
  const TSearchContext* ctx = position->m_pSearchContext;
  return ctx != nullptr && ctx->m_State.p.m_nQuickerMateLevel != 0;
}

void AddPredefinedLine(TProblem* problem, const std::string& line, size_t* variants) {
  if (IsPredefinedSortIndicationLine(line)) {
    TSortIndications parsed;
    ParseSortIndications(&parsed, line);
    for (const auto& [number, list] : parsed.patterns)
      for (SortIndication indication : list) {
        indication.variant = nullptr;
        problem->m_sortIndicationsInUse.Add(indication);
      }
    return;
  }
  TVariant variant;
  ParseVariant(&variant, line, false);
  variant.name = "{Variant" + std::to_string(*variants) + "}";
  problem->m_sortIndicationsInUse.AddVariant(variant);
  ++*variants;
}

}  // namespace

TMaterialCount CountMaterialByCategory(const uint8_t board[64]) {
  TMaterialCount c;
  for (int sq = 0; sq < 64; ++sq) {
    const FigureCode code = board[sq];
    if (code == 0 || (!IsWhite(code) && !IsBlack(code))) continue;
    const bool pawn = (code & KIND_MASK) == PAWN;
    ++(pawn ? c.pawns : c.nonPawns);
    if (IsWhite(code)) ++(pawn ? c.whitePawns : c.whiteNonPawns);
  }
  return c;
}

void PrepareStartPosition(TChessboard* position, uint16_t plies, bool validate, const uint8_t* board) {
  position->m_shPliesLeft = plies;
  position->m_shLinePlies = plies;
  position->m_pParent = nullptr;
  if (validate) position->RecountFiguresAndValidate(false);
  else position->RecountFigures(false);
  if ((plies & 1) != 0 && position->IsBlackInCheck()) throw SolverError(kBlackKingInCheckAtStart);
  if ((plies & 1) == 0 && position->IsWhiteInCheck()) throw SolverError(kWhiteKingInCheckAtStart);
  TProblem* problem = position->m_pProblem;
  if (problem == nullptr) return;
  problem->m_nProgressCounter.exchange(0);
  problem->m_nSearchNodes.exchange(0);
  problem->m_nAnalysisNodes.exchange(0);
  RecordMaterialStatistics(problem, position, board);
}

void SetProblemThreadCount(TProblem* problem, uint8_t asked) {
  uint32_t count = problem->m_nThreadsOverride >= 0 ? static_cast<uint32_t>(problem->m_nThreadsOverride) : asked;
  if (count == 0) count = std::min(CachedPhysicalCoreCount(), kMaxThreadCount);
  if (FitsThreadCount(problem, count)) return;
  problem->m_nRootThreads = problem->m_nThreadsPerLevel = static_cast<uint8_t>(count);
  uint8_t board[64];
  uint16_t plies = 0;
  const TChessboard* old = problem->StartPosition();
  if (old != nullptr) {
    std::memcpy(board, old->m_aBoard, sizeof(board));
    plies = old->m_shLinePlies;
  } else {
    std::memset(board, 0, sizeof(board));
  }
  const uint8_t mode = problem->m_nSolveMode;
  problem->m_pStartPosition = BuildStartPosition(count);
  TChessboard* start = problem->StartPosition();
  std::memcpy(start->m_aBoard, board, sizeof(board));
  start->m_shPliesLeft = start->m_shLinePlies = plies;
  start->m_pProblem = problem;
  start->RecountFigures(false);
  problem->m_pCurrentPosition = start;
  problem->m_nSolveMode = mode;
}

void PrepareProblemForSolve(TProblem* problem, uint8_t requested) {
  ClearKingRouteCache(problem);
  problem->m_mapSettingsMoves.clear();
  if (problem->RecordedRootPositionMap) problem->RecordedRootPositionMap->clear();
  const TProblemSettings& settings = ProblemSettings();
  problem->m_nSchedulerLevels = problem->m_shSchedulerLevels >= 0
                                    ? static_cast<uint8_t>(problem->m_shSchedulerLevels)
                                    : static_cast<uint8_t>(settings.SchedulerLevels);
  if (problem->m_nSchedulerLevels == 0) problem->m_bCustomScheduler = false;
  constexpr uint8_t kKeepModeOnce = 0x8;
  if ((problem->m_nSolveMode & kKeepModeOnce) != 0) problem->m_nSolveMode &= static_cast<uint8_t>(~kKeepModeOnce);
  else problem->m_nSolveMode = DecideSolveMode(problem);
  if (requested != 0) problem->m_nSolveMode |= SOLVE_MODE_MULTITHREADED_ROOT;
  else requested = problem->m_nRequestedThreads;
  SetProblemThreadCount(problem, requested);
  if ((problem->m_nSolveMode & SOLVE_MODE_MULTITHREADED_ROOT) != 0)
    problem->m_nMultithreadingLevels = problem->m_nLevelsOverride >= 0 ? static_cast<uint8_t>(problem->m_nLevelsOverride)
                                                                       : settings.MultithreadingLevels.load();
}

void SetRootThreadCount(TProblem* problem, uint8_t threads) {
  if (problem->m_pStartPosition.get_deleter().m_bMultithreadedRoot) {
    auto* root = static_cast<TMultithreadedRootChessboard*>(problem->StartPosition());
    root->m_nWorkerCap = root->m_nThreads;
    root->m_nThreads = threads;
  }
  problem->m_nThreadsPerLevel = threads;
}

uint16_t GetPreviousThreadCount(const TProblem* problem) {
  if (problem->m_nThreadsPerLevel <= 1 || problem->StartPosition() == nullptr) return 0;
  if (!problem->m_pStartPosition.get_deleter().m_bMultithreadedRoot) return 0;
  return static_cast<uint16_t>(static_cast<const TMultithreadedRootChessboard*>(problem->StartPosition())->m_nWorkerCap);
}

void ChangeDepthByMoves(TProblem* problem, int32_t n) {
  const int64_t plies = std::clamp<int64_t>(int64_t{problem->m_shPlies} + 2 * int64_t{n}, 1, kMaxDepthPlies);
  problem->m_shPlies = problem->m_shSearchPlies = static_cast<uint16_t>(plies);
  if (TChessboard* start = problem->StartPosition()) start->m_shLinePlies = start->m_shPliesLeft = problem->m_shPlies;
}

bool DecideGlobalRegisterProbe(TChessboard* position) {
  if (MaxMemRatioForPrecalculatedData == 0) return ProbeMaterialInMemory(position);
  const int men = MenBesideKings(position);
  const bool probing = InsideQuickerMateProbe(position);
  if (!probing && position->m_shPliesLeft < 11) return ProbeMaterialInMemory(position);
  if (men == 0) {
    SetProbeBit(position, false);
    return false;
  }
  if (men > 5) return ProbeMaterialInMemory(position);
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = probing ? GetGlobalRegister(position) : GetGlobalRegisterForSearch(registry, position);
  if (reg == nullptr) return ProbeMaterialInMemory(position);
  MarkSubregisterUsed(registry, reg, 0);
  const bool inMemory = reg->m_pDataFile == nullptr && reg->m_pPackedBuffer == nullptr;
  SetProbeBit(position, probing || inMemory || position->m_shPliesLeft > 12);
  return true;
}

const char* LanguageText(const char* polish, const char* english, const char* ukrainian) {
  const int id = LanguageId.load(std::memory_order_relaxed);
  return id == 0 ? polish : id == 2 ? ukrainian : english;
}

bool ConfirmQueenPawnCount(TProblem* problem, bool interactive) {
  const TChessboard* p = problem->StartPosition();
  if (p->m_nWhiteQueens + p->m_nWhitePawns <= 9 && p->m_nBlackQueens + p->m_nBlackPawns <= 9) return true;
  const std::string note = LanguageText(
      "Uwaga: Na szachownicy znajduje się więcej niż 9 hetmanów i pionków tego samego koloru. Program jest "
      "przystosowany do analizy pozycji, w których możliwych jest nie więcej niż 218 posunięć; w przeciwnym razie "
      "jego zachowanie może być nieprzewidywalne.",
      "Note: There are more than 9 queens and pawns of the same color. Program is able to properly handle only legal "
      "positions (in which no more than 218 moves are possible); otherwise its behaviour may be unpredictable.",
      "Примітка: існує більше 9 ферзів і пішаків одного кольору. Програма здатна правильно обробляти тільки легальні "
      "позиції (в яких можливо не більше 218 ходів); інакше його поведінка може бути непередбачуваною.");
  if (!interactive) {
    std::printf("\n%s\n", note.c_str());
    return true;
  }
  const std::string question = note + LanguageText("\nCzy mimo to chcesz kontynuować?", "\nDo you want to continue anyway?",
                                                   "\nВи все одно хочете продовжити?");
  const std::string caption = LanguageText("Pytanie", "Question", "Питання");
  return AskUser(TPromptKind::Question, caption, question, TPromptAnswer::Yes) != TPromptAnswer::No;
}

size_t AddPredefinedIndications(TProblem* problem) {
  size_t variants = 0;
  try {
    const std::string placement = GetFENString(problem->StartPosition(), true);
    if (const std::set<std::string>* lines = FindPredefinedVariantLines(placement))
      for (const std::string& line : *lines) AddPredefinedLine(problem, line, &variants);
  } catch (...) {
    ShowUserMessage(TPromptKind::Information, LanguageText("Błąd", "Error", "Помилка"),
                    "Error in predefined sort indications.");
  }
  return variants;
}
