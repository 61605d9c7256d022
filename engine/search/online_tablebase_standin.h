// The online endgame tablebase client as far as the batch solve starts it:
// the query of one position. The client (HTTP connection, answer cache and
// its file) replaces this file; until then no answer is ever fetched.
#pragma once

#include <string>

// Runs on the batch's query thread; the key is the FEN with '_' for blanks.
inline void QueryOnlineTablebase(const std::string& key) { (void)key; }

// Forgets the answers of the online tablebase kept in memory (none are kept
// until the client is in).
inline void ClearTablebaseAnswerCache() {}
