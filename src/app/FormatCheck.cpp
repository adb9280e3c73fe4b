// When a checker runs, on what copy, and which of its results count.
#include "app/FormatCheck.h"

#include "app/DocumentCheck.h"
#include "platform/editor/SynEdit.h"

#include <QFile>
#include <algorithm>

namespace {

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

TFormatCheck::TFormatCheck(TSynEdit& editor, TDocumentCheck& check, QObject* parent)
    : QObject(parent), FEditor(editor), FCheck(check) {
  FPauseTimer.setSingleShot(true);
  connect(&FPauseTimer, &QTimer::timeout, this, &TFormatCheck::Run);
  connect(&FRunner, &TFormatCheckRunner::Finished, this, &TFormatCheck::RunFinished);
  connect(&FEditor, &TSynEdit::OnTextEdited, this, &TFormatCheck::TextEdited);
  connect(&FEditor, &TSynEdit::UndoHistoryCleared, this, [this] { ++FTextVersion; });
  connect(&FCheck, &TDocumentCheck::LinesReplaced, this, &TFormatCheck::LinesReplaced);
  connect(&FCheck, &TDocumentCheck::Reloaded, this, [this] { Show({}, FNote); });
}

void TFormatCheck::SetEnabled(bool enabled) {
  FEnabled = enabled;
  if (enabled) {
    CheckNow();
    return;
  }
  FRunner.Stop();
  FPauseTimer.stop();
  FRunWanted = false;
  Show({}, {});
}

void TFormatCheck::CheckAs(const TFormatTool* tool, const std::string& path) {
  if (tool != FTool || path != FPath) {
    // What the last checker said, or said of another name, is no longer to be shown.
    FRunner.Stop();
    FRunWanted = false;
    Show({}, {});
  }
  FTool = tool;
  FPath = path;
  CheckNow();
}

void TFormatCheck::CheckNow() {
  FPauseTimer.stop();
  Run();
}

QString TFormatCheck::MessagesAt(std::size_t line) const {
  const auto first =
      std::lower_bound(FMessages.begin(), FMessages.end(), line,
                       [](const TToolMessage& message, std::size_t value) { return message.Line < value; });
  QStringList texts;
  for (auto message = first; message != FMessages.end() && message->Line == line; ++message)
    texts.append(message->Text);
  return texts.join('\n');
}

void TFormatCheck::TextEdited() {
  ++FTextVersion;
  if (FEnabled && FTool)
    FPauseTimer.start(FPauseMs);
}

void TFormatCheck::LinesReplaced(std::size_t first, std::size_t removed, std::size_t added) {
  // A message on a line that was replaced may no longer hold; those after it move with their lines.
  std::erase_if(FMessages, [&](const TToolMessage& message) {
    return message.Line >= first && message.Line < first + removed;
  });
  for (TToolMessage& message : FMessages) {
    if (message.Line >= first + removed)
      message.Line = message.Line - removed + added;
  }
}

void TFormatCheck::Run() {
  if (!FEnabled || !FTool)
    return;
  if (FRunner.Running()) {
    FRunWanted = true;
    return;
  }
  Launch();
}

void TFormatCheck::Launch() {
  FRunWanted = false;
  const QString name = CopyName();
  if (name.isEmpty()) {
    Show({}, {});
    return;
  }
  if (FEditor.TextLength() > kMaxTextBytes) {
    Show({}, QString::fromUtf8(FTool->Name) + " is not run on a file over 1 MB");
    return;
  }
  // The lines the check knows must be those of the copy, so that no earlier edit moves its messages later.
  FCheck.TakeEdits();
  FRunVersion = FTextVersion;
  FRunner.Start(*FTool, std::string(FEditor.TextBytes()), name);
}

void TFormatCheck::RunFinished(const TFormatCheckResult& result) {
  if (FRunVersion == FTextVersion) {
    std::vector<TToolMessage> messages = result.Messages;
    const std::size_t lastLine = std::size_t(std::max(FEditor.Lines().Count(), 1) - 1);
    for (TToolMessage& message : messages)
      message.Line = std::min(message.Line, lastLine);
    Show(std::move(messages), result.Note);
  }
  if (FRunWanted)
    Launch();
}

void TFormatCheck::Show(std::vector<TToolMessage> messages, const QString& note) {
  if (messages == FMessages && note == FNote)
    return;
  FMessages = std::move(messages);
  FNote = note;
  emit Updated();
}

QString TFormatCheck::CopyName() const {
  if (FPath.empty())
    return QString::fromUtf8(FTool->DefaultFileName);
  const std::string_view base = BaseName(FPath);
  QString suffix;
  for (const QString& taken : FTool->NameSuffixes) {
    if (base.ends_with(taken.toStdString()))
      suffix = taken;
  }
  if (!FTool->NameSuffixes.isEmpty() && suffix.isEmpty())
    return {};
  // A name that would not come back as the same bytes is not the file's: a plain one of its kind stands in.
  const QByteArray bytes(base.data(), qsizetype(base.size()));
  const QString name = QFile::decodeName(bytes);
  if (name.isEmpty() || QFile::encodeName(name) != bytes || name == "." || name == "..")
    return suffix.isEmpty() ? QString::fromUtf8(FTool->DefaultFileName) : "unnamed" + suffix;
  return name;
}
