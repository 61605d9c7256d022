// Command ids of the window: menu items, accelerator keys, context menus,
// the tray menu and the in-place child controls. A command reaches the main
// window's dispatcher as one of these numbers.
#pragma once

// ---- menus and the accelerator table ----
constexpr int kMenuMain = 100;
constexpr int kMenuTray = 105;
constexpr int kMenuBoard = 110;          // context menu of a progress line
constexpr int kMenuVariant = 115;        // context menu of the main-variant mark
constexpr int kMenuMoveComment = 117;
constexpr int kMenuDescriptionLink = 118;
constexpr int kMenuVariantBranch = 119;  // variant and branch items of the moves list, made when it opens
constexpr int kAcceleratorTable = 600;

// ---- File ----
constexpr int kCmdOpenDefaultFile = 120;
constexpr int kCmdOpenSampleFile = 121;
constexpr int kCmdOpenFile = 122;
constexpr int kCmdSaveChanges = 123;
constexpr int kCmdSaveAs = 124;
constexpr int kCmdNewFile = 125;
constexpr int kCmdAppendProblems = 126;
constexpr int kCmdNoAction127 = 127;  // no menu item, an empty handler
constexpr int kCmdRemoveProblemsInFile = 128;
constexpr int kCmdExit = 129;
constexpr int kCmdSaveChangesAlt = 148;  // no menu item; acts as kCmdSaveChanges

// ---- Position ----
constexpr int kCmdCopyFullFen = 131;
constexpr int kCmdCopy = 132;
constexpr int kCmdPaste = 133;
constexpr int kCmdPasteMirror = 134;
constexpr int kCmdCopyMovesFull = 135;
constexpr int kCmdCopyMovesShort = 136;
constexpr int kCmdTogglePositionSetting = 137;
constexpr int kCmdSwapColours = 138;
constexpr int kCmdRotate90 = 139;
constexpr int kCmdUndoChange = 208;
constexpr int kCmdRedoChange = 209;
constexpr int kCmdIncreaseStipulation = 210;
constexpr int kCmdDecreaseStipulation = 211;
constexpr int kCmdIncreaseStipulationBy10 = 212;
constexpr int kCmdDecreaseStipulationBy10 = 213;
constexpr int kCmdCopyVariantsFull = 214;
constexpr int kCmdCopyVariantsShort = 216;
constexpr int kCmdShiftLeft = 295;
constexpr int kCmdShiftRight = 296;
constexpr int kCmdShiftUp = 297;
constexpr int kCmdCopyWithoutVariants = 298;
constexpr int kCmdCopyWithoutVariantsOrTags = 299;
constexpr int kCmdShiftDown = 305;
constexpr int kCmdCopyFen = 612;  // menu item and Ctrl+Shift+C

// ---- Problem ----
constexpr int kCmdSolve = 140;
constexpr int kCmdFindAllSolutions = 141;
constexpr int kCmdStopSolving = 142;
constexpr int kCmdPause = 143;
constexpr int kCmdResume = 144;
constexpr int kCmdNextProblem = 145;
constexpr int kCmdPreviousProblem = 146;
constexpr int kCmdNewProblem = 147;
constexpr int kCmdMoveBack = 150;
constexpr int kCmdRedoMove = 151;
constexpr int kCmdBestDefence = 152;
constexpr int kCmdBestDefenceThorough = 153;
constexpr int kCmdSelectProblemNumber = 154;
constexpr int kCmdSelectProblemFromList = 155;
constexpr int kCmdFindProblem = 156;
constexpr int kCmdFindPrevious = 157;
constexpr int kCmdFindNext = 158;
constexpr int kCmdFirstProblem = 159;
constexpr int kCmdLastProblem = 160;
constexpr int kCmdAddTag = 161;
constexpr int kCmdRemoveTag = 162;
constexpr int kCmdAppendTagsFromFile = 163;
constexpr int kCmdSolveShowMainVariant = 164;
constexpr int kCmdNewPlayedLineProblem = 166;  // no menu item
constexpr int kCmdHistoryBack = 167;
constexpr int kCmdHistoryForward = 168;
constexpr int kCmdPauseOneThread = 169;
constexpr int kCmdCommentLastMove = 176;
constexpr int kCmdProblemTypeDirectMate = 195;
constexpr int kCmdProblemTypeSelfmate = 196;
constexpr int kCmdProblemTypeHelpmate = 197;  // no action
constexpr int kCmdFindSimilarPositions = 207;

