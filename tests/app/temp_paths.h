// Temporary files of the window's tests. ctest runs tests in parallel
// processes, so every name carries the process id.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path UniqueTempPath(const std::string& stem, const std::string& extension) {
  return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + extension);
}
