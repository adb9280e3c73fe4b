// Window placement, recent files, command-line document and web address, on Qt's widgets and the settings
// store.
#include "util/SysUtils.h"

#include "platform/forms/FileNameText.h"
#include "platform/forms/RegistryIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <vector>

std::string CompanyWebAddress;

namespace {

constexpr const char* kEndOfOptions = "--";

enum : std::int32_t { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

std::int32_t StateNumber(const QWidget& form) {
  if (form.isMinimized())
    return StateMinimised;
  return form.isMaximized() ? StateMaximised : StateNormal;
}

// QWidget reports the frame only while the window is shown, but the restore runs before that: ask the native
// window, made now rather than at the state change that would make it anyway. Without the frame a restored
// outer size would come back one frame larger on every run.
QMargins FrameMargins(QWidget& form) {
  form.winId();
  return form.windowHandle()->frameMargins();
}

// Outer bounds, frame included; a window's position is its frame's already. A minimised window counts where
// it will come back to, a maximised one where it is.
QRect OuterBounds(QWidget& form) {
  const QMargins frame = FrameMargins(form);
  if (form.isMinimized())
    return form.normalGeometry().marginsAdded(frame);
  return QRect(form.pos(), form.size().grownBy(frame));
}

// The stored placement is in the screen's own pixels, so that the same window comes back whatever scale the
// desktop or QT_SCALE_FACTOR sets: Qt places windows in those pixels divided by the screen's scale, counted
// from the screen's corner, which both kinds of pixel share.
QPoint ToScreenPixels(QPoint point, const QScreen& screen) {
  const QPoint corner = screen.geometry().topLeft();
  return corner + (point - corner) * screen.devicePixelRatio();
}
QPoint FromScreenPixels(QPoint point, const QScreen& screen) {
  const QPoint corner = screen.geometry().topLeft();
  return corner + (point - corner) / screen.devicePixelRatio();
}

// A screen's bounds in its own pixels.
QRect PixelBounds(const QScreen& screen) {
  return QRect(screen.geometry().topLeft(), screen.geometry().size() * screen.devicePixelRatio());
}

// The screen showing `point` (screen pixels); the primary one when none does, so that a window left on a
// monitor that is gone comes back into view.
QScreen& ScreenAt(QPoint point) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (PixelBounds(*screen).contains(point))
      return *screen;
  }
  return *QGuiApplication::primaryScreen();
}

QScreen& ScreenOf(QWidget& form) {
  QScreen* screen = form.screen();
  return screen != nullptr ? *screen : *QGuiApplication::primaryScreen();
}

// OuterBounds in screen pixels.
QRect OuterPixelBounds(QWidget& form) {
  const QScreen& screen = ScreenOf(form);
  const QRect bounds = OuterBounds(form);
  return QRect(ToScreenPixels(bounds.topLeft(), screen), bounds.size() * screen.devicePixelRatio());
}

// A window manager frames a new window only once it is shown, so the restore, which runs before that, places
// it as if it had no frame. The frame becomes known whenever the window manager says so: before or after the
// first move or resize it reports, or with no event at all. So every event the window gets is a moment to
// look, and a short timer covers a silent window manager; the outer bounds are put right once, as soon as the
// frame is known, and only while the window is still as the restore left it, so that a move or resize the
// user made first is never undone.
class TFramedPlacement : public QObject {
public:
  // `outerSize` is empty when the size was not restored.
  TFramedPlacement(QWidget& form, QPoint position, std::optional<QSize> outerSize)
      : QObject(&form), FForm(form), FPosition(position), FOuterSize(outerSize), FPlaced(form.geometry()) {
    form.installEventFilter(this);
    connect(&FTimer, &QTimer::timeout, this, [this] { Check(++FPolls >= kFramePolls); });
    FTimer.start(kFramePollMs);
  }

protected:
  bool eventFilter(QObject*, QEvent*) override {
    Check(false);
    return false;
  }

private:
  static constexpr int kFramePollMs = 25;
  static constexpr int kFramePolls = 400; // ten seconds: a window manager that frames nothing

