#include "storage/registers/shell_services_standin.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/position/notation.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/paths.h"

std::string ToAlphanum5(const std::string& bits) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::string text;
  for (size_t i = 0; i < bits.size(); i += 5) {
    int value = 0;
    for (size_t b = 0; b < 5 && i + b < bits.size(); ++b)
      if (bits[i + b] == '1') value |= 1 << b;
    text.push_back(kDigits[value]);
  }
  return text;
}

std::string GetCaseSignature(const std::string& text) {
  std::string bits;
  for (unsigned char c : text)
    if (std::isalpha(c)) bits.push_back(std::isupper(c) ? '1' : '0');
  return ToAlphanum5(bits);
}

namespace {
std::string SolvedPositionFileName(const TChessboardId& id, const char* extension) {
  std::string t = ToAlphanum6(id);
  return ".\\SolvedProblemsDB\\" + t + "." + GetCaseSignature(t) + extension;
}
}  // namespace

std::string GetEntriesFilePath(const TChessboardId& id) { return SolvedPositionFileName(id, ".cspdb"); }
std::string GetRootResultFilePath(const TChessboardId& id) { return SolvedPositionFileName(id, ".cpdb"); }

std::string FormatMoveLongNotation(const TChessMove& move, const uint8_t board[64]) {
  if (move.From > 63 || move.To > 63) return "";
  std::string text = MoveToText(move, board[move.From], board[move.To] != 0);
  for (char& c : text)
    if (c == ':') c = 'x';
  return text;
}

namespace {
std::mutex& GuiLogLock() {
  static std::mutex lock;
  return lock;
}
std::atomic<TGuiLogSink> g_guiLogSink{nullptr};
}  // namespace

void SetGuiLogSink(TGuiLogSink sink) { g_guiLogSink.store(sink); }

void WriteGUILog(const std::string& text) {
  if (const TGuiLogSink sink = g_guiLogSink.load()) {
    sink(text);
    return;
  }
  const std::string line = platform::LocalTimeText("%Y-%m-%d %H:%M:%S") + ", " +
                           std::to_string(platform::ProcessId()) + ": " + text + "\n";
  std::lock_guard<std::mutex> guard(GuiLogLock());
  std::FILE* file = std::fopen(platform::ToLocalPath(".\\rederERE.log").string().c_str(), "a");
  if (file == nullptr) return;
  std::fputs(line.c_str(), file);
  std::fclose(file);
}
