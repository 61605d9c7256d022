// The position-setting mode and the transformations of a start position.
// The shown board of the current problem is either played on or, in the
// position-setting mode, edited by hand (men placed and removed, the
// stipulation changed); leaving the mode validates the start position. While
// the mode is on the status line shows the men count and, where
// precalculated data knows the position, its mate distance. Shift, rotate
// and swap colours change the start position as a whole and can be undone.
// Runs on the window's thread; questions and messages go through the
// engine's prompt (engine/search/user_prompt.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/position/chessboard.h"

// Command 137: the position-setting mode on or off (TogglePositionSettingMode).
void OnTogglePositionSettingCommand();
// Command 138: Black and White men change colours.
void OnSwapColoursCommand();
// Command 139: the start position turned by 90 degrees.
void OnRotate90Command();
// Commands 295, 296, 297 and 305: every man one file left, one file right,
// one rank up, one rank down.
void OnShiftLeftCommand();
void OnShiftRightCommand();
void OnShiftUpCommand();
void OnShiftDownCommand();

// Switches the mode. Leaving it (the start position shown) validates the
// start position for the problem's moves and returns whether it is valid; a
// failure is shown as an error and the mode is off either way. Entering it
// empties the redo list and shows the start position; a problem without
// stipulation asks first whether the played line's last position becomes the
// start position (Cancel keeps the board as it is). Entering returns false.
// While the problem is solved nothing changes: true when the mode is off,
// else whether the shown board is not the start position.
bool TogglePositionSettingMode();

// The status line of an edited position: "w+b" men counts, then, when
// precalculated data knows the position, "  DB: #n" or "  DB: Brak mata w
// tej pozycji". Sets or clears the position's precalculated-data flag.
std::string PositionStatusText(TChessboard* position);
// PositionStatusText into the status line, with a repaint.
void ShowPositionStatus(TChessboard* position);

// The transformations of the current problem's start position. Refused (an
// information box) while the problem is solved or a variant is played; with
// a played line shown the user is asked first and every move is taken back.
// The previous state goes onto the undo stack. delta: 255 (-1) one file
// left, 1 right, 8 one rank up, 248 (-8) down.
void ShiftPosition(uint8_t delta);
void RotatePosition();
void SwapColours();

// Whether a whole variant is being played (the solve control's mode);
// none installed answers false.
using TWholeVariantModeQuery = bool (*)();
void SetWholeVariantModeQuery(TWholeVariantModeQuery query);

// Texts of the module (the first in the interface language, the others as
// the program shows them in every language).
std::string ToolUnavailableWhileAnalysingText();
std::string ModificationRefusedText();
