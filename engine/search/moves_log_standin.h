// Former home of the moves-log writers; kept while the last includers move
// to engine/search/moves_log.h.
#pragma once

#include "engine/search/moves_log.h"

inline void LogMessage(TChessboard* position, const char* text) { LogMoveNote(position, text); }
