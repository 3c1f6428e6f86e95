// Counters that number parts, runs and files: a plain wrapping counter with a step that waits
// for its commit, and the kind that renders its value into a text pattern and a file name.
#ifndef SERANTO_TESTPROG_KEL_CTR_H
#define SERANTO_TESTPROG_KEL_CTR_H

#include <cstdint>

#include "base/Kel_BLC.h"

class Kel_BOX0;
class Kel_FILE;
class Kel_MSK;

class Kel_CTR {
 public:
  // Form field ids of the counter's own fields.
  static constexpr std::int16_t kFieldValue = 10;

  Kel_CTR() = default;
  virtual ~Kel_CTR();

  virtual void ResetAll();
  virtual void Set(std::int32_t value, bool pending);
  // Value 0, nothing pending; the limit stays.
  virtual void Clear();
  // Applies a pending step: one up, back to 1 past a positive limit. True when one was pending.
  virtual bool Commit();
  virtual std::int32_t Get() const { return m_value; }
  virtual std::int32_t PeekNext() const;
  virtual std::int32_t CommitAndGet();
  // Commits, then the value as decimal text into `text` (when given).
  virtual void FormatValue(Kel_BLC* text);
  virtual bool MakeFileName(Kel_FILE* file);
  virtual void Render(Kel_BLC* text);
  virtual void SetPending() { m_pending = true; }
  // Binds the box to the field `fieldId` names (0 or less: the box's own field id).
  virtual bool MapFormField(Kel_BOX0* box, std::int16_t fieldId);

  // Every box of the form bound by its own field id; the number of boxes bound.
  std::int32_t BindForm(Kel_MSK* form);

  std::int32_t Limit() const { return m_limit; }
  void SetLimit(std::int32_t limit) { m_limit = limit; }
  bool Pending() const { return m_pending; }

 protected:
  // The step Commit would take from the value.
  std::int32_t Stepped() const;

  std::int32_t m_value = 0;
  std::int32_t m_limit = 0;  // 0 or less: no wrap
  bool m_pending = false;
};

class Kel_CTR_TX : public Kel_CTR {
 public:
  static constexpr std::int16_t kDefaultWidth = 8;
  static constexpr std::int16_t kFieldPattern = 11;
  static constexpr std::int16_t kFieldFolder = 12;
  static constexpr std::int16_t kFieldExtension = 13;
  static constexpr std::int16_t kFieldWidth = 14;
  static constexpr std::int16_t kFieldLimit = 15;

  Kel_CTR_TX();
  ~Kel_CTR_TX() override;

  void ResetAll() override;
  // The value rendered into the pattern at its first '#', cut to the width in front of the
  // digits; digits are never cut, so a value wider than the room widens the name instead of
  // repeating the names of smaller values.
  void FormatValue(Kel_BLC* text) override;
  // The rendered name into the file; the counter's folder and extension where it has none.
  bool MakeFileName(Kel_FILE* file) override;
  void Render(Kel_BLC* text) override;
  bool MapFormField(Kel_BOX0* box, std::int16_t fieldId) override;
  // "value limit width pattern" as the counter file's first line holds it.
  virtual void Parse(Kel_BLC* line);
  // False when the line could not take the whole pattern.
  virtual bool Serialize(Kel_BLC* line) const;

  Kel_BLC_STR& Pattern() { return m_pattern; }
  const Kel_BLC_STR& Pattern() const { return m_pattern; }
  Kel_BLC_STR& Folder() { return m_folder; }
  const Kel_BLC_STR& Folder() const { return m_folder; }
  Kel_BLC_STR& Extension() { return m_extension; }
  const Kel_BLC_STR& Extension() const { return m_extension; }
  std::int16_t Width() const { return m_width; }
  void SetWidth(std::int16_t width) { m_width = width; }

 private:
  Kel_BLC_STR m_pattern;
  Kel_BLC_STR m_folder;
  Kel_BLC_STR m_extension;
  std::int16_t m_width = kDefaultWidth;
};

#endif
