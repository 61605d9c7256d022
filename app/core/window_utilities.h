// Small routines of the main window that need no widget: the height of the
// enlarged progress area, fitting the description line into its width and
// the rectangles of its links, the tooltip table emptied before a repaint,
// the processor-affinity and priority menus, and the status text and
// thread count of a precalculation run. The Qt side (resizing, painting, the tray menu) is in
// app/gui/window_utilities_gui.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/window_geometry.h"
#include "platform/thread_priority.h"
#include "problems/links.h"

// ---- the progress area ----

constexpr int kProgressAreaSmallHeight = 557;

// The amount a window frame of `border` pixels adds to each side of the
// main window: 2 * border - 5, and 0 for a border of 5.
int FrameAllowance(int border);

// Client height of the main window: 557 with the small progress area; with
// the enlarged one 639, 709 or 959 for a start position whose line has at
// most 60, 61..128 or more than 128 plies.
int ProgressAreaClientHeight(bool enlarged, uint16_t linePlies);

// The plies of the current problem's start position's line (0 without one).
uint16_t CurrentProblemLinePlies();

// The flag change of the progress-area toggle (command 192/639, the
// progress-size button, the start-up's request): with `toggle` the flag of
// the view state flips; without it nothing happens unless the area is
// enlarged. Returns the client height the window must take, or nothing when
// it keeps its size.
std::optional<int> ToggleProgressAreaState(bool toggle);

// ---- the description line ----

// Measures a single line of text in pixels.
using TTextMeasure = std::function<int(const std::wstring&)>;

// Joins the items' shown texts into `out`. Before that, without
// `keepLinks`, every link item shows its first character and "..."; every
// item before the first link whose name-list abbreviation is shorter than
// its text shows that abbreviation. A changed item keeps its former text in
// m_sFullText.
void ShortenTextItems(std::vector<TLinkSegment>& items, std::wstring& out, bool keepLinks);

// The text fitted into `width` pixels: unchanged when it fits; else, with
// items, first with the abbreviations of ShortenTextItems; then cut at the
// end (ceil(excess / 7) characters a step, never below 6 characters, a text
// of 6 or fewer stays) and followed by "...". The items are cut to the
// result too; when that would drop a link, the links are shortened first
// and the fitting starts again.
std::wstring FitTextToWidth(const std::wstring& text, const TTextMeasure& measure, int width,
                            std::vector<TLinkSegment>* items);

// One clickable link of the description line.
struct TDescriptionLink {
  TShellRect rect;
  std::string address;
};
constexpr size_t kMaxDescriptionLinks = 5;

// The links' rectangles: the items are measured from the line's left edge
// on; each link item gets x .. x + its width (clipped to the right edge)
// and the line's top and bottom; at most 5 links, the other slots empty.
std::array<TDescriptionLink, kMaxDescriptionLinks> LayoutDescriptionLinks(const std::vector<TLinkSegment>& items,
                                                                          const TTextMeasure& measure,
                                                                          const TShellRect& line);
// The address of the link under a point; empty when none.
std::string DescriptionLinkAt(const std::array<TDescriptionLink, kMaxDescriptionLinks>& links, int x, int y);

// ---- tooltips emptied before a repaint ----

// The tooltip texts of the painted areas: a first table of 42 tools (the
// lines of the moves panel) and a second of 64 whose used count the
// painter raises while it paints. `update` tells the control about a text
// that changed (tool index, first table or not).
class TToolTipTables {
 public:
  static constexpr int kFirstCount = 42;
  static constexpr int kSecondCount = 64;
  using TUpdate = std::function<void(int index, bool firstTable, const std::string& text)>;

  explicit TToolTipTables(TUpdate update = {}) : m_update(std::move(update)) {}

  void SetFirst(int index, const std::string& text);
  // Takes the next tool of the second table; -1 when all are used.
  int AddSecond(const std::string& text);
  // Empties one tool of the first table (only when it has a text).
  void ClearToolTip(int index);
  // Empties every tool of the second table the last paint used; the used
  // count goes back to 0.
  void ClearAllToolTips();

  const std::string& First(int index) const { return m_first.at(static_cast<size_t>(index)); }
  const std::string& Second(int index) const { return m_second.at(static_cast<size_t>(index)); }
  int SecondUsed() const { return m_secondUsed; }

 private:
  TUpdate m_update;
  std::array<std::string, kFirstCount> m_first;
  std::array<std::string, kSecondCount> m_second;
  int m_secondUsed = 0;
};

// ---- processors and priority ----

// The processors the Priority menu lists: bit i for each processor the
// system has.
uint64_t SystemProcessorMask();
// The affinity in force (the window's thread, which the solving threads it
// starts inherit); 0 when it cannot be read.
uint64_t AffinityMaskInForce();
// The Priority menu item of the niceness in force (200..204).
int PriorityCommandInForce();

// "Settings were changed outside the program.\nRetry the attempt to change
// settings." in the language.
std::string AffinityChangedOutsideMessage(int languageId);

struct TAffinityToggle {
  bool changed = false;         // the new mask was set on every thread
  bool outsideChange = false;   // the menu no longer showed the mask in force
  uint64_t requested = 0;
  std::string error;            // the system's refusal
};

// Command 2000 + processor: the mask the menu shows (`checkedMask`) with the
// processor's bit inverted becomes the affinity of every thread of the
// process, when the menu still shows the mask in force; otherwise the
// outside-change message is shown (caption "Information"). An empty mask is
// refused by the system (no message: the refresh puts the menu back). The
// caller refreshes the menus afterwards.
TAffinityToggle ToggleProcessorAffinity(int processor, uint64_t checkedMask);

// Commands 200..204: the niceness of the item on every thread. A raise the
// process may not make is refused: "The priority could not be changed: "
// and the reason are shown (caption "Information"), and the result tells
// the niceness in force, which the refresh shows checked. Another command
// changes nothing (ok false, no message).
platform::TPriorityChange SetPriorityCommand(int command);

// ---- precalculation runs (command 172) ----

// Threads of a precalculation: the threads per level with at most one
// multithreaded level or when they already reach the physical cores; else
// the smaller of the cores and (threads per level) ^ levels.
int GetPrecalcThreadCount(int threadsPerLevel, int levels, int physicalCores);
int GetPrecalcThreadCount(int threadsPerLevel, int levels);

// "%dMB" below 1,000 MiB, else "%0.1fGB".
std::string MemorySizeText(double mebibytes);

// The status text of a precalculation's progress: "TR=" and the temporary
// register's memory (items x 96 bytes / 0.73), " GR=" and the global
// register's when it holds data, then " Searching for #n (b): p%" (without
// " (b)" for a White pass) or, with a minimum length of 0 or more,
// " Searching for #n (of at least #m) : p%", in the language.
std::string PrecalcProgressText(uint64_t temporaryRegisterItems, uint64_t globalRegisterBytes, uint16_t mateLength,
                                double percent, bool blackPass, int16_t minLength, int languageId);

// Where the global register's memory use is read (none until the
// precalculated data is built: 0 bytes).
void SetGlobalRegisterMemorySource(std::function<uint64_t()> source);

// Puts the progress text of the current problem's run on the status line
// and asks for a repaint. Any thread.
void ReportPrecalcProgress(uint16_t mateLength, double percent, bool blackPass, int16_t minLength);
