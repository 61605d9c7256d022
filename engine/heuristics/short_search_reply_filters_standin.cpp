#include "engine/heuristics/short_search_reply_filters_standin.h"

int16_t FilterBlackRepliesPlain(TChessboard*, int count, TChessMove*) { return static_cast<int16_t>(count); }

int16_t FilterBlackRepliesLevel2(TChessboard*, int count, TChessMove*) { return static_cast<int16_t>(count); }
