// The main window's colouring of INI text.
#include "highlight/KorvexStyles.h"

void ApplyKorvexStyles(TSynIniSyn& highlighter) {
  highlighter.BeginUpdate();
  highlighter.SectionAttri().SetForeground(clWhite);
  highlighter.SectionAttri().SetBackground(RgbColor(0, 128, 255));
  highlighter.SectionAttri().SetStyle({});
  highlighter.KeyAttri().SetForeground(clMaroon);
  highlighter.StringAttri().SetForeground(RgbColor(0, 115, 170));
  highlighter.EndUpdate();
}
