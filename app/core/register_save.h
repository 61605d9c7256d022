// Saving the current problem's temporary register (its solved and doubtful
// sub-positions) to a ".tmpReg" file: the two answers the save dialog asks
// for (size limit and compression), how its size field is read, and the save
// command itself, which writes the file through storage/registers.
//
// Plain C++ without Qt. Messages and questions go through AskUser
// (engine/search/user_prompt.h); the dialog and the file dialog come in
// through a TSaveRegisterHost, so tests run the command headless. Everything
// runs on the window's thread.
//
// Entry point for the main window's dispatcher:
//   RunSaveRegisterCommand(commandId, host) — 178 (default path), 193 (a
//                                             chosen path); false for others.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The dialog's answers: the largest file size in MiB (above 0) and whether
// the data is compressed.
struct TSaveRegisterRequest {
  int32_t maxFileSizeMB = 32;
  bool compress = false;
  bool operator==(const TSaveRegisterRequest&) const = default;
};

// The size field every time the dialog opens.
inline constexpr const char* kSaveRegisterDefaultSize = "32";

// The size field's value: blanks trimmed, then an optional sign and the
// leading digits (what follows them is ignored; no leading number is 0).
// Nothing unless the value is above 0.
std::optional<int32_t> ParseSaveRegisterSize(const std::string& text);

// The answers of the last dialog closed with "OK" (the process keeps them).
TSaveRegisterRequest LastSaveRegisterRequest();
void SetLastSaveRegisterRequest(const TSaveRegisterRequest& request);

// Texts of the dialog and its message, in the language.
std::string SaveRegisterCaption(int languageId);         // "Save temporary register data to disk"
std::string SaveRegisterSizeLabel(int languageId);       // "Excpected max.file size:"
std::string SaveRegisterCompressLabel(int languageId);   // "Compress data"
std::string SaveRegisterCancelText(int languageId);      // "&Cancel"
std::string SaveRegisterInvalidValue(int languageId);    // "Invalid value"
std::string SaveRegisterInformationCaption(int languageId);  // "Information"

// What the save command needs of the window.
class TSaveRegisterHost {
 public:
  virtual ~TSaveRegisterHost() = default;
  // The save dialog: the answers, or nothing when cancelled.
  virtual std::optional<TSaveRegisterRequest> AskSaveRegisterOptions() = 0;
  // The save-file dialog for an extension ("tmpReg"); empty when cancelled.
  virtual std::string ShowSaveFileDialog(const std::string& extension) = 0;
};

// The result text of a written file: "File created: " and the path, and when
// not every position fitted the range of moves that did.
std::string RegisterSavedText(const std::string& path, bool everything, int plies, int failingDepth);

// 178 and 193 on the current problem. A solve of the problem that runs and
// is not paused refuses the save with a message (pause or stop it first).
// Never throws: a failure shows "Operation failed:" in the interface language.
bool RunSaveRegisterCommand(int commandId, TSaveRegisterHost& host);
