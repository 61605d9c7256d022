#include "app/core/gui_log.h"

#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "app/core/start_folder.h"
#include "engine/position/chessboard.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "problems/fen.h"
#include "storage/registers/shell_services.h"

namespace {

std::mutex g_pathLock;
std::string g_path;  // empty: StartFolder() + "/rederERE.log"

}  // namespace

void SetGuiLogPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_pathLock);
  g_path = path;
}

std::string GuiLogPath() {
  {
    std::lock_guard<std::mutex> guard(g_pathLock);
    if (!g_path.empty()) return g_path;
  }
  return StartFolder() + "/" + kGuiLogFileName;
}

void InstallGuiLog() { SetGuiLogSink(&AppendGuiLogMessage); }
void UninstallGuiLog() { SetGuiLogSink(nullptr); }

std::string GuiLogLine(const std::string& localTime, uint32_t processId, const std::string& message) {
  return GuiLogLineText(localTime, processId, message);
}

std::string FormatGuiLogMessage(const std::string& format, const std::string& argument) {
  std::string text;
  text.reserve(format.size() + argument.size());
  bool argumentUsed = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        text.push_back('%');
        ++i;
        continue;
      }
      if (format[i + 1] == 's' && !argumentUsed) {
        text += argument;
        argumentUsed = true;
        ++i;
        continue;
      }
    }
    text.push_back(format[i]);
  }
  return text;
}

void AppendGuiLogMessage(const std::string& message) {
  AppendGuiLogLine(GuiLogPath(), message);
}

void WriteGUILog(const std::string& format, const std::string& argument) {
  AppendGuiLogMessage(FormatGuiLogMessage(format, argument));
}

std::string PositionLogMessage(const TChessboard* position, const std::string& format, const std::string& argument,
                               bool allSolutions) {
  std::string message = GetFENString(position, true);
  message += " #" + std::to_string(position->m_shPliesLeft / 2 + 1);
  if (allSolutions) message += " (AllSolutions) ";
  message += ": " + FormatGuiLogMessage(format, argument);
  return message;
}

void LogPositionToGUILog(const TChessboard* position, const std::string& format, const std::string& argument,
                         bool allSolutions) {
  AppendGuiLogMessage(PositionLogMessage(position, format, argument, allSolutions));
}

std::string ProgramPath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void LogProgramOpened(const std::string& programPath) { WriteGUILog("Program opened (%s)", programPath); }
void LogProgramClosed(const std::string& programPath) { WriteGUILog("Program close (%s)", programPath); }
