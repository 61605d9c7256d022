// Writer of ".cp" problem collections (always UTF-8 with the marker), the
// new-file template and the tags section of a one-problem text.
#pragma once

#include <functional>
#include <string>

#include "platform/solver_error.h"

struct TProblem;
class TProblemCollection;

// A save that did not complete; the file on disk is the one from before.
class ProblemFileSaveError : public SolverError {
 public:
  using SolverError::SolverError;
};

// The text of one problem (its blank line first), as the file holds it.
std::string ProblemToFileText(const TProblem& problem, bool variantComments);
// The whole file: the marker, then every problem in id order.
std::string CollectionToFileText(const TProblemCollection& collection, bool variantComments);

// Writes the collection to the path (and, in comment-compatibility mode, the
// twin with an "x" first). Each file is written to a temporary file, flushed
// and checked, the old file is kept as path + ".BAK", then the new one takes
// its name. Refuses a path from which the collection was loaded only in
// part. Throws ProblemFileSaveError ("Error opening file: " + path, ...).
void SaveProblemFile(const std::string& path, TProblemCollection& collection);

// Answers a yes/no question (text, caption); true for yes.
using TAskYesNo = std::function<bool(const std::wstring& text, const std::wstring& caption)>;

// Writes the new-file template. mode 0: nothing when the file exists; 1: ask
// first (no asker: no); other: replace. True when every file was written.
bool CreateNewProblemFile(const std::string& path, const TAskYesNo& ask, int mode);

// With forTwin appends "x" unless the path ends with "x"; without, removes
// a final "x".
std::string AdjustTwinPath(const std::string& path, bool forTwin);

// "//#TAGS\n" and "//#" + tag + "\n" per tag; empty without tags.
std::string TagsToText(const TProblem& problem);
