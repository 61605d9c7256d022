// Helpers of the moves-log tests: a fresh working folder (the log files land
// in the working folder), position ids of FEN positions, and the masking of
// the ids in a log so that it can be compared with a golden file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/position/chessboard_id.h"
#include "tests/position/test_boards.h"

namespace moves_log_fixture {

namespace fs = std::filesystem;

// Runs the test inside a fresh working folder named after `prefix` and the
// process id, and goes back (removing the folder) afterwards.
class TWorkingFolder {
 public:
  explicit TWorkingFolder(const std::string& prefix) : m_previous(fs::current_path()) {
    m_folder = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::current_path(m_folder);
  }
  ~TWorkingFolder() {
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
  }
  TWorkingFolder(const TWorkingFolder&) = delete;
  TWorkingFolder& operator=(const TWorkingFolder&) = delete;

  std::string Read(const std::string& name) const { return ReadFile(m_folder / name); }
  bool Exists(const std::string& name) const { return fs::exists(m_folder / name); }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path m_previous;
  fs::path m_folder;
};

inline std::string BoardId(const TChessboard& board) {
  TChessboardId id;
  BuildChessboardId(&id, board.m_aBoard);
  return ToAlphanum6(id);
}

// The id of a FEN position with `plies` remaining plies.
inline std::string PositionId(const char* fen, uint16_t plies) { return BoardId(BoardFromFen(fen, plies)); }

// Replaces the position id of every move line by "{id}"; the ids in order.
inline std::string MaskPositionIds(const std::string& log, std::vector<std::string>* ids) {
  static const std::regex moveLine(R"(^(\t+\d+(?:\.| \.\.\. )\S+) (\S+)(.*)$)");
  std::istringstream in(log);
  std::string out, line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, moveLine)) {
      ids->push_back(m[2]);
      line = m[1].str() + " {id}" + m[3].str();
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace moves_log_fixture
