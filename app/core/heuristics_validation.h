// The model of the heuristics dialog without Qt: the dialog's controls as
// plain values (THeuristicsForm), the fill of those values from the root
// position of a solve, the checks that turn them back into the position's
// heuristic set, the relaxation preview of the "Show" button, the help texts
// of the controls, and the prompt that a root-move-list builder runs (one
// prompt at a time, a remembered choice for the rest of the solve, the time
// the dialog was open kept apart from the solving time).
//
// Where the dialog writes: the position's Heur, HeurParams, pass byte, DLFU
// list and HS_KEYSQUARE_MARK; the heuristic parameters and the forced-mate,
// relaxation and sea-snake fields of its search context, among them the
// verification group of the forced-mate search (m_byVerifyHeuristics: 1
// "Yes", 0 "No", 255 "Partially" with or without the initial edge pass);
// the problem's key line, key diagonal, LFQMDepth and moves map. Settings
// the engine records have no field for yet (the zugzwang map with its
// reached positions, the "add captures of fig.in bl.king neighborh." switch,
// the user's sea-snake marks) are kept per problem in THeuristicsExtras.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/heuristics/heuristic_snapshots.h"
#include "engine/position/chessboard.h"

struct TProblem;

// ---- control numbers of the dialog ----
namespace heurdlg {
constexpr int kOk = 1, kCancel = 2;
constexpr int kDontLetKingMove = 1010, kAllowExc = 1015, kKeepOnEdge = 1020, kEdgeInclCorners = 1025;
constexpr int kExtEdgeLabel = 1032, kOutOfExtEdge = 1030, kMoveUnlessOnEdge = 1031;
constexpr int kNearCorner = 1041, kCornerDistance = 1042, kCornerSquares = 1043, kCornerMoves = 1044;
constexpr int kAssertSurrounded = 1040, kAssertStrict = 1046;
constexpr int kRelaxGroup = 1400, kRelaxAdvancedPawn = 1407, kRelaxCapturesLabel = 1410, kRelaxCaptures = 1420,
              kRelaxOffLabel = 1415, kRelaxCountsPawns = 1416, kDeferLabel = 1430, kDeferMoves = 1440,
              kDeferMovesLabel = 1435, kRelaxExtEdgeOnly = 1445, kSkipDeferCheck = 1450, kAutoDynRelax = 1452;
constexpr int kSweepingRook = 1211, kDontRecede = 1060, kKingsNear = 1050, kSaveQueenRook = 1070;
constexpr int kDontLoseFigures = 1080, kDontLoseInclPawns = 1082, kDontLoseInclPromotable = 1084;
constexpr int kMainDiagonal = 1090, kMainDiagonalLabel = 1092, kMainDiagonalField = 1091;
constexpr int kDontLetPromoted = 1100, kPromotedQueen = 1102, kPromotedAny = 1104, kPromotedStrict = 1106;
constexpr int kQueenCheckTwice = 1110, kDontLetUnblock = 1120, kDLFUFirstField = 1131, kDLFUApplyDynamically = 1139;
constexpr int kReductionGlobReg = 1178, kThreeMovesToMate = 1180, kSingleQueenMate = 1170,
              kSingleQueenSquares = 1172, kSkipWorstMoves = 1174, kOneColour = 1210;
constexpr int kKeyWhiteFigure = 1190, kKeyWhiteFigureField = 1200, kKeyLine = 1300, kKeyLineField = 1310;
constexpr int kKeyDiagonal = 1320, kKeyDiagonalField1 = 1330, kKeyDiagonalField2 = 1340;
constexpr int kZugzwang = 1370, kZugzwangLabel = 1372, kZugzwangField = 1371, kCaptureKnight = 1350;
constexpr int kSeaSnake = 1360, kSeaSnakeApproach = 1362, kSeaSnakeTurnBack = 1366, kSeaSnakePendulum1 = 1375,
              kSeaSnakePendulum2 = 1376, kSeaSnakeOnlyAfter = 1377;
constexpr int kFFMGroup = 1613, kFindForcedMate = 1600, kFFMKingZoneCaptures = 1606, kFFMOtherLabel = 1619;
constexpr int kFFMNo = 1621, kFFMYes = 1620, kFFMPartially = 1622, kFFMPartiallyInitial = 1623;
constexpr int kFFMRelaxLabel = 1630, kFFMRelaxations = 1631, kFFMRelaxLabel2 = 1632, kFFMCycleTwice = 1615;
constexpr int kLetRelax = 1608, kShow = 1256, kPassWithout = 1610, kFallback = 1609;
constexpr int kDepthLabel = 1625, kDepthField = 1626, kSortIndications = 1255, kModeCaption = 222;
// The radio buttons of the forced-mate stages 2..9, in stage order.
constexpr int kFFMStageButtons[8] = {1601, 1602, 1603, 1604, 1605, 1611, 1612, 1614};
}  // namespace heurdlg

