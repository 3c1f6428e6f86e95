/*
 * Routes page actions through one virtual door: Do wraps a body without an answer and hands it to
 * Run, so an override of Run meets both kinds.
 */
#include "edition/Kel_PAGE.h"

#include "base/Kel_CFG.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"

void Kel_UVT_PAGE::ShowDocument() {
  g_Frame.ShowPageDocument(this);
}

bool Kel_UVT_PAGE::WriteTitle(const char* file, std::int16_t line) {
  Kel_BLC_STR title(128);
  g_Cfg.GetText(file, line, &title);
  title.Trim();
  // A null text becomes an empty title, and the block is still written.
  const char* text = title.Text() ? title.Text() : "";
  g_Doku.HeaderText().SetText(text);
  return g_Doku.WriteTitleBlock(text);
}

void Kel_UVT_PAGE::BeginItem(std::int16_t item) {
  Kel_UVT::Execute(item);
  if (!IsLocked()) {
    SetDefaultHelp();
  }
}

bool Kel_UVT_PAGE::Run(const char*, const std::function<bool()>& body) {
  return body();
}

void Kel_UVT_PAGE::Do(const char* action, const std::function<void()>& body) {
  Run(action, [&body] {
    body();
    return true;
  });
}
