// The process-wide message sink and its silent, fail-closed fallback.
#include "base/Kel_MSG.h"

#include <atomic>

namespace {

// Before the frame exists nothing can be shown: errors stay unshown and every question
// answers 0, which no caller takes as yes.
class SilentSink final : public Kel_MSG_SINK {
 public:
  int ShowErrorWithText(const char*, std::int16_t, const char*) override { return 0; }
  int MessageFromCatalogue(const char*, std::int16_t, std::uint32_t, const char*) override {
    return 0;
  }
};

SilentSink g_silentSink;
// Both the interface thread and the test-run worker report file errors.
std::atomic<Kel_MSG_SINK*> g_sink{&g_silentSink};

}  // namespace

Kel_MSG_SINK::~Kel_MSG_SINK() = default;

int Kel_MSG_SINK::ShowBox(const char*, const char*, std::uint32_t) {
  return 0;
}

Kel_MSG_SINK* Kel_GetMessageSink() {
  return g_sink.load();
}

Kel_MSG_SINK* Kel_SetMessageSink(Kel_MSG_SINK* sink) {
  Kel_MSG_SINK* previous = g_sink.exchange(sink != nullptr ? sink : &g_silentSink);
  return previous == &g_silentSink ? nullptr : previous;
}

void Kel_ShowSysError(std::int16_t record, const char* path) {
  Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, record, path != nullptr ? path : "");
}

bool Kel_AskSysQuestion(std::int16_t record, const char* path) {
  const int answer = Kel_GetMessageSink()->MessageFromCatalogue(
      kSysMessageFile, record, kQuestionBoxType, path != nullptr ? path : "");
  return answer == 1 || answer == 6;
}