// The state of the dialog's controls: ticked check boxes and selected radio
// buttons, the texts of the fields and the display-only statics, and the
// fields disabled for the rest of the dialog.
struct THeuristicsForm {
  std::set<int> checked;
  std::map<int, std::string> texts;
  std::set<int> disabled;

  bool Checked(int control) const { return checked.count(control) != 0; }
  void Check(int control, bool on = true) {
    if (on) checked.insert(control);
    else checked.erase(control);
  }
  std::string Text(int control) const {
    const auto it = texts.find(control);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetText(int control, std::string text) { texts[control] = std::move(text); }
};

// ---- settings the engine records do not hold yet ----

// What a zugzwang return move leads to: the position after the move and the
// black pawns that have a safe move there.
struct TZugzwangReturn {
  TChessboard position{};
  TSquareList pawns{};
};
// Keyed by the move word from | to << 8 | promotion kind << 16.
using TZugzwangMap = std::map<uint32_t, TZugzwangReturn>;

struct THeuristicsExtras {
  TZugzwangMap zugzwangMap;
  bool kingZoneCaptures = false;   // "add captures of fig.in bl.king neighborh.in FFM #2/#2+..."
  bool seaSnakeByUser = false;     // the user ticked "Sea snake"
  bool seaSnakeFromStart = false;  // the sea snake applies from the first move on
};
// The record of a problem (created empty on first use). The dialog and the
// solve of that problem use it one at a time.
THeuristicsExtras& HeuristicsExtrasOf(const TProblem* problem);
// Forgets the record of a problem that is deleted.
void ForgetHeuristicsExtras(const TProblem* problem);

// ---- services of the automatic choice that the dialog calls ----
// Left empty, each does nothing: no continuation analysis (the moves map is
// only read), and no king walk is assumed.
struct THeuristicsServices {
  std::function<uint8_t(TChessboard* position, uint8_t mode, void* moveList)> findWhiteContinuation;
  std::function<bool(TChessboard* position, int flag)> canWhiteKingWalkToBlackKing;
  std::function<bool(TChessboard* position, int depth)> canWhiteForceKingWalk;
};
THeuristicsServices& HeuristicsServices();

// ---- messages ----

// Receives a refusal or note of the checks (the text in the current
// language). The default shows it through the engine's prompt with the
// information icon and the caption HeuristicsInformationCaption.
using THeuristicsMessageSink = std::function<void(const std::string& text)>;
THeuristicsMessageSink PromptMessageSink();

// "Informacja", "Information", "Інформація".
std::string HeuristicsInformationCaption(int languageId);
// The caption of the dialog: "Wybór heurystyk", "Selection of heuristics", "Вибір евристики ".
std::string HeuristicsDialogCaption(int languageId);
// Message n (1..21) of the checks in the language; `number` fills the
// messages that end in a number (10: k, 18: m, 19: v).
std::string HeuristicsMessage(int n, int languageId, long number = 0);
// "Invalid piece (<name>)" in the language.
std::string InvalidPieceMessage(const std::string& name, int languageId);

// ---- readers of the fields ----

// The number of a text by the C library's decimal rule: blanks, an optional
// sign, the leading digits; 0 without digits (saturating far outside int).
long DecimalValue(const std::string& text);
// Blanks (' ') dropped at both ends.
std::string TrimBlanks(const std::string& text);

constexpr uint8_t kSquareEmpty = 255;
constexpr uint8_t kSquareRefused = 254;
// A square field: trimmed; three characters lose the first (a figure
// letter); two are a file letter and rank digit of either case. 0..63, 255
// for an empty field where allowed, 254 after the message "Invalid piece
// (<name>)" went to the sink.
uint8_t ReadSquareText(const std::string& fieldText, const std::string& name, bool emptyAllowed,
                       const THeuristicsMessageSink& sink);

// Splits at blanks (character 32 only). `cursor` starts at kNoCursor and is
// left at the blank in front of the next token or at the end of the text;
// the empty token marks the end.
constexpr size_t kNoCursor = static_cast<size_t>(-1);
std::string NextToken(const std::string& text, size_t* cursor);

// A digits-only field: trimmed; false (value untouched) for any other
// character; else the value is written and the result is false only for an
// empty text (value 0).
bool ReadUnsignedText(const std::string& fieldText, uint32_t* value);

// The sea-snake "only after" field: 0xFFFF for an empty field, 0xFFFE after
// a refused move (message 21 sent), else the number of moves; each token is
// an alternative White first move of the position.
uint16_t ReadSeaSnakeMoves(const std::string& fieldText, TChessboard* position, std::vector<TChessMove>* moves,
                           const THeuristicsMessageSink& sink);

// The black pawns of a position reached by a White move that have a move
// after which White has no quick mate. Sets the position's Heur to 0 or, with
// a boxed-in black king and more than one White figure,
// SH_ASSERTBLACKKINGSURROUNDED.
void ListBlackPawnsWithSafeMove(TChessboard* position, TSquareList* pawns);

// ---- the dialog's model ----

// "> Quick Mode implicit heuristics ON (see Options)" and the two safe-mode texts.
std::string GetSafeModeCaption(const TChessboard* position);

// The controls as the position's settings show them. May offer the sea
// snake (changing the position: SH_FINDFORCEDMATE dropped); `mode` and
// `moveList` are only handed to the continuation service.
THeuristicsForm FillHeuristicsForm(TChessboard* position, uint8_t mode, void* moveList);

// Reads the controls in their fixed order and stores each value; the first
// refused value sends its message and returns false, and then nothing the
// checks write has changed (all or nothing). The notes on conflicting edge
// heuristics and on an ignored forced-mate relaxation count are sent without
// refusing. True when everything was stored.
bool ValidateAndApplyHeuristics(TChessboard* position, const THeuristicsForm& form,
                                const THeuristicsMessageSink& sink);

// The "Show" preview: validates and stores the controls as "OK" does (false
// when refused), then writes into *text the passes the relaxation would run
// ("No heuristics selected." without heuristics). The position keeps the
// relaxed set; only its relaxation count is put back.
bool BuildRelaxationPreview(TChessboard* position, const THeuristicsForm& form, uint8_t mode, void* moveList,
                            const THeuristicsMessageSink& sink, std::string* text);

// ---- help texts ----

// The controls with a help text, in the order their tips are made (field
// 1626 last).
const std::vector<int>& HeuristicsTooltipControls();
// The help text of a control ("" without one); the same in every language.
std::string HeuristicsTooltipText(int control);

// ---- the prompt ----

// Process-wide state of the prompt.
struct THeuristicsPromptState {
  std::atomic<bool> open{false};          // a prompt runs
  std::atomic<uint64_t> dialogMs{0};      // how long the last dialog was open (until OK or Cancel)
};
THeuristicsPromptState& HeuristicsPromptState();

// The choice confirmed with "OK" during the running solve; every solve
// forgets it when it starts.
void ForgetRememberedHeuristicsChoice();
bool HasRememberedHeuristicsChoice();

// What the prompt asks of the window around the dialog (each may be empty).
// Both are called on the prompting thread (a solving thread, or the GUI
// thread): a hook that touches the window queues its work to the GUI thread.
struct THeuristicsPromptHooks {
  std::function<void(TProblem*)> beforeDialog;  // stop the solve's clock, take one busy operation off
  std::function<void(TProblem*)> afterDialog;   // set both again
};
THeuristicsPromptHooks& HeuristicsPromptHooks();

constexpr int kPromptAccepted = 1;  // OK, or the remembered choice applied
constexpr int kPromptCancelled = 2;

// The heuristics prompt of a root position: waits while another prompt runs
// (each wait a call of `waitStep`, by default a sleep of 100 ms); applies a
// remembered choice without a dialog; otherwise runs `showDialog` (1 OK,
// 2 Cancel), adds the time it was open to the problem's wait time and, after
// OK, remembers the position's settings.
int RunHeuristicsPrompt(TChessboard* position, const std::function<int()>& showDialog,
                        const std::function<void()>& waitStep = nullptr);

// The dialog's own timing: the moment it opened, and its answer time stored
// for the time-limit checks (the solve's limit is raised by it).
void NoteHeuristicsDialogOpened(TProblem* problem);
void NoteHeuristicsDialogAnswered(TProblem* problem);
