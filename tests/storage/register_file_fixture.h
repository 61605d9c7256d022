// Shared pieces of the register file tests: a fixture that runs each test in
// a fresh working folder (files named ".\X" land there) and boards that hold
// only men of known kinds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/position/chessboard.h"

namespace register_files_test {

// Distinct boards for distinct ids below 8^6: kings on a1 and h8 and men of
// known kinds on a2..f2 spelling the id.
inline TChessboard LegalBoard(uint32_t id) {
  static const uint8_t kCodes[8] = {0, 0x42, 0x44, 0x48, 0x4C, 0x50, 0x84, 0x88};
  TChessboard board(false);
  std::memset(board.m_aBoard, 0, 64);
  board.m_aBoard[0] = 0x41;
  board.m_aBoard[63] = 0x81;
  for (int i = 0; i < 6; ++i, id /= 8) board.m_aBoard[8 + i] = kCodes[id % 8];
  return board;
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Previous = std::filesystem::current_path();
    char pattern[] = "/tmp/regfiles_testXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    std::filesystem::current_path(m_Folder);
  }
  void TearDown() override {
    std::filesystem::current_path(m_Previous);
    std::error_code ec;
    std::filesystem::remove_all(m_Folder, ec);
  }

  std::filesystem::path m_Folder;
  std::filesystem::path m_Previous;
};

}  // namespace register_files_test
