// Program entry: start-up in the order the editor relies on.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName("RedEdavav");
  QMainWindow window;
  window.setWindowTitle("INI File Editor");
  window.show();
  return application.exec();
}
