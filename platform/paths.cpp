#include "platform/paths.h"

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kDataFolderName = "problemy-szachowe";

std::string SlashesOnly(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    char slash_or_c = c == '\\' ? '/' : c;
    if (slash_or_c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(slash_or_c);
  }
  return out;
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::filesystem::path HomeFolder() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0')
    return found->pw_dir;
  return {};
}

std::filesystem::path ChooseDataFolder() {
  if (const char* own = NonEmptyEnv("PROBLEMY_DATA_DIR")) return own;
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / kDataFolderName;
  std::filesystem::path home = HomeFolder();
  if (home.empty()) return WorkingFolder() / kDataFolderName;
  return home / ".local" / "share" / kDataFolderName;
}

}  // namespace

std::filesystem::path ToLocalPath(std::string name) {
  bool dot_prefix = name.size() >= 2 && name[0] == '.' && (name[1] == '\\' || name[1] == '/');
  bool backslash_prefix = !name.empty() && name[0] == '\\';
  std::string local = SlashesOnly(name);
  if (!dot_prefix && !backslash_prefix) return local;
  std::string rest = local.substr(dot_prefix ? 2 : 1);  // separators are collapsed
  return rest.empty() ? WorkingFolder() : WorkingFolder() / rest;
}

std::filesystem::path WorkingFolder() {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : here;
}

std::filesystem::path DataFolder() {
  std::filesystem::path folder = ChooseDataFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace platform
