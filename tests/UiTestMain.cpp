// Entry of the window-side tests: one offscreen QApplication for the whole run.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // New documents take the locale's character set: the window tests run in a UTF-8 one, as users on this
  // platform do, whatever the machine's environment says; a test of another switches it for itself.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