  void Check(bool lastChance) {
    if (FDone)
      return;
    QWindow* window = FForm.windowHandle();
    // Not before the window is exposed: until it is mapped, the window manager may still place it where the
    // restore first asked, over a correction sent meanwhile.
    const QMargins frame = window != nullptr && window->isExposed() ? window->frameMargins() : QMargins();
    // While the window manager takes the window over, the frame and position read as nonsense for a moment
    // (negative margins, the window at 0,0): that is no frame yet, and no move of the user's either.
    const bool framed =
        !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    const bool correct = framed && FForm.windowState() == Qt::WindowNoState && StillAsPlaced();
    if (!correct && !lastChance)
      return;
    FDone = true;
    FTimer.stop();
    // The inside is placed from the frame just read: the widget's own idea of its frame may lag behind.
    if (correct) {
      const QSize inside = FOuterSize ? FOuterSize->shrunkBy(frame) : FForm.size();
      FForm.setGeometry(QRect(FPosition + QPoint(frame.left(), frame.top()), inside));
    }
    deleteLater();
  }

  // The restore placed the window's inside, or its frame where the window manager honours the position as the
  // frame's; any other place or size is someone else's doing.
  bool StillAsPlaced() const {
    return FForm.size() == FPlaced.size() &&
           (FForm.geometry().topLeft() == FPlaced.topLeft() || FForm.pos() == FPlaced.topLeft());
  }

  QWidget& FForm;
  QPoint FPosition;
  std::optional<QSize> FOuterSize;
  QRect FPlaced;
  QTimer FTimer;
  int FPolls = 0;
  bool FDone = false;
};

constexpr const char* kRecentFilesSection = "Reopen";
constexpr const char* kDialectChoicesSection = "Dialects";

std::string RecentFileValue(size_t index) {
  return "File" + std::to_string(index + 1);
}

std::string SectionOf(const QWidget& form) {
  return form.objectName().toLocal8Bit().toStdString();
}

} // namespace

void ReadCompanyWebAddress() {
  // Opening the root creates nothing, so a maker key that was never written stays absent.
  TRegistryIniFile store("Software");
  try {
    CompanyWebAddress = store.ReadString("Maltrice", "web", DefaultCompanyWebAddress);
  } catch (const ERegistryException&) {
    // This runs before any window or error box exists: a damaged value must not stop the program starting.
    CompanyWebAddress = DefaultCompanyWebAddress;
  }
}

