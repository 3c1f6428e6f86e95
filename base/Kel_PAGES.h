// The page numbers of the document being written, as the screen surface reads them at the
// end of a paint; the report writer implements it and registers itself in g_DokuPages.
#ifndef SERANTO_BASE_KEL_PAGES_H
#define SERANTO_BASE_KEL_PAGES_H

#include <cstdint>

class Kel_PAGES {
 public:
  virtual ~Kel_PAGES() = default;
  virtual std::int16_t LastPage() const = 0;
  virtual std::int16_t CurrentPage() const = 0;
  virtual void SetLastPage(std::int16_t page) = 0;
};

// Null until the report writer exists; the surfaces then leave the page numbers alone.
extern Kel_PAGES* g_DokuPages;

#endif
