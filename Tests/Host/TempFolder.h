#pragma once
// A fresh folder for one test's files, removed with everything in it when the test ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace HostTests {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dovado-test-XXXXXX";
    if (mkdtemp(&pattern[0])) m_Path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_Path; }
  std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

  // Writes text into the folder; the full path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = *this / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }
  // Names in the folder, for checking that nothing else was left behind.
  int Count() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Path)) n += entry.path().empty() ? 0 : 1;
    return n;
  }

 private:
  std::string m_Path;
};

}  // namespace HostTests