// ---- View ----
constexpr int kCmdRotateBoardView = 190;
constexpr int kCmdToggleProgressArea = 192;
constexpr int kCmdToggleProgressAreaAlt = 639;  // no menu item; acts as kCmdToggleProgressArea

// ---- Variant (main menu and the variant context menu) ----
constexpr int kCmdSaveMainVariant = 270;
constexpr int kCmdSaveVariantAs = 271;
constexpr int kCmdShowMainVariant = 274;
constexpr int kCmdAnimateMainVariant = 275;
constexpr int kCmdShowVariant = 276;
constexpr int kCmdAnimateVariant = 277;
constexpr int kCmdStopVariantAnimation = 278;
constexpr int kCmdRenameVariant = 279;  // variant context menu only
constexpr int kCmdRemoveVariant = 280;

// ---- Advanced ----
constexpr int kCmdSkipCurrentMove = 149;
constexpr int kCmdOptions = 170;
constexpr int kCmdSortIndications = 171;
constexpr int kCmdPrecalculate = 172;
constexpr int kCmdMaxMateNext = 173;
constexpr int kCmdMaxMatePrevious = 174;
constexpr int kCmdPositionInformation = 175;
constexpr int kCmdClearTempRegister = 177;
constexpr int kCmdSaveTempRegister = 178;
constexpr int kCmdReadTempRegister = 179;
constexpr int kCmdGlobalRegisterStatus = 180;
constexpr int kCmdNextPositionOfType = 181;
constexpr int kCmdPreviousPositionOfType = 182;
constexpr int kCmdDisplayPositionId = 183;
constexpr int kCmdRegressionTest = 184;
constexpr int kCmdVerifyGeneratedData = 188;
constexpr int kCmdVerifyPrecalcFiles = 189;
constexpr int kCmdSaveTempRegisterAs = 193;
constexpr int kCmdReadTempRegisterFrom = 194;
constexpr int kCmdVerifyPrecalcFilesResume = 199;
constexpr int kCmdPastePositionByIndex = 205;
constexpr int kCmdVerifyPartialData = 206;
constexpr int kCmdQuickRegressionTest = 215;
constexpr int kCmdCheckFensFromFile = 218;
constexpr int kCmdSelectHeuristicsSolve = 677;         // menu item and Ctrl+F5
constexpr int kCmdSelectHeuristicsAllSolutions = 679;  // menu item and Ctrl+Shift+F5

// ---- Priority ----
constexpr int kCmdPriorityHigh = 200;
constexpr int kCmdPriorityAboveNormal = 201;
constexpr int kCmdPriorityNormal = 202;
constexpr int kCmdPriorityBelowNormal = 203;
constexpr int kCmdPriorityLow = 204;
constexpr int kCmdAffinityFirst = 2000;  // "Procesor 0"; 2000 + i for processor i
constexpr int kCmdAffinityLast = 2063;

// ---- Help ----
constexpr int kCmdThreads = 165;
constexpr int kCmdAbout = 185;
constexpr int kCmdOpenReadme = 187;
constexpr int kCmdOpenManual = 198;

// ---- Language ----
constexpr int kCmdLanguagePolish = 285;
constexpr int kCmdLanguageEnglish = 286;
constexpr int kCmdLanguageUkrainian = 287;

// ---- tray menu ----
constexpr int kCmdTrayShowProgram = 300;
constexpr int kCmdTrayCloseProgram = 310;

// ---- board (progress line) menu ----
constexpr int kCmdBoardCopyPosition = 250;
constexpr int kCmdBoardCopyFen = 251;
constexpr int kCmdBoardNewInstance = 252;
constexpr int kCmdBoardSkipToNextMove = 255;
constexpr int kCmdBoardSwapWithNextMove = 256;
constexpr int kCmdBoardMoveToLast = 257;

