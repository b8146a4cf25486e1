// AVIDSELWINDOW::TRYMODE: the confirmation question for a chosen mode.
//
// This is the plain form of the question: the text of the choice with Yes and No, under the caption
// "Please confirm your choice:". The DOS preview of the mode is not offered yet.
#include "select/avidselwindow.h"

namespace {

inline constexpr int16_t kConfirmCaption = 1063;

}  // namespace

int16_t AVIDSELWINDOW::TRYMODE(int16_t, int16_t, char* text)
{
  char caption[kInfPathSize] = {};
  DOLOADSTRING(kConfirmCaption, caption, static_cast<int16_t>(sizeof caption));
  const int answer = ::MessageBox(m_hWnd, text != nullptr ? text : "", caption, MB_YESNO);
  return answer == IDYES ? 1 : 0;
}
