// What the tester link needs of the main frame, behind a narrow seam: form pages, the status
// line and the interface thread's identity. The frame installs itself at start-up; until
// then a fallback shows no page and paints nothing.
#ifndef SERANTO_TESTER_KEL_FRM_SEAM_H
#define SERANTO_TESTER_KEL_FRM_SEAM_H

#include <cstdint>
#include <functional>

class Kel_BOX0;
class Kel_MSK;

class Kel_FRM_SEAM {
 public:
  virtual ~Kel_FRM_SEAM();

  // Opens form `form` of the text file as a page; the form to bind, or null when the page
  // could not be opened.
  virtual Kel_MSK* OpenFormPage(const char* file, std::int16_t form);
  // Shows the bound values again.
  virtual void RefreshForm();
  // Waits for the next result code of the page (10 when there is none).
  virtual std::int16_t WaitForCode();
  // Ends the page opened last.
  virtual void EndPage();
  // Status-line cell `cell`: the value right-aligned in `width`, then `letter`.
  virtual void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                               char letter);
};

// The seam in use; never null.
Kel_FRM_SEAM* Kel_GetFrameSeam();
// Installs a seam (null restores the fallback) and gives the previous one back.
Kel_FRM_SEAM* Kel_SetFrameSeam(Kel_FRM_SEAM* seam);

// Calls `bind` for every field of the form; the number of fields.
std::int32_t Kel_BindFormFields(Kel_MSK* form, const std::function<bool(Kel_BOX0*)>& bind);

// Whether a code ends a form page as confirmed (2, 13, 52).
bool Kel_IsConfirmCode(std::int16_t code);

// The interface thread: the one that built the global objects, or the one named here. Boxes
// and painting happen on it only; other threads report and leave the showing to it.
void Kel_SetInterfaceThread();
bool Kel_IsInterfaceThread();

#endif
