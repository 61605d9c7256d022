#include "app/core/window_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/core/progress_receiver.h"
#include "app/core/solve_control.h"
#include "app/core/text_conversions.h"
#include "app/core/text_utils.h"
#include "app/core/ui_language.h"
#include "app/core/ui_state.h"
#include "app/core/view_state.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/machine.h"
#include "problems/problem.h"
#include "storage/registers/temporary_register.h"

namespace {

std::string InformationCaption(int languageId) {
  return SelectLanguageText(languageId, "Informacja", "Information", "Інформація");
}

}  // namespace

// ---- the progress area ----

int FrameAllowance(int border) { return border == 5 ? 0 : 2 * border - 5; }

int ProgressAreaClientHeight(bool enlarged, uint16_t linePlies) {
  if (!enlarged) return kProgressAreaSmallHeight;
  if (linePlies <= 60) return 639;
  if (linePlies <= 128) return 709;
  return 959;
}

uint16_t CurrentProblemLinePlies() {
  const TProblemCollection::TProblemPtr problem = CurrentProblem();
  if (problem == nullptr || problem->StartPosition() == nullptr) return 0;
  // A solve writes the start position: its copy on display, else the stipulation.
  if (IsSolveRunning(problem->m_nId, false)) {
    const TChessboard* copy = SolveDisplayBoard(problem->m_nId);
    return copy != nullptr ? copy->m_shLinePlies : problem->m_shPlies.load();
  }
  return problem->StartPosition()->m_shLinePlies;
}

std::optional<int> ToggleProgressAreaState(bool toggle) {
  TViewState& view = ViewState();
  if (toggle)
    view.progressAreaLarge = !view.progressAreaLarge;
  else if (!view.progressAreaLarge)
    return std::nullopt;
  return ProgressAreaClientHeight(view.progressAreaLarge, CurrentProblemLinePlies());
}

// ---- the description line ----

void ShortenTextItems(std::vector<TLinkSegment>& items, std::wstring& out, bool keepLinks) {
  out.clear();
  bool beforeFirstLink = true;
  for (TLinkSegment& item : items) {
    if (item.IsLink()) {
      beforeFirstLink = false;
      if (!keepLinks && !item.m_sText.empty()) {
        if (item.m_sFullText.empty()) item.m_sFullText = item.m_sText;
        item.m_sText = item.m_sText.substr(0, 1) + L"...";
      }
    } else if (beforeFirstLink) {
      const std::wstring shorter = AbbreviateNameList(item.m_sText);
      if (shorter.size() < item.m_sText.size()) {
        if (item.m_sFullText.empty()) item.m_sFullText = item.m_sText;
        item.m_sText = shorter;
      }
    }
    out += item.m_sText;
  }
}

std::wstring FitTextToWidth(const std::wstring& text, const TTextMeasure& measure, int width,
                            std::vector<TLinkSegment>* items) {
  const std::vector<TLinkSegment> unshortened = items != nullptr ? *items : std::vector<TLinkSegment>();
  std::wstring current = text;
  bool linksShortened = false;
  for (;;) {
    if (measure(current) <= width) return current;
    if (items != nullptr && !linksShortened) {
      ShortenTextItems(*items, current, true);
      if (measure(current) <= width) return current;
    }
    if (current.size() <= 6) return current;
    std::wstring cut = current;
    int excess = measure(cut) - width;
    while (excess > 0 && cut.size() > 6) {
      const size_t remove = static_cast<size_t>((excess + 6) / 7);
      cut.resize(std::max<size_t>(6, cut.size() > remove ? cut.size() - remove : 0));
      excess = measure(cut + L"...") - width;
    }
    cut += L"...";
    if (items == nullptr) return cut;
    if (TruncateDescriptionSegments(*items, cut, linksShortened)) return cut;
    // A link would be dropped: shorten the links and fit again.
    *items = unshortened;
    ShortenTextItems(*items, current, false);
    linksShortened = true;
  }
}

