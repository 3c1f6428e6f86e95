// What the edition's menu pages share: the page as the source of its own document, and one
// door every item's action goes through, named by the operation it calls.
#ifndef SERANTO_EDITION_KEL_PAGE_H
#define SERANTO_EDITION_KEL_PAGE_H

#include <cstdint>
#include <functional>

#include "shell/Kel_UVT.h"
#include "shell/Kel_WP_DOKU.h"

class Kel_UVT_PAGE : public Kel_UVT, public Kel_DOKU_PAGE {
 public:
  void WriteDocument() override { Kel_UVT::WriteDocument(); }
  // The page's document on the frame's document page.
  void ShowDocument();
  // Line `line` of the text file, trimmed, as the report's title and its title block; false
  // when the block could not be written.
  static bool WriteTitle(const char* file, std::int16_t line);

 protected:
  // The item becomes the last command, and the help goes back to the page's default unless
  // the menu named the command's help: what an earlier command named is not this one's.
  void BeginItem(std::int16_t item);
  // Runs one action of an item and gives its answer; a stand-in may watch or replace it.
  virtual bool Run(const char* action, const std::function<bool()>& body);
  // The same for an action whose answer nobody reads.
  void Do(const char* action, const std::function<void()>& body);
};

#endif
