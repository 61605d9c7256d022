// Reader of ".cp" problem collections: the "UTF-8" marker, default clauses,
// problem headers with their option words, tags, variants and sort
// indications; the body goes to problem_body.h.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/solver_error.h"
#include "problems/cp_lexer.h"

struct TProblem;
class TProblemCollection;

// A load that failed: the message ends in "\nwhen loading file " + path.
class ProblemFileError : public SolverError {
 public:
  using SolverError::SolverError;
};

// Options that "//!default #n Option" clauses give to every mate in n.
using TDefaultClauses = std::map<int32_t, std::set<std::string>>;

// Reads the file at `path` (UTF-8) and adds its problems to the collection,
// one by one as they are read. CRLF and LF files read alike; a file without
// the marker is read as Windows-1250. With createIfMissing a missing file is
// first created from the new-file template. Throws ProblemFileError. A load
// that fails part-way marks the collection, so it is not saved over the file.
void LoadProblemFile(const std::string& path, TProblemCollection& collection, bool createIfMissing);

// The same for a text already in memory; `path` only names it in messages.
void LoadProblemText(const std::string& bytes, const std::string& path, TProblemCollection& collection);

// True while the collection's last load from `path` stopped at an error.
bool IsLoadIncomplete(const TProblemCollection& collection, const std::string& path);

// One "//!default" clause; false, with the cursor put back, when the next
// lexem is none.
bool ParseDefaultClause(TLexCursor& cursor, TDefaultClauses& defaults);

// Words between single spaces; two spaces give an empty word.
void SplitBySpaces(const std::string& text, std::vector<std::string>& words);

// Fills a freshly constructed problem from its header to the "}" of its body.
void ParseProblem(TProblem* problem, TLexCursor& cursor, bool utf8, const TDefaultClauses& defaults);

// Receives the reader's trace lines ("Problem %d read from file.", the
// warning on a repeated id); null (the default) writes them nowhere.
using TProblemFileTrace = void (*)(const std::string& line);
void SetProblemFileTrace(TProblemFileTrace trace);
