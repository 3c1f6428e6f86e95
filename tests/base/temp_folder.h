// A fresh folder per test under the system's temporary folder, removed afterwards, and the
// Windows form of its paths that the file layer is given.
#ifndef SERANTO_TESTS_BASE_TEMP_FOLDER_H
#define SERANTO_TESTS_BASE_TEMP_FOLDER_H

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    m_path = std::filesystem::temp_directory_path() /
             ("seranto-h5-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  // The path with backslashes, as the program names files.
  static std::string WinOf(const std::filesystem::path& path) {
    std::string text = path.string();
    for (char& c : text) {
      if (c == '/') {
        c = '\\';
      }
    }
    return text;
  }
  std::string Win(const std::string& name) const { return WinOf(m_path / name); }
  // The folder with a closing backslash.
  std::string WinFolder() const { return WinOf(m_path) + "\\"; }

  static void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_path;
};

#endif
