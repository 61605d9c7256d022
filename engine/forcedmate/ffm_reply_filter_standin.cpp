#include "engine/forcedmate/ffm_reply_filter_standin.h"

int FilterBlackRepliesLogged(TChessboard* /*position*/, TMoveList& replies) { return replies.Size(); }
