// The main window's colouring of INI text and of the other dialects.
#include "highlight/KorvexStyles.h"

namespace {

// Both scanners name their common attributes alike.
template <typename TScanner> void ApplyCommonStyles(TScanner& highlighter) {
  highlighter.SectionAttri().SetForeground(clWhite);
  highlighter.SectionAttri().SetBackground(RgbColor(0, 128, 255));
  highlighter.SectionAttri().SetStyle({});
  highlighter.KeyAttri().SetForeground(clMaroon);
  highlighter.StringAttri().SetForeground(RgbColor(0, 115, 170));
}

} // namespace

void ApplyKorvexStyles(TSynIniSyn& highlighter) {
  highlighter.BeginUpdate();
  ApplyCommonStyles(highlighter);
  highlighter.EndUpdate();
}

void ApplyKorvexStyles(TSynDialectSyn& highlighter) {
  highlighter.BeginUpdate();
  ApplyCommonStyles(highlighter);
  highlighter.LocaleAttri().SetForeground(clMaroon);
  highlighter.SubsectionAttri().SetForeground(clWhite);
  highlighter.SubsectionAttri().SetBackground(RgbColor(0, 128, 255));
  highlighter.SubsectionAttri().SetStyle({fsItalic});
  highlighter.EndUpdate();
}