// ---- move-comment and description-link menus ----
constexpr int kCmdEditMoveComment = 290;
constexpr int kCmdLinkOpenInBrowser = 320;
constexpr int kCmdLinkCopyAddress = 321;
constexpr int kCmdEditDescription = 325;

// ---- variant and branch items of the moves list (menu 119) ----
constexpr int kCmdVariantBranchFirst = 1900;  // 1900 + k: entry k of the menu's lists
constexpr int kCmdVariantBranchLast = 1999;

// ---- accelerator-only commands ----
constexpr int kAccCopy = 610;                   // Ctrl+C, acts as kCmdCopy
constexpr int kAccPaste = 620;                  // Ctrl+V, acts as kCmdPaste
constexpr int kAccFindProblem = 630;            // Ctrl+F
constexpr int kAccSelectProblemNumber = 634;    // Ctrl+G
constexpr int kAccCtrlP = 635;                  // Ctrl+P, no action
constexpr int kAccNewProblem = 636;             // Ctrl+N
constexpr int kAccOpenFile = 637;               // Ctrl+O
constexpr int kAccSaveChanges = 638;            // Ctrl+S
constexpr int kAccSelectProblemFromList = 640;  // Ctrl+Shift+G
constexpr int kAccFindNext = 653;               // F3
constexpr int kAccSolve = 655;                  // F5
constexpr int kAccFindPrevious = 673;           // Shift+F3
constexpr int kAccFindAllSolutions = 675;       // Shift+F5
constexpr int kAccSolveShowMainVariant = 680;   // Alt+F5
constexpr int kAccFirstProblem = 685;           // Ctrl+Home
constexpr int kAccLastProblem = 686;            // Ctrl+End
constexpr int kAccNextProblemAlt = 688;         // no key; acts as kCmdNextProblem
constexpr int kAccPreviousProblemAlt = 689;     // no key; acts as kCmdPreviousProblem
constexpr int kAccHeuristicCutDiagnostic = 695; // Ctrl+Shift+D

// ---- in-place child controls ----
constexpr int kCtlDescriptionEdit = 500;
constexpr int kCtlProblemCombo = 501;
constexpr int kCtlRemainingMovesCheck = 502;
constexpr int kCtlTagCombo = 503;
constexpr int kCtlVariantCombo = 504;
constexpr int kCtlCommentEdit = 505;

// The command whose action a number shares: accelerator numbers and the
// item-less numbers map to the menu command with the same action (610 → 132,
// 655 → 140, ...); every other number maps to itself. Numbers that keep an
// action of their own (612, 677, 679, 695, 635) are left as they are.
constexpr int CommandAction(int command) {
  switch (command) {
    case kAccCopy: return kCmdCopy;
    case kAccPaste: return kCmdPaste;
    case kAccFindProblem: return kCmdFindProblem;
    case kAccSelectProblemNumber: return kCmdSelectProblemNumber;
    case kAccNewProblem: return kCmdNewProblem;
    case kAccOpenFile: return kCmdOpenFile;
    case kAccSaveChanges:
    case kCmdSaveChangesAlt: return kCmdSaveChanges;
    case kAccSelectProblemFromList: return kCmdSelectProblemFromList;
    case kAccFindNext: return kCmdFindNext;
    case kAccSolve:
    case kCmdBestDefence: return kCmdSolve;
    case kAccFindPrevious: return kCmdFindPrevious;
    case kAccFindAllSolutions:
    case kCmdBestDefenceThorough: return kCmdFindAllSolutions;
    case kAccSolveShowMainVariant: return kCmdSolveShowMainVariant;
    case kAccFirstProblem: return kCmdFirstProblem;
    case kAccLastProblem: return kCmdLastProblem;
    case kAccNextProblemAlt: return kCmdNextProblem;
    case kAccPreviousProblemAlt: return kCmdPreviousProblem;
    case kCmdToggleProgressAreaAlt: return kCmdToggleProgressArea;
    default: return command;
  }
}
