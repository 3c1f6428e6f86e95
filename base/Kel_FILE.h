// The program's file object: a name split into drive, folder, name and extension, the full
// path built from them, and every open, create, read, write, delete and folder operation.
#ifndef SERANTO_BASE_KEL_FILE_H
#define SERANTO_BASE_KEL_FILE_H

#include "base/Kel_BLC.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

// Size of every path buffer, terminator included.
inline constexpr int kPathSize = 1265;

// Write modes for an existing file.
inline constexpr std::int16_t FILE_MODE_ASK = 1;
inline constexpr std::int16_t FILE_MODE_OVERWRITE = 2;
inline constexpr std::int16_t FILE_MODE_NEVER = 3;
// Flag bit 0: SetPath keeps an extension that is already set.
inline constexpr std::int16_t FILE_FLAG_KEEP_EXT = 1;

// Part under folder: one backslash between them, none in front of a part of no folder.
std::string Kel_JoinPath(std::string_view folder, std::string_view part);

// Counts the program's own writes, deletions and replacements of files, so that a copy of
// a file read earlier can tell that it may be out of date.
std::uint32_t Kel_FILE_ChangeCount();

class Kel_FILE {
 public:
  Kel_FILE();
  virtual ~Kel_FILE();
  Kel_FILE(const Kel_FILE&) = delete;
  Kel_FILE& operator=(const Kel_FILE&) = delete;

  virtual bool CopyName(const Kel_FILE* other);

  // Names.
  void Init(std::int16_t mode, std::int16_t flags);
  void SetMode(std::int16_t mode) { m_mode = mode; }
  bool SetPath(const char* text);
  bool SetPathBlock(const Kel_BLC* block);
  bool SetFolder(const Kel_BLC* block);
  bool SetFolderText(const char* text);
  bool AddFolder(const Kel_BLC* block);
  bool PopFolder(Kel_BLC* out);
  bool SetName(const Kel_BLC* block);
  bool SetNameText(const char* text);
  bool SetNameAndExt(const Kel_BLC* block);
  bool SetExtBlock(Kel_BLC* block);
  bool SetExtension(const char* text);
  bool KeepAfterLastDot(Kel_BLC* block);
  bool HasWildcard() const;

  // Paths into a caller's buffer of `size` bytes; false when the path did not fit whole (the
  // buffer then holds a cut, terminated text that no operation of this class ever uses).
  bool FullPath(char* buffer, int size) const;
  bool GetFullPath(Kel_BLC* block) const;
  bool FolderPath(char* buffer, int size) const;
  bool GetFolder(Kel_BLC* block) const;
  bool WildcardPath(char* buffer, int size) const;
  bool WildcardPathAll(char* buffer, int size) const;

  // Access.
  bool IsOpen() const { return m_handle != nullptr; }
  bool OpenRead(bool message);
  bool Create();
  bool OpenWrite();
  void Close();
  DWORD Size() const;
  // The size of the open file; false without a file or when the system cannot tell it.
  bool QuerySize(DWORD* size) const;
  bool Read(void* buffer, DWORD n);
  bool Write(const void* buffer, DWORD n);
  bool Delete();
  bool DeleteAsk();
  bool Exists();
  bool FolderExists() const;
  bool RootExists() const;
  bool EnsureFolder(bool ask);
  bool EnsureSubFolder(const Kel_BLC* block, bool ask);
  bool CreateFolderChain();
  bool CopyTo(Kel_FILE* destination);

  // Whole-file transfer. ReadWhole fills the target with the file's bytes (at most max when
  // max > 1) plus `padding` zero bytes that count as content; false on any failure, with the
  // target left empty. SaveBytes replaces the file by the bytes honouring the write mode:
  // the bytes go to a file beside it that is flushed and then renamed over it, so a failed
  // save returns false and leaves the old file whole.
  bool ReadWhole(Kel_BLC* target, DWORD max, int padding, bool message);
  bool SaveBytes(const BYTE* data, DWORD n);

  // Fields.
  DWORD Attributes() const { return m_attributes; }
  HANDLE Handle() const { return m_handle; }
  char Drive() const { return m_drive; }
  void SetDrive(char drive) { m_drive = drive; }
  std::int16_t Mode() const { return m_mode; }
  std::int16_t Flags() const { return m_flags; }
  std::int16_t Word(int i) const { return (i >= 0 && i < 3) ? m_words[i] : 0; }
  void SetWord(int i, std::int16_t value) {
    if (i >= 0 && i < 3) {
      m_words[i] = value;
    }
  }
  Kel_BLC_STR& Folder() { return m_folder; }
  const Kel_BLC_STR& Folder() const { return m_folder; }
  Kel_BLC_STR& Name() { return m_name; }
  const Kel_BLC_STR& Name() const { return m_name; }
  Kel_BLC_STR& Extension() { return m_ext; }
  const Kel_BLC_STR& Extension() const { return m_ext; }

 protected:
  // The full path for an operation, or false (after the message, when one is given) when it
  // does not fit: a cut path names another file and is never opened, created or deleted.
  bool PathForAccess(char* buffer, std::int16_t message) const;
  // Opens the full path with the given access, disposition and attributes; shows `message`
  // with the full path on failure (0: none). Any handle held before is closed first.
  bool OpenHandle(DWORD access, DWORD disposition, DWORD attributes, std::int16_t message);

 private:
  DWORD m_attributes = 0;
  HANDLE m_handle = nullptr;
  char m_drive = 0;
  std::int16_t m_mode = 0;
  std::int16_t m_flags = 0;
  std::int16_t m_words[3] = {0, 0, 0};
  Kel_BLC_STR m_folder;
  Kel_BLC_STR m_name;
  Kel_BLC_STR m_ext;
};

#endif
