#include "engine/forcedmate/ffm_reply_filter_standin.h"

#include <utility>

namespace {
thread_local TFilterBlackRepliesHook g_replyFilterHook = nullptr;
}  // namespace

int FilterBlackRepliesLogged(TChessboard* position, TMoveList& replies) {
  if (g_replyFilterHook != nullptr) return g_replyFilterHook(position, replies);
  return replies.Size();
}

TFilterBlackRepliesHook SetFilterBlackRepliesLoggedHookForTesting(TFilterBlackRepliesHook hook) {
  return std::exchange(g_replyFilterHook, hook);
}
