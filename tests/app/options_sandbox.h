// A fixture for the tests that change the window's settings: every test
// starts from the default settings with 4 threads per level, in its own
// empty current folder, and gives the process its settings, thread count
// and current folder back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/core/options_validation.h"
#include "app/core/single_instance.h"
#include "problems/options_file.h"
#include "tests/app/temp_paths.h"

constexpr uint64_t kEightGiB = uint64_t{8} << 30;

class OptionsSandboxTest : public ::testing::Test {
 protected:
  explicit OptionsSandboxTest(std::string folderStem) : m_folderStem(std::move(folderStem)) {}

  void SetUp() override {
    m_savedValues = CurrentOptionValues();
    m_savedThreads = ThreadsPerLevel();
    m_savedFolder = std::filesystem::current_path();
    m_folder = UniqueTempPath(m_folderStem, "");
    std::filesystem::create_directories(m_folder);
    std::filesystem::current_path(m_folder);
    ApplyOptionValues(TOptionValues{});
    SetThreadsPerLevel(4);
  }
  void TearDown() override {
    ApplyOptionValues(m_savedValues);
    SetThreadsPerLevel(m_savedThreads);
    std::filesystem::current_path(m_savedFolder);
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }

  std::filesystem::path m_folder;

 private:
  std::string m_folderStem;
  TOptionValues m_savedValues;
  uint32_t m_savedThreads = 1;
  std::filesystem::path m_savedFolder;
};
