#include "app/core/start_folder.h"

#include <filesystem>
#include <mutex>

namespace {

std::mutex g_lock;
std::string g_folder;

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

}  // namespace

void RecordStartFolder() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_folder.empty()) g_folder = CurrentFolder();
}

std::string StartFolder() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_folder.empty() ? CurrentFolder() : g_folder;
}

std::string GetOptionsFilePath() { return StartFolder() + "/options.ini"; }
