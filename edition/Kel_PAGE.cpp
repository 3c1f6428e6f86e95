#include "edition/Kel_PAGE.h"

#include "shell/Kel_FRM.h"

void Kel_UVT_PAGE::ShowDocument() {
  g_Frame.ShowPageDocument(this);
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
