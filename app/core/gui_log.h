// The program log "rederERE.log" in the start folder: one line per entry,
// "YYYY-MM-DD HH:MM:SS, <process id>: <message>", the file opened for
// appending for each line and closed after it. Lines of different threads
// land whole, in any order; a file that cannot be opened loses the line.
//
// The engine writes its lines through WriteGUILog(text) of
// storage/registers/shell_services.h; InstallGuiLog() sends those
// here too. "TmpRegLoad.log" is written by the temporary register's loader
// (LogTmpRegLoadRecord, storage/registers/register_files.h).
#pragma once

#include <cstdint>
#include <string>

struct TChessboard;

inline constexpr const char* kGuiLogFileName = "rederERE.log";

// Fixes the log's path (start-up: the start folder followed by
// "/rederERE.log"). Until then the path is StartFolder() + "/rederERE.log".
void SetGuiLogPath(const std::string& path);
std::string GuiLogPath();

// Routes the engine's one-text WriteGUILog to this log (start-up), and back
// to the engine's own writer.
void InstallGuiLog();
void UninstallGuiLog();

// One line of the log with its newline: the local time as
// "%Y-%m-%d %H:%M:%S", ", ", the process id in decimal, ": ", the message.
std::string GuiLogLine(const std::string& localTime, uint32_t processId, const std::string& message);

// The format with the argument put in at its "%s" ("%%" gives "%"); any
// other character, a second "%s" included, stays as it is.
std::string FormatGuiLogMessage(const std::string& format, const std::string& argument);

// Appends the message as one line (the format text written literally).
void AppendGuiLogMessage(const std::string& message);
// Appends FormatGuiLogMessage(format, argument).
void WriteGUILog(const std::string& format, const std::string& argument);

// The message of a position's line: its FEN placement field, " #", the
// remaining plies / 2 + 1, " (AllSolutions) " when allSolutions, ": " and
// the format with the argument. LogPositionToGUILog writes it.
std::string PositionLogMessage(const TChessboard* position, const std::string& format, const std::string& argument,
                               bool allSolutions);
void LogPositionToGUILog(const TChessboard* position, const std::string& format, const std::string& argument,
                         bool allSolutions);

// The path of the running program (empty when it cannot be read).
std::string ProgramPath();
// "Program opened (%s)" and "Program close (%s)" with the program path.
void LogProgramOpened(const std::string& programPath);
void LogProgramClosed(const std::string& programPath);