std::array<TDescriptionLink, kMaxDescriptionLinks> LayoutDescriptionLinks(const std::vector<TLinkSegment>& items,
                                                                          const TTextMeasure& measure,
                                                                          const TShellRect& line) {
  std::array<TDescriptionLink, kMaxDescriptionLinks> links{};
  size_t used = 0;
  int x = line.left;
  for (const TLinkSegment& item : items) {
    if (used == kMaxDescriptionLinks) break;
    const int width = measure(item.m_sText);
    if (item.IsLink()) {
      links[used].rect = TShellRect::InitRect(x, line.top, std::min(x + width, line.right), line.bottom);
      links[used].address = item.m_sAddress;
      ++used;
    }
    x += width;
  }
  return links;
}

std::string DescriptionLinkAt(const std::array<TDescriptionLink, kMaxDescriptionLinks>& links, int x, int y) {
  for (const TDescriptionLink& link : links)
    if (!link.address.empty() && link.rect.Contains(x, y)) return link.address;
  return std::string();
}

// ---- tooltips ----

void TToolTipTables::SetFirst(int index, const std::string& text) {
  m_first.at(static_cast<size_t>(index)) = text;
  if (m_update) m_update(index, true, text);
}

int TToolTipTables::AddSecond(const std::string& text) {
  if (m_secondUsed >= kSecondCount) return -1;
  const int index = m_secondUsed++;
  m_second[static_cast<size_t>(index)] = text;
  if (m_update) m_update(index, false, text);
  return index;
}

void TToolTipTables::ClearToolTip(int index) {
  std::string& text = m_first.at(static_cast<size_t>(index));
  if (text.empty()) return;
  text.clear();
  if (m_update) m_update(index, true, text);
}

void TToolTipTables::ClearAllToolTips() {
  for (int index = 0; index < m_secondUsed; ++index) {
    std::string& text = m_second[static_cast<size_t>(index)];
    if (text.empty()) continue;
    text.clear();
    if (m_update) m_update(index, false, text);
  }
  m_secondUsed = 0;
}

// ---- processors and priority ----

uint64_t SystemProcessorMask() { return platform::SystemAffinityMask(); }
uint64_t AffinityMaskInForce() { return platform::CurrentThreadAffinityMask(); }
int PriorityCommandInForce() { return PriorityCommandOfNice(platform::ThreadNiceness()); }

std::string AffinityChangedOutsideMessage(int languageId) {
  return SelectLanguageText(languageId,
                            "Ustawienia zosta\u0142y zmienione poza programem.\nPon\u00f3w pr\u00f3b\u0119 zmiany ustawie\u0144.",
                            "Settings were changed outside the program.\nRetry the attempt to change settings.",
                            "\u041d\u0430\u043b\u0430\u0448\u0442\u0443\u0432\u0430\u043d\u043d\u044f \u0431\u0443\u043b\u043e "
                            "\u0437\u043c\u0456\u043d\u0435\u043d\u043e \u043f\u043e\u0437\u0430 "
                            "\u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043e\u044e.\n\u041f\u043e\u0432\u0442\u043e\u0440\u0456\u0442\u044c "
                            "\u0441\u043f\u0440\u043e\u0431\u0443 \u0437\u043c\u0456\u043d\u0438\u0442\u0438 "
                            "\u043d\u0430\u043b\u0430\u0448\u0442\u0443\u0432\u0430\u043d\u043d\u044f.");
}

TAffinityToggle ToggleProcessorAffinity(int processor, uint64_t checkedMask) {
  TAffinityToggle result;
  const uint64_t current = AffinityMaskInForce();
  if (current == 0 || processor < 0 || processor > 63) return result;  // the mask cannot be read
  const uint64_t system = SystemProcessorMask();
  // The items the menu lists are the system's processors.
  const std::optional<uint64_t> wanted = ToggledAffinityMask(checkedMask & system, current, processor);
  if (!wanted) {
    result.outsideChange = true;
    const int language = LanguageId.load();
    ShowUserMessage(TPromptKind::Information, InformationCaption(language), AffinityChangedOutsideMessage(language));
    return result;
  }
  result.requested = *wanted;
  result.changed = platform::SetProcessAffinityMask(result.requested, &result.error);
  return result;
}

