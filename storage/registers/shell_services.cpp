#include "storage/registers/shell_services.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/position/notation_letters.h"
#include "platform/clock.h"
#include "platform/machine.h"

// ---- the start folder ----

namespace {

std::mutex g_startFolderLock;
std::string g_startFolder;

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

}  // namespace

void RecordStartFolder() {
  std::lock_guard<std::mutex> guard(g_startFolderLock);
  if (g_startFolder.empty()) g_startFolder = CurrentFolder();
}

std::string StartFolder() {
  std::lock_guard<std::mutex> guard(g_startFolderLock);
  return g_startFolder.empty() ? CurrentFolder() : g_startFolder;
}

// ---- alphanumeric encodings ----

std::string ToAlphanum5(const uint8_t* bits, size_t byteCount, int16_t bitCount) {
  if (bits == nullptr || bitCount <= 0) return std::string();
  constexpr size_t kMaxGroups = 255;
  constexpr size_t kMaxBytes = 256;
  const size_t readable = std::min(byteCount, kMaxBytes);
  const auto byteAt = [&](size_t index) -> unsigned { return index < readable ? bits[index] : 0u; };
  const size_t groups = std::min<size_t>((static_cast<size_t>(bitCount) + 4) / 5, kMaxGroups);
  std::string text;
  text.reserve(groups);
  for (size_t group = 0; group < groups; ++group) {
    const size_t offset = group * 5;
    const size_t index = offset / 8;
    const unsigned shift = static_cast<unsigned>(offset % 8);
    // The group's low bits from the first byte, the rest from the next one.
    const unsigned value = ((byteAt(index) >> shift) | (byteAt(index + 1) << (8 - shift))) & 31u;
    text.push_back(value < 10 ? static_cast<char>('0' + value) : static_cast<char>('a' + value - 10));
  }
  return text;
}

std::string GetCaseSignature(const std::string& text) {
  std::vector<uint8_t> bits;
  size_t count = 0;
  for (unsigned char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) continue;
    if (count % 8 == 0) bits.push_back(0);
    if (c <= 'Z') bits.back() = static_cast<uint8_t>(bits.back() | (1u << (count % 8)));
    ++count;
  }
  if (count == 0) return std::string();
  const int16_t bitCount = static_cast<int16_t>(std::min<size_t>(count, INT16_MAX));
  return ToAlphanum5(bits.data(), bits.size(), bitCount);
}

// ---- solved-problems records ----

namespace {

std::string SolvedProblemsRecordPath(const TChessboardId& id, const char* extension) {
  const std::string text = ToAlphanum6(id);
  return StartFolder() + "/SolvedProblemsDB/" + text + "." + GetCaseSignature(text) + extension;
}

}  // namespace

std::string GetEntriesFilePath(const TChessboardId& id) { return SolvedProblemsRecordPath(id, ".cspdb"); }
std::string GetRootResultFilePath(const TChessboardId& id) { return SolvedProblemsRecordPath(id, ".cpdb"); }

// ---- moves ----

std::string FormatMoveLongNotation(const TChessMove& move, const uint8_t* board) {
  if (move.From > 63 || move.To > 63) return "";
  const FigureCode man = board != nullptr ? board[move.From] : 0;
  const uint8_t kind = man & KIND_MASK;
  if (board != nullptr && kind == KING && std::abs(FileOf(move.From) - FileOf(move.To)) > 1)
    return move.To < move.From ? "0-0-0" : "0-0";
  char separator = '-';
  if (board != nullptr && (board[move.To] != 0 || (kind == PAWN && FileOf(move.From) != FileOf(move.To))))
    separator = ':';
  std::string text;
  if (board != nullptr && kind != PAWN) text.push_back(notation::FigureLetter(kind));
  notation::AppendSquare(text, move.From);
  text.push_back(separator);
  notation::AppendSquare(text, move.To);
  const uint8_t promotion = move.PromotionKind();
  if (promotion != 0) text.push_back(notation::PromotionLetter(promotion));
  return text;
}

// ---- the program log ----

namespace {
std::atomic<TGuiLogSink> g_guiLogSink{nullptr};
}  // namespace

void SetGuiLogSink(TGuiLogSink sink) { g_guiLogSink.store(sink); }

std::string GuiLogLineText(const std::string& localTime, uint32_t processId, const std::string& message) {
  return localTime + ", " + std::to_string(processId) + ": " + message + "\n";
}

void AppendGuiLogLine(const std::string& path, const std::string& message) {
  const std::string line =
      GuiLogLineText(platform::LocalTimeText("%Y-%m-%d %H:%M:%S"), platform::ProcessId(), message);
  // One write() on a descriptor opened for appending: the line lands whole
  // even when other threads or processes append too.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;  // a line that cannot be written is lost, as when the file cannot be opened
  ::close(fd);
}

void WriteGUILog(const std::string& text) {
  if (const TGuiLogSink sink = g_guiLogSink.load()) {
    sink(text);
    return;
  }
  AppendGuiLogLine(StartFolder() + "/rederERE.log", text);
}