void PlaceForFirstStart(QWidget& form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QRect area = screen->availableGeometry();
  const QSize size = area.size() * 2 / 3;
  form.resize(size);
  form.move(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
}

void RestoreFormPlacement(QWidget& form, bool readVisible, bool readSize) {
  TRegistryIniFile store(AppRegistryKey());
  const std::string section = SectionOf(form);
  const QRect bounds = OuterPixelBounds(form);

  std::int32_t left = store.ReadInteger(section, "Left", bounds.left());
  std::int32_t top = store.ReadInteger(section, "Top", bounds.top());
  QSize size = bounds.size();
  if (readSize) {
    size.setWidth(store.ReadInteger(section, "Width", bounds.width()));
    size.setHeight(store.ReadInteger(section, "Height", bounds.height()));
  }
  const bool visible = readVisible && store.ReadBool(section, "Visible", false);

  // The edges are pulled back onto the screen that shows the stored corner, or the primary one; the window is
  // never larger than that screen, which also keeps a damaged value from asking for billions of pixels.
  QScreen& screen = ScreenAt(QPoint(left, top));
  const QRect area = PixelBounds(screen);
  size = size.boundedTo(area.size()).expandedTo(QSize(0, 0));
  if (left < area.left())
    left = area.left();
  if (left > area.right() + 1 - 100)
    left = area.right() + 1 - 200;
  if (top < area.top())
    top = area.top();
  if (top > area.bottom() + 1 - 100)
    top = area.bottom() + 1 - 200;

  const QPoint position = FromScreenPixels(QPoint(left, top), screen);
  const QSize outerSize = (QSizeF(size) / screen.devicePixelRatio()).toSize();
  form.move(position);
  if (readSize)
    form.resize(outerSize.shrunkBy(FrameMargins(form)));
  if (!form.isVisible() && FrameMargins(form).isNull()) {
    // A size the store left as it was is the window's own client size, which the frame does not change.
    const bool sizeRestored = readSize && size != bounds.size();
    new TFramedPlacement(form, position, sizeRestored ? std::optional(outerSize) : std::nullopt);
  }
  if (readVisible)
    form.setVisible(visible);

  Qt::WindowStates states = form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  switch (store.ReadInteger(section, "WinState", StateNumber(form)) & 0xFF) {
  case StateMinimised:
    states |= Qt::WindowMinimized;
    break;
  case StateMaximised:
    states |= Qt::WindowMaximized;
    break;
  default:
    break;
  }
  form.setWindowState(states);
}

void SaveFormPlacement(QWidget& form) {
  TRegistryIniFile store(AppRegistryKey());
  const std::string section = SectionOf(form);
  const QRect bounds = OuterPixelBounds(form);
  store.WriteInteger(section, "Left", bounds.left());
  store.WriteInteger(section, "Top", bounds.top());
  store.WriteInteger(section, "Width", bounds.width());
  store.WriteInteger(section, "Height", bounds.height());
  store.WriteBool(section, "Visible", form.isVisible());
  store.WriteInteger(section, "WinState", StateNumber(form));
}

TRecentFiles ReadRecentFiles() {
  const TRegistryIniFile store(AppRegistryKey());
  std::vector<std::string> files;
  for (size_t index = 0; index < TRecentFiles::kMaxCount; ++index) {
    const std::string stored = store.ReadString(kRecentFilesSection, RecentFileValue(index), "");
    if (std::optional<std::string> path = StoredToFileName(stored))
      files.push_back(std::move(*path));
  }
  return TRecentFiles(files);
}

TDialectChoices ReadDialectChoices() {
  const TRegistryIniFile store(AppRegistryKey());
  std::vector<std::string> stored;
  for (size_t index = 0; index < TDialectChoices::kMaxCount; ++index)
    stored.push_back(store.ReadString(kDialectChoicesSection, RecentFileValue(index), ""));
  return TDialectChoices(stored);
}

void WriteDialectChoices(const TDialectChoices& choices) {
  TRegistryIniFile store(AppRegistryKey());
  const std::vector<std::string> stored = choices.Stored();
  for (size_t index = 0; index < TDialectChoices::kMaxCount; ++index)
    store.WriteString(kDialectChoicesSection, RecentFileValue(index),
                      index < stored.size() ? stored[index] : "");
}

void WriteRecentFiles(const TRecentFiles& files) {
  TRegistryIniFile store(AppRegistryKey());
  const std::vector<std::string>& paths = files.Files();
  for (size_t index = 0; index < TRecentFiles::kMaxCount; ++index) {
    store.WriteString(kRecentFilesSection, RecentFileValue(index),
                      index < paths.size() ? FileNameToStored(paths[index]) : std::string());
  }
}

QStringList CommandLineArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int index = 0; index < argc; ++index)
    arguments << FileNameToCarriedText(argv[index]);
  return arguments;
}

std::string CommandLineFileName(const QStringList& arguments) {
  std::vector<std::string> texts;
  const qsizetype first = arguments.size() > 1 && arguments[1] == kEndOfOptions ? 2 : 1;
  for (qsizetype i = first; i < arguments.size(); ++i)
    texts.push_back(TextToFileName(arguments[i]));
  return CommandLinePath(texts, TextToFileName(QDir::currentPath()));
}

TCommandLineRequest CommandLineRequest(int argc, const char* const* argv) {
  if (argc < 2)
    return TCommandLineRequest::Document;
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h")
    return TCommandLineRequest::Help;
  if (first == "--version")
    return TCommandLineRequest::Version;
  return TCommandLineRequest::Document;
}

std::string CommandLineUsage() {
  return "Usage: korvex [OPTION] [FILE]\n"
         "Edits FILE, an INI or other configuration file. A FILE that does not exist yet is created by the\n"
         "first save; without FILE the editor starts with a new, unnamed document.\n"
         "\n"
         "  -h, --help   show this help and exit\n"
         "  --version    show the program's name and version and exit\n"
         "  --           end of options: what follows is the file name, even when it starts with \"-\"\n";
}