platform::TPriorityChange SetPriorityCommand(int command) {
  const int nice = NiceOfPriorityCommand(command);
  if (nice == -1000) {
    platform::TPriorityChange none;
    none.inForce = platform::ThreadNiceness();
    return none;
  }
  platform::TPriorityChange change = platform::SetProcessNiceness(nice);
  if (!change.ok) {
    const int language = LanguageId.load();
    ShowUserMessage(TPromptKind::Information, InformationCaption(language),
                    std::string(SelectLanguageText(language, "Nie mo\u017cna zmieni\u0107 priorytetu: ",
                                                   "The priority could not be changed: ",
                                                   "\u041d\u0435 \u0432\u0434\u0430\u043b\u043e\u0441\u044f "
                                                   "\u0437\u043c\u0456\u043d\u0438\u0442\u0438 "
                                                   "\u043f\u0440\u0456\u043e\u0440\u0438\u0442\u0435\u0442: ")) +
                        change.error);
  }
  return change;
}

// ---- precalculation runs ----

int GetPrecalcThreadCount(int threadsPerLevel, int levels, int physicalCores) {
  if (levels <= 1 || threadsPerLevel >= physicalCores) return threadsPerLevel;
  int64_t power = 1;
  for (int level = 0; level < levels && power < physicalCores; ++level) power *= std::max(threadsPerLevel, 1);
  return static_cast<int>(std::min<int64_t>(physicalCores, power));
}

int GetPrecalcThreadCount(int threadsPerLevel, int levels) {
  return GetPrecalcThreadCount(threadsPerLevel, levels, static_cast<int>(platform::PhysicalCoreCount()));
}

std::string MemorySizeText(double mebibytes) {
  char buffer[64];
  if (mebibytes < 1000.0)
    std::snprintf(buffer, sizeof buffer, "%dMB", static_cast<int>(mebibytes));
  else
    std::snprintf(buffer, sizeof buffer, "%0.1fGB", mebibytes / 1024.0);
  return buffer;
}

std::string PrecalcProgressText(uint64_t temporaryRegisterItems, uint64_t globalRegisterBytes, uint16_t mateLength,
                                double percent, bool blackPass, int16_t minLength, int languageId) {
  constexpr double kMiB = 1024.0 * 1024.0;
  std::string text = "TR=" + MemorySizeText(static_cast<double>(temporaryRegisterItems) * 96.0 / 0.73 / kMiB);
  if (globalRegisterBytes > 0) text += " GR=" + MemorySizeText(static_cast<double>(globalRegisterBytes) / kMiB);
  const char* pass = blackPass ? " (b)" : "";
  char buffer[256];
  if (minLength < 0) {
    std::snprintf(buffer, sizeof buffer,
                  SelectLanguageText(languageId, "Szukanie #%d%s: %0.2f%%", "Searching for #%d%s: %0.2f%%",
                                     "\u041f\u043e\u0448\u0443\u043a #%d%s: %0.2f%%"),
                  static_cast<int>(mateLength), pass, percent);
  } else {
    std::snprintf(buffer, sizeof buffer,
                  SelectLanguageText(languageId, "Szukanie #%d%s (co najmniej #%d) : %0.2f%%",
                                     "Searching for #%d%s (of at least #%d) : %0.2f%%",
                                     "\u041f\u043e\u0448\u0443\u043a #%d%s (\u0449\u043e\u043d\u0430\u0439\u043c\u0435\u043d\u0448\u0435 "
                                     "#%d) : %0.2f%%"),
                  static_cast<int>(mateLength), pass, static_cast<int>(minLength), percent);
  }
  return text + " " + buffer;
}

namespace {
std::mutex g_memorySourceLock;
std::function<uint64_t()> g_globalRegisterMemory;
}  // namespace

void SetGlobalRegisterMemorySource(std::function<uint64_t()> source) {
  std::lock_guard<std::mutex> guard(g_memorySourceLock);
  g_globalRegisterMemory = std::move(source);
}

void ReportPrecalcProgress(uint16_t mateLength, double percent, bool blackPass, int16_t minLength) {
  uint64_t items = 0;
  if (const TProblemCollection::TProblemPtr problem = CurrentProblem(); problem != nullptr && problem->m_pRegister)
    items = problem->m_pRegister->GetItemCount();
  uint64_t globalBytes = 0;
  {
    std::lock_guard<std::mutex> guard(g_memorySourceLock);
    if (g_globalRegisterMemory) globalBytes = g_globalRegisterMemory();
  }
  SetProgressStatusText(
      PrecalcProgressText(items, globalBytes, mateLength, percent, blackPass, minLength, LanguageId.load()));
  RequestRepaint();
}
