// The test run's interface on the main frame: status-line cells (written from the worker,
// queued by the frame and painted by the interface thread at its next tick) and the codes
// posted to the main pane.
#ifndef SERANTO_TESTER_KEL_TST_VIEW_H
#define SERANTO_TESTER_KEL_TST_VIEW_H

#include "tester/Kel_TST.h"

class Kel_TST_FRAME_UI : public Kel_TST_UI {
 public:
  ~Kel_TST_FRAME_UI() override;
  void SetStatusString(std::int16_t cell, const Kel_BLC* text) override;
  void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                       char letter) override;
  void PostResult(std::int16_t code) override;
};

#endif
