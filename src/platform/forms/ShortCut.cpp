/*
 * Turns a stored shortcut number into a Qt key sequence. QtKey maps the low byte's virtual-key
 * code to Qt's key code, and returns 0 for any key it does not know; ShortCutToKeySequence then
 * adds the Shift, Ctrl and Alt bits on top.
 */
#include "platform/forms/ShortCut.h"

namespace {

constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr int kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70, kVkF24 = 0x87;
// The key right of the full stop on a US keyboard, which types "/".
constexpr int kVkOem2 = 0xBF;

int QtKey(int virtualKey) {
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
    return virtualKey; // Qt's key codes for digits and letters are their ASCII codes, as are the virtual keys
  // This relies on Qt::Key_F1 through Key_F24 being consecutive, so kVkF1 + 4 gives Qt::Key_F1 +
  // 4, which is F5.
  if (virtualKey >= kVkF1 && virtualKey <= kVkF24)
    return Qt::Key_F1 + (virtualKey - kVkF1);
  switch (virtualKey) {
  case kVkBack:
    return Qt::Key_Backspace;
  case kVkTab:
    return Qt::Key_Tab;
  case kVkReturn:
    return Qt::Key_Return;
  case kVkEscape:
    return Qt::Key_Escape;
  case kVkSpace:
    return Qt::Key_Space;
  case kVkPrior:
    return Qt::Key_PageUp;
  case kVkNext:
    return Qt::Key_PageDown;
  case kVkEnd:
    return Qt::Key_End;
  case kVkHome:
    return Qt::Key_Home;
  case kVkLeft:
    return Qt::Key_Left;
  case kVkUp:
    return Qt::Key_Up;
  case kVkRight:
    return Qt::Key_Right;
  case kVkDown:
    return Qt::Key_Down;
  case kVkInsert:
    return Qt::Key_Insert;
  case kVkDelete:
    return Qt::Key_Delete;
  case kVkOem2:
    return Qt::Key_Slash;
  default:
    return 0;
  }
}

} // namespace

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
  // Only the low byte holds the key, because the modifier bits sit above it; scCtrl | 'S' gives
  // 'S' here, and any bits between 0x100 and 0x1000 are ignored.
  const int key = QtKey(shortCut & 0xFF);
  // An unknown key or a zero shortcut gives an empty sequence, so a shortcut made of modifiers
  // alone is never built.
  if (key == 0)
    return {};
  Qt::KeyboardModifiers modifiers;
  if (shortCut & scShift)
    modifiers |= Qt::ShiftModifier;
  if (shortCut & scCtrl)
    modifiers |= Qt::ControlModifier;
  if (shortCut & scAlt)
    modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}
