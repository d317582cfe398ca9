#include "formlib/libraryform.h"

#include "gui/panel.h"
#include "gui/screen.h"

namespace formlib {

TLibraryForm* LibraryForm = nullptr;

void TLibraryForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &TLibraryForm::FormShow);
}

void TLibraryForm::FormShow(gui::Object*) {
  auto* card = Find<gui::Panel>("CardPanel");
  int width = card->Width() + 2 * card->Left() + 8;
  int height = card->Height() + 2 * card->Top() + 24;
  int free = gui::Screen().Width() - width;
  // Half of the free width, halves to the even neighbour.
  int left = free / 2;
  if (free % 2 != 0 && left % 2 != 0) left += free > 0 ? 1 : -1;
  SetBounds(left, gui::Screen().Height() - height - 35, width, height);
}

}  // namespace formlib
