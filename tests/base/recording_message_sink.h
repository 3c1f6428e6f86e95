// Test double for the message sink: records every message and question and answers the
// questions from a queue (then with a default).
#ifndef SERANTO_TESTS_BASE_RECORDING_MESSAGE_SINK_H
#define SERANTO_TESTS_BASE_RECORDING_MESSAGE_SINK_H

#include "base/Kel_MSG.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct RecordedMessage {
  std::string file;
  std::int16_t record;
  std::uint32_t type;
  std::string replacement;
};

class RecordingMessageSink : public Kel_MSG_SINK {
 public:
  // Installs itself for the lifetime of the object.
  explicit RecordingMessageSink(int defaultAnswer = 7) : m_default(defaultAnswer) {
    m_previous = Kel_SetMessageSink(this);
  }
  ~RecordingMessageSink() override { Kel_SetMessageSink(m_previous); }

  // Queues the answer to the next question.
  void Answer(int button) { m_answers.push_back(button); }
  // Forgets what was shown and queued; every question is then answered with `button`.
  void Reset(int button) {
    messages.clear();
    m_answers.clear();
    m_default = button;
  }

  int ShowErrorWithText(const char* file, std::int16_t record, const char* text) override {
    messages.push_back({file != nullptr ? file : "", record, 16, text != nullptr ? text : ""});
    return 1;
  }

  int MessageFromCatalogue(const char* file, std::int16_t record, std::uint32_t type,
                           const char* text) override {
    messages.push_back({file != nullptr ? file : "", record, type, text != nullptr ? text : ""});
    if (m_answers.empty()) {
      return m_default;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }

  // Recorded with record 0, the caption as the file and the text as the replacement.
  int ShowBox(const char* caption, const char* text, std::uint32_t type) override {
    messages.push_back({caption != nullptr ? caption : "", 0, type, text != nullptr ? text : ""});
    return 1;
  }

  // The record numbers shown, in order.
  std::vector<int> Records() const {
    std::vector<int> records;
    for (const RecordedMessage& m : messages) {
      records.push_back(m.record);
    }
    return records;
  }

  std::vector<RecordedMessage> messages;

 private:
  int m_default;
  std::deque<int> m_answers;
  Kel_MSG_SINK* m_previous = nullptr;
};

#endif
