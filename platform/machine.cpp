#include "platform/machine.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace platform {
namespace {

using CoreKey = std::pair<long, long>;  // (package, core)

uint64_t PageSize() {
  long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<uint64_t>(page) : 4096;
}

std::string ReadSmallFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ParseLong(std::string_view text, long& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end != text.data();
}

bool ReadLongFile(const std::filesystem::path& path, long& value) {
  return ParseLong(ReadSmallFile(path), value);
}

bool IsCpuFolderName(const std::string& name) {
  if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

uint32_t CountCoresInSysfs() {
  std::error_code ec;
  std::filesystem::directory_iterator it("/sys/devices/system/cpu", ec);
  if (ec) return 0;
  std::set<CoreKey> cores;
  for (const auto& entry : it) {
    if (!IsCpuFolderName(entry.path().filename().string())) continue;
    long online = 1;
    if (ReadLongFile(entry.path() / "online", online) && online == 0) continue;
    long package = 0;
    long core = 0;
    if (!ReadLongFile(entry.path() / "topology/physical_package_id", package)) continue;
    if (!ReadLongFile(entry.path() / "topology/core_id", core)) continue;
    cores.emplace(package, core);
  }
  return static_cast<uint32_t>(cores.size());
}

// Value after the colon of a "key : value" line whose key is `key`.
bool CpuinfoField(std::string_view line, std::string_view key, long& value) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name == key && ParseLong(line.substr(colon + 1), value);
}

// "key: value" in kB from /proc/meminfo, as bytes.
bool MeminfoBytes(std::string_view key, uint64_t& bytes) {
  std::istringstream in(ReadSmallFile("/proc/meminfo"));
  std::string line;
  while (std::getline(in, line)) {
    long kb = 0;
    if (CpuinfoField(line, key, kb) && kb >= 0) {
      bytes = static_cast<uint64_t>(kb) * 1024;
      return true;
    }
  }
  return false;
}

}  // namespace

uint32_t LogicalCoreCount() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<uint32_t>(count) : 1;
}

uint32_t CountCoresInCpuinfo(std::string_view cpuinfo) {
  std::set<CoreKey> cores;
  long package = 0;
  long core = -1;
  auto finish_block = [&] {
    if (core >= 0) cores.emplace(package, core);
    package = 0;
    core = -1;
  };
  while (!cpuinfo.empty()) {
    size_t end = cpuinfo.find('\n');
    std::string_view line = cpuinfo.substr(0, end);
    cpuinfo.remove_prefix(end == std::string_view::npos ? cpuinfo.size() : end + 1);
    long value = 0;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
      finish_block();
    else if (CpuinfoField(line, "physical id", value))
      package = value;
    else if (CpuinfoField(line, "core id", value))
      core = value;
  }
  finish_block();
  return static_cast<uint32_t>(cores.size());
}

uint32_t PhysicalCoreCount() {
  uint32_t logical = LogicalCoreCount();
  uint32_t physical = CountCoresInSysfs();
  if (physical == 0) physical = CountCoresInCpuinfo(ReadSmallFile("/proc/cpuinfo"));
  if (physical == 0 || physical > logical) return logical;
  return physical;
}

uint64_t PhysicalMemoryBytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  if (pages > 0) return static_cast<uint64_t>(pages) * PageSize();
  uint64_t bytes = 0;
  return MeminfoBytes("MemTotal", bytes) ? bytes : 0;
}

uint64_t AvailableMemoryBytes() {
  uint64_t bytes = 0;
  if (MeminfoBytes("MemAvailable", bytes)) return bytes;
  long pages = sysconf(_SC_AVPHYS_PAGES);
  return pages > 0 ? static_cast<uint64_t>(pages) * PageSize() : 0;
}

uint64_t ProcessMemoryBytes() {
  std::istringstream in(ReadSmallFile("/proc/self/statm"));
  uint64_t total_pages = 0;
  uint64_t resident_pages = 0;
  if (!(in >> total_pages >> resident_pages)) return 0;
  return resident_pages * PageSize();
}

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform
