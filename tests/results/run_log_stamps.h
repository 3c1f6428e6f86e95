// A run log compared with another made at another time: the stamps (bytes 8-11 of its
// structure and result-start records) are the recording's clock.
#ifndef SERANTO_TESTS_RESULTS_RUN_LOG_STAMPS_H
#define SERANTO_TESTS_RESULTS_RUN_LOG_STAMPS_H

#include <cstddef>
#include <string>

// The log with the other's stamps laid over its own.
inline std::string RunLogWithStampsOf(std::string log, const std::string& other) {
  for (std::size_t at = 0; at + 12 <= log.size() && at + 12 <= other.size(); at += 12) {
    const int kind = static_cast<unsigned char>(log[at]) & 0x0F;
    if (kind == 1 || kind == 3) {
      log.replace(at + 8, 4, other.substr(at + 8, 4));
    }
  }
  return log;
}

#endif
