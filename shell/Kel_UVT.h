// A menu page: the dispatcher of one menu group, found by its page number, and the list of
// registered pages. The edition derives its pages from it; the application only dispatches.
#ifndef SERANTO_SHELL_KEL_UVT_H
#define SERANTO_SHELL_KEL_UVT_H

#include <cstdint>
#include <string>

#include "model/Kel_ELLI.h"
#include "model/Kel_OLLI.h"

class Kel_UVT : public Kel_ELLI {
 public:
  Kel_UVT() = default;
  ~Kel_UVT() override;
  using Kel_ELLI::Init;

  // Last command 0, element reset, number := page number, default help.
  virtual bool Init(std::int16_t number);
  // Asked before Execute; true would take the item without running it.
  virtual bool PreExecute(std::int16_t item);
  // Runs one item to its end; true when the page executed it.
  virtual bool Execute(std::int16_t item);
  virtual void SetDefaultHelp();
  // Writes the page's whole document through the report writer, onto whatever output it is
  // directed at; the base writes the plain title block.
  virtual void WriteDocument();

  // The page's help, else the caller's when not empty, else "SERANTO.HTM" at "START".
  bool GetHelp(std::string* file, std::string* topic) const;
  // Ignored while the page's help is locked; true when the file (4 characters or more) was
  // taken.
  bool SetHelp(const std::string& file, const std::string& topic);
  bool SetHelpStr(const char* file, const char* topic);

  std::int16_t LastCommand() const { return m_lastCommand; }
  const std::string& HelpFile() const { return m_helpFile; }
  const std::string& HelpTopic() const { return m_helpTopic; }

 protected:
  std::int16_t m_lastCommand = 0;
  std::string m_helpFile;
  std::string m_helpTopic;
};

// The registered menu pages; owns them.
class Kel_HVT : public Kel_OLLI {
 public:
  ~Kel_HVT() override;
  Kel_UVT* FindPage(std::int16_t number);
};

#endif
