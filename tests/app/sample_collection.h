// The sample collection at the top of the source tree, which the window's
// tests open as a user would.
#pragma once

#include <filesystem>
#include <string>

inline std::string SampleCollectionPath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "sample_problems.cp").string();
}
