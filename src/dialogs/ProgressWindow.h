// The progress window of long operations: a caption, a first line given when it opens, a gauge, a
// second line that the steps replace, and a stop button. Opening it sets the running flag; the stop
// button clears the flag and closes it. The core keeps the window's state here and tells the host
// to show it; the loops of a run test the running flag between items.
#pragma once

#include <string>

namespace tessarik {

struct ProgressWindow {
  bool visible = false;
  std::string caption;     // text table entry 352
  std::string firstLine;   // given when opened
  std::string stepText;    // the lower line
  std::string stopCaption; // text table entry 350
  int maximum = 100;
  int position = 0;
};

}  // namespace tessarik
