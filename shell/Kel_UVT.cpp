/*
 * Gives a page its default behaviour: Init resets it and sets its number and help place, the
 * execute hooks report false, and WriteDocument writes a title block. The help place is a file and
 * a topic that SetHelp changes and GetHelp reads.
 */
#include "shell/Kel_UVT.h"

#include "base/Kel_CFG.h"
#include "shell/Kel_DOKU.h"

Kel_UVT::~Kel_UVT() = default;

bool Kel_UVT::Init(std::int16_t number) {
  m_lastCommand = 0;
  Reset();
  SetNumber(number);
  SetDefaultHelp();
  return true;
}

bool Kel_UVT::PreExecute(std::int16_t) {
  return false;
}

bool Kel_UVT::Execute(std::int16_t item) {
  m_lastCommand = item;
  return false;
}

void Kel_UVT::WriteDocument() {
  Kel_BLC_STR text(128);
  g_Cfg.GetText(Kel_DOKU::kTextFile, Kel_DOKU::kRecordBaseDocument, &text);
  text.Trim();
  g_Doku.HeaderText().SetText(text.Text() ? text.Text() : "");
  g_Doku.WriteTitleBlock(text.Text() ? text.Text() : "");
  g_Doku.Underline(0);
}

void Kel_UVT::SetDefaultHelp() {
  m_helpFile = "SERANTO.HTM";
  m_helpTopic = "START";
}

bool Kel_UVT::GetHelp(std::string* file, std::string* topic) const {
  if (!file || !topic) {
    return false;
  }
  // The page's own entry wins, then what the caller already put in, then the fixed default.
  if (!m_helpFile.empty()) {
    *file = m_helpFile;
  } else if (file->empty()) {
    *file = "SERANTO.HTM";
  }
  if (!m_helpTopic.empty()) {
    *topic = m_helpTopic;
  } else if (topic->empty()) {
    *topic = "START";
  }
  return true;
}

bool Kel_UVT::SetHelp(const std::string& file, const std::string& topic) {
  if (IsLocked()) {
    return false;
  }
  SetDefaultHelp();
  bool taken = false;
  // Names under four characters are ignored and the default file stays; a topic is still taken,
  // but the result speaks only for the file.
  if (file.size() >= 4) {
    m_helpFile = file;
    taken = true;
  }
  if (!topic.empty()) {
    m_helpTopic = topic;
  }
  return taken;
}

bool Kel_UVT::SetHelpStr(const char* file, const char* topic) {
  return SetHelp(file ? file : "", topic ? topic : "");
}

Kel_HVT::~Kel_HVT() = default;

Kel_UVT* Kel_HVT::FindPage(std::int16_t number) {
  return dynamic_cast<Kel_UVT*>(FindByNumber(number));
}
