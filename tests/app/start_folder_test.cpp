#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/start_folder.h"

TEST(StartFolder, OptionsFileLiesInTheRecordedFolder) {
  RecordStartFolder();
  const std::string folder = StartFolder();
  EXPECT_EQ(folder, std::filesystem::current_path().string());
  EXPECT_EQ(GetOptionsFilePath(), folder + "/options.ini");
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  EXPECT_EQ(StartFolder(), folder);  // recorded once
  std::filesystem::current_path(folder);
}
