// The check of FEN codes from a text file (command 218): every FEN placement
// field found in some text file (a list, a saved web page, another
// program's export) is looked up among the start positions of the open
// collection, and the lines whose positions are missing are written to the
// side file "<file>.FENNotFound.txt". Runs on the GUI thread; the messages
// and the question go through the program's prompt (engine/search/user_prompt.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/collection_compare.h"

inline constexpr const char* kFenNotFoundSuffix = ".FENNotFound.txt";
// Longest piece of a line examined at once; longer lines are read in pieces.
inline constexpr size_t kFenCheckPieceBytes = 2046;

// The side file of a checked file: its name followed by ".FENNotFound.txt".
std::string FenNotFoundFilePath(const std::string& path);

// Length of the FEN placement field that starts at `start` of `text`, 0 when
// none starts there. A field: the letters KQRBNPkqrbnp fill one square, a
// digit 1..8 that many; a '/' only after a full rank of 8 squares; exactly 8
// ranks; exactly one 'K' and one 'k'; it ends at the end of the text or
// before a blank, tab, CR or LF (any other following character: no field).
size_t MatchFenPlacement(std::string_view text, size_t start);

// The placement with runs of empty squares written as single digits
// ("44/8/..." becomes "8/8/..."), as the collection's FEN writer spells it.
std::string CanonicalFenPlacement(std::string_view placement);

// The placement fields of one piece of a line, in order: blanks, tabs and
// line ends are skipped, a field is tested at each token, then the token's
// letters, digits and '/' are passed (one other character is stepped over).
std::vector<std::string> FindFenPlacements(std::string_view line);

// What one run of the check gathered and did.
struct TFenCheckReport {
  bool opened = false;      // the file could be read
  bool confirmed = false;   // the user answered Yes
  int found = 0;            // placement fields found
  std::vector<std::string> missingLines;  // UTF-8, one per missing field, in order
  bool exceptionCaught = false;
  bool sideFileWritten = false;
  std::string sideFilePath;
  std::string finalMessage;  // the last box shown (empty: none)
};

// The whole command for a chosen file against the given index (the open
// collection's when none is given): open, ask, scan, report. Never throws.
// The file is read as UTF-8 when it starts with a byte-order mark or its
// first line with the "UTF-8" marker, else as Windows-1250; LF and CRLF
// line ends; the side file is written in UTF-8, one line per missing field.
TFenCheckReport CheckFenCodesOfFile(const std::string& path, const TPlacementIndex& index);
TFenCheckReport CheckFenCodesOfFile(const std::string& path);
