// The edition's tester on the telegram link: channel 0 the register, channel 1 the point's
// configuration, channel 6 the measured block. Variant 2 and 3 differ in their type words.
#include "tester/Kel_HW_Z81.h"

#include <algorithm>
#include <string>

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_MSG.h"
#include "measure/Kel_PZE_MV.h"
#include "testprog/Kel_PZO_MS.h"

namespace {

// The type word a channel's header shows for each of the two variants.
struct ChannelTypes {
  int channel;
  std::uint16_t variant2;
  std::uint16_t variant3;
};

constexpr ChannelTypes kRegisterTypes = {Kel_HW_Z81::kRegisterChannel, 0x25, 0x24};
constexpr ChannelTypes kCheckedTypes[] = {
    {Kel_HW_Z81::kConfigChannel, 0x5A, 0xB2},
    {Kel_HW_Z81::kResultChannel, 0x5E, 0xB8},
};

// The variant a channel's type word stands for; 0 for a word of neither.
std::int16_t VariantOf(const ChannelTypes& c, std::uint16_t type) {
  if (type == c.variant2) {
    return 2;
  }
  if (type == c.variant3) {
    return 3;
  }
  return 0;
}

}  // namespace

Kel_COM_Z81::~Kel_COM_Z81() = default;

Kel_HW_Z81::Kel_HW_Z81(Kel_COM_ZV0* link) : m_link(link) {}

Kel_HW_Z81::~Kel_HW_Z81() = default;

bool Kel_HW_Z81::Init() {
  if (m_link == nullptr) {
    return false;
  }
  const bool loaded = m_link->LoadSettings();
  // Handshake mode stays off until DetectVariant has recognised variant 3.
  m_link->SetHandshakeMode(0);
  return loaded;
}

// The result tells only whether the link is up. An unrecognised tester still connects, and
// Detected answers for the recognition.
bool Kel_HW_Z81::Connect(std::uint8_t force) {
  if (m_link == nullptr || !m_link->Connect(1)) {
    return false;
  }
  DetectVariant(force);
  return true;
}

// The register channel names the variant and the other two must confirm it. Types 0x24, 0xB2 and
// 0xB8 all stand for variant 3 and switch handshake mode 1 on; 0x24 with 0x5A disagrees, which
// leaves the tester undetected and the mode 0.
bool Kel_HW_Z81::DetectVariant(std::uint8_t force) {
  if (m_link == nullptr) {
    return false;
  }
  // Taken before any header is read: if the port is reopened meanwhile, the stored number is
  // already out of date and the next forced connect detects again.
  const std::uint32_t opening = m_link->PortOpenings();
  if (force != 0 && Detected() && m_detectedOn.load() == opening) {
    return true;
  }
  std::uint16_t type = 0;
  std::uint16_t length = 0;
  if (!m_link->EnsureHeader(kRegisterTypes.channel) ||
      !m_link->GetHeader(kRegisterTypes.channel, &type, &length)) {
    return false;
  }
  const std::int16_t variant = VariantOf(kRegisterTypes, type);
  if (variant == 0) {
    m_detected.store(0);
    return false;
  }
  m_detected.store(1);
  m_type.store(kKnownType);
  m_variant.store(variant);
  m_detectedOn.store(opening);
  bool agrees = true;
  for (const ChannelTypes& c : kCheckedTypes) {
    if (!m_link->EnsureHeader(c.channel) || !m_link->GetHeader(c.channel, &type, &length)) {
      // A tester that did not show all three headers is not one a forced connect may keep.
      m_detected.store(0);
      return false;
    }
    const std::int16_t expected = VariantOf(c, type);
    if (expected == 0) {
      m_detected.store(0);
      return false;
    }
    // One disagreement is kept to the end, while the remaining channel is still read and checked.
    agrees = agrees && expected == variant;
    m_detected.store(agrees ? 1 : 0);
  }
  m_link->SetHandshakeMode(0);
  if (!agrees) {
    return false;
  }
  if (m_type.load() == kKnownType) {
    m_link->SetHandshakeMode(variant == 3 ? 1 : 0);
  }
  return true;
}

