// Any bytes the tester sends while the edition recognises it and reads a point's result: a
// detected tester is one whose three headers agree and switches the handshake by its
// variant; the raw block holds the first bytes of the result and zeros after them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "base/Kel_Codes.h"
#include "fuzz/fuzz_input.h"
#include "tester/Kel_HW_Z81.h"
#include "testprog/Kel_PZE_MS.h"

namespace {

// A link whose every echo comes back and whose tester answers with the fuzz bytes.
class FedLink : public Kel_COM_Z81 {
 public:
  FedLink(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) {
    Kel_COM_SETTINGS s;
    s.pollMs = 0;
    s.attempts = 1;
    SetSettings(s);
  }
  bool WriteByte(std::uint8_t) override { return true; }
  bool ReadByte(std::uint8_t* byte) override {
    if (m_bytes.empty()) {
      return false;
    }
    *byte = m_bytes.front();
    m_bytes.pop_front();
    return true;
  }
  std::size_t Left() const { return m_bytes.size(); }

 private:
  std::deque<std::uint8_t> m_bytes;
};

std::int16_t VariantOfRegister(std::uint16_t type) {
  return type == 0x24 ? 3 : type == 0x25 ? 2 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Results of more than a few thousand bytes only cost time.
  if (size > 4096) {
    return 0;
  }
  FedLink link(data, size);
  link.SetHandshakeMode(7);
  Kel_HW_Z81 hw(&link);
  const bool detected = hw.DetectVariant(0);
  Require(detected == hw.Detected());
  if (detected) {
    const std::int16_t variant = VariantOfRegister(link.Header(0).type);
    Require(variant == hw.Variant() && hw.HardwareType() == Kel_HW_Z81::kKnownType);
    Require(link.Header(1).type == (variant == 3 ? 0xB2 : 0x5A));
    Require(link.Header(6).type == (variant == 3 ? 0xB8 : 0x5E));
    Require(link.HandshakeMode() == (variant == 3 ? 1 : 0));
  } else {
    Require(link.HandshakeMode() == 0 || link.HandshakeMode() == 7);
  }

  Kel_PZE_MS point;
  point.raw.FromBytes(std::vector<std::uint8_t>(8, 0xEE).data());
  const std::size_t before = link.Left();
  // A header not read yet comes first.
  const std::size_t header = link.Header(6).valid != 0 ? 0 : 4;
  const std::int16_t r = hw.ReadResult(&point);
  if (r == ST_DONE) {
    const std::int32_t length = link.Header(6).length;
    const std::int32_t copied = length + 1 < 8 ? length + 1 : 8;
    const std::size_t offset = size - before + header;
    for (std::int32_t i = 0; i < 8; ++i) {
      const std::uint8_t expected = i < copied ? data[offset + static_cast<std::size_t>(i)] : 0;
      Require(point.raw.Byte(i) == expected);
    }
  } else {
    Require(r == ST_LINK_ERROR);
  }
  return 0;
}
