#include "engine/heuristics/template_reply_filters_standin.h"

int16_t FilterBlackRepliesVerify(TChessboard*, int count, TChessMove*) { return static_cast<int16_t>(count); }

int16_t FilterBlackRepliesVerifyLogged(TChessboard* position, int count, TChessMove* replies) {
  return FilterBlackRepliesVerify(position, count, replies);
}
