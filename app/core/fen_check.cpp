#include "app/core/fen_check.h"

#include <fstream>
#include <iterator>

#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "platform/text.h"

namespace {

std::string Narrow(const wchar_t* text) { return platform::WideToUtf8(text); }

std::string InformationCaption() {
  return Narrow(SelectLanguageText(L"Informacja", L"Information", L"\u0406\u043d\u0444\u043e\u0440\u043c\u0430\u0446\u0456\u044f"));
}

std::string ErrorOpeningFileText(const std::string& path) {
  return Narrow(SelectLanguageText(L"B\u0142\u0105d otwarcia pliku ", L"Error opening file ",
                                   L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0432\u0456\u0434\u043a\u0440\u0438\u0442\u0442\u044f "
                                   L"\u0444\u0430\u0439\u043b\u0443 ")) +
         path;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsTokenChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/';
}

// The file's text starts with a byte-order mark or its first line, after
// blanks and tabs, with the "UTF-8" marker.
bool IsUtf8Text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
  const size_t start = bytes.find_first_not_of(" \t");
  return start != std::string_view::npos && bytes.substr(start, 5) == "UTF-8";
}

// The pieces a line is read in: at most kFenCheckPieceBytes bytes, a UTF-8
// character never cut apart.
std::vector<std::string_view> LinePieces(std::string_view line, bool utf8) {
  std::vector<std::string_view> pieces;
  while (line.size() > kFenCheckPieceBytes) {
    size_t cut = kFenCheckPieceBytes;
    if (utf8)
      while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    pieces.push_back(line.substr(0, cut));
    line.remove_prefix(cut);
  }
  pieces.push_back(line);
  return pieces;
}

std::string ReportText(const TFenCheckReport& report) {
  if (report.found == 0) return "No FEN codes found in this file";
  if (report.missingLines.empty())
    return "All FEN codes found in this file are already present in the current .cp file opened in program window.";
  return std::to_string(report.found) + " FEN code(s) found.\n\n" + std::to_string(report.missingLines.size()) +
         " of them were not found in the current .cp file opened in program window.\n\n" +
         "List of these FEN codes saved to file " + report.sideFilePath;
}

void Inform(TFenCheckReport& report, const std::string& text) {
  report.finalMessage = text;
  ShowUserMessage(TPromptKind::Information, InformationCaption(), text);
}

// `given`: the index to look in; null: the open collection's, built after the Yes.
TFenCheckReport RunCheck(const std::string& path, const TPlacementIndex* given) {
  TFenCheckReport report;
  report.sideFilePath = FenNotFoundFilePath(path);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Inform(report, ErrorOpeningFileText(path));
      return report;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      Inform(report, ErrorOpeningFileText(path));
      return report;
    }
  }
  report.opened = true;
  const std::string question =
      "All the file will be searched for FEN codes and it will be verified if such positions are present in the "
      "current .cp file opened by the program.\n\nFEN codes of the positions that were not found will be written "
      "to file " +
      report.sideFilePath;
  if (AskUser(TPromptKind::Question, InformationCaption(), question, TPromptAnswer::Yes) != TPromptAnswer::Yes)
    return report;
  report.confirmed = true;

  try {
    TPlacementIndex built;
    if (given == nullptr) built = BuildPlacementIndex();
    const TPlacementIndex& index = given != nullptr ? *given : built;
    const bool utf8 = IsUtf8Text(bytes);
    for (const std::string& line : platform::SplitLines(bytes)) {
      for (std::string_view piece : LinePieces(line, utf8)) {
        for (const std::string& placement : FindFenPlacements(piece)) {
          ++report.found;
          if (index.find(CanonicalFenPlacement(placement)) == index.end())
            report.missingLines.push_back(platform::DecodeTextFile(piece, utf8));
        }
      }
    }
  } catch (...) {
    report.exceptionCaught = true;
    ShowUserMessage(TPromptKind::Information, InformationCaption(), "Exception has been caught.");
  }

  try {
    if (report.found > 0 && !report.missingLines.empty()) {
      std::ofstream out(report.sideFilePath, std::ios::binary | std::ios::trunc);
      if (!out) {
        Inform(report, ErrorOpeningFileText(report.sideFilePath));
        return report;
      }
      for (const std::string& line : report.missingLines) out << line << '\n';
      out.close();
      if (!out) {
        Inform(report, ErrorOpeningFileText(report.sideFilePath));
        return report;
      }
      report.sideFileWritten = true;
    }
    Inform(report, ReportText(report));
  } catch (...) {
    report.exceptionCaught = true;
    ShowUserMessage(TPromptKind::Information, InformationCaption(), "Exception has been caught.");
  }
  return report;
}

}  // namespace

std::string FenNotFoundFilePath(const std::string& path) { return path + kFenNotFoundSuffix; }

size_t MatchFenPlacement(std::string_view text, size_t start) {
  int ranks = 0;
  int squares = 0;
  int whiteKings = 0;
  int blackKings = 0;
  size_t i = start;
  for (; i < text.size() && !IsBlank(text[i]); ++i) {
    const char c = text[i];
    if (c == '/') {
      if (squares != 8 || ranks == 7) return 0;
      ++ranks;
      squares = 0;
      continue;
    }
    if (c >= '1' && c <= '8') {
      squares += c - '0';
    } else if (std::string_view("KQRBNPkqrbnp").find(c) != std::string_view::npos) {
      ++squares;
      whiteKings += c == 'K';
      blackKings += c == 'k';
    } else {
      return 0;
    }
    if (squares > 8) return 0;
  }
  if (ranks != 7 || squares != 8 || whiteKings != 1 || blackKings != 1) return 0;
  return i - start;
}

std::string CanonicalFenPlacement(std::string_view placement) {
  std::string out;
  int empty = 0;
  for (const char c : placement) {
    if (c >= '1' && c <= '8') {
      empty += c - '0';
      continue;
    }
    if (empty > 0) out.push_back(static_cast<char>('0' + empty));
    empty = 0;
    out.push_back(c);
  }
  if (empty > 0) out.push_back(static_cast<char>('0' + empty));
  return out;
}

std::vector<std::string> FindFenPlacements(std::string_view line) {
  std::vector<std::string> placements;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    if (const size_t length = MatchFenPlacement(line, i); length > 0)
      placements.emplace_back(line.substr(i, length));
    const size_t tokenStart = i;
    while (i < line.size() && IsTokenChar(line[i])) ++i;
    if (i == tokenStart) ++i;  // punctuation: step over it
  }
  return placements;
}

TFenCheckReport CheckFenCodesOfFile(const std::string& path, const TPlacementIndex& index) {
  return RunCheck(path, &index);
}

TFenCheckReport CheckFenCodesOfFile(const std::string& path) {
  return RunCheck(path, nullptr);
}