// The configuration block must be on its channel before the command on the register follows, so a
// failed block write sends no command. The block is the low byte of the first output followed by
// eleven zeros; an output of 0x0103 is sent as 0x03.
std::int16_t Kel_HW_Z81::SendConfig(Kel_PZE_MS* point) {
  const Kel_PZE_DPO* position = point != nullptr ? point->position.Row() : nullptr;
  if (position == nullptr || m_link == nullptr) {
    return ST_NOT_HANDLED;
  }
  Kel_BLC_STR block;
  if (!block.Alloc(kConfigBytes + 1)) {
    return ST_LINK_ERROR;
  }
  block.PutChar(static_cast<std::uint8_t>(position->output[0] & 0xFF));
  for (std::int32_t i = 1; i < kConfigBytes; ++i) {
    block.PutChar(0);
  }
  if (!m_link->WriteBlock(kConfigChannel, &block)) {
    return ST_LINK_ERROR;
  }
  return m_link->SendCommand(kConfigCommand) ? ST_DONE : ST_LINK_ERROR;
}

// A null point or one without a definition is not triggerable.
bool Kel_HW_Z81::IsTriggerable(const Kel_PZE_MS* point) {
  const Kel_PZE_MV* def = point != nullptr ? point->MvDefinition() : nullptr;
  return def != nullptr && def->mvNo >= kMvNoFirst && def->mvNo <= kMvNoLast;
}

std::int16_t Kel_HW_Z81::TriggerMeasurement(Kel_PZE_MS* point) {
  const Kel_PZE_MV* def = point != nullptr ? point->MvDefinition() : nullptr;
  if (def == nullptr || m_link == nullptr) {
    return ST_NOT_HANDLED;
  }
  // Never a command the tester would take for another one.
  if (!IsTriggerable(point)) {
    return ST_BAD_ARG;
  }
  // Measurement number 5 is sent as 0x85. The range check above keeps the number from touching the
  // top bit.
  const auto command = static_cast<std::uint8_t>(kTriggerCommand | def->mvNo);
  return m_link->SendCommand(command) ? ST_DONE : ST_LINK_ERROR;
}

bool Kel_HW_Z81::CheckMvNumbers(Kel_PZO_MS& points) {
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    const Kel_PZE_MS* point = points.PointAt(i);
    // Points without a definition are passed over, since TriggerMeasurement sends nothing for them
    // either.
    if (point == nullptr || point->MvDefinition() == nullptr || IsTriggerable(point)) {
      continue;
    }
    const std::string named = std::to_string(point->GetNumber()) + " (" +
                              std::to_string(point->MvDefinition()->mvNo) + ")";
    Kel_GetMessageSink()->MessageFromCatalogue(kSysMessageFile, kMsgBadMvNo, MB_OK, named.c_str());
    return false;
  }
  return true;
}

// After a trigger the held status is the command itself, whose top bit is the busy bit, so the
// first poll does read the tester. Once a status without that bit is held, further polls answer
// from it without traffic.
std::int16_t Kel_HW_Z81::PollBusy() {
  if (m_link == nullptr) {
    return ST_LINK_ERROR;
  }
  return m_link->QueryStatus(Kel_HS::kBusy, Kel_HS::kDeviceError);
}

std::int16_t Kel_HW_Z81::ReadResult(Kel_PZE_MS* point) {
  if (point == nullptr) {
    return ST_NOT_HANDLED;
  }
  Kel_BLC_STR block;
  if (m_link == nullptr || !m_link->ReadBlock(kResultChannel, &block)) {
    return ST_LINK_ERROR;
  }
  // Cleared only after a successful read, so a link error keeps the point's earlier bytes. A block
  // shorter than the raw area leaves the rest cleared, and a longer one is cut.
  point->raw.Clear();
  const std::int32_t n = std::min<std::int32_t>(RawBlock8::kSize, block.Length());
  for (std::int32_t i = 0; i < n; ++i) {
    point->raw.SetByte(i, static_cast<std::uint8_t>(block.Data()[i]));
  }
  return ST_DONE;
}
