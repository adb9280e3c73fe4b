// The real boxes and file dialogs, built but never shown: their texts and the names they accept.
#include "platform/forms/QtDialogProvider.h"
#include "QtTestSupport.h"
#include "TestFolder.h"

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file name's bytes as the system keeps them: UTF-8.
const std::string kAccentedName = "caf\xC3\xA9\xE2\x82\xAC.ini";
const QString kAccentedText = QString::fromUtf8("café€.ini");

TEST(QtDialogProvider, MessagesShowFileNamesAsTheFileSystemSpellsThem) {
  EXPECT_EQ(MakeQuestionBox(nullptr, kAccentedName + " not saved.\rSave now?")->text(),
            kAccentedText + " not saved.\rSave now?");
  EXPECT_EQ(
      MakeErrorBox(nullptr, "Cannot create file \"/tmp/" + kAccentedName + "\". Permission denied.")->text(),
      "Cannot create file \"/tmp/" + kAccentedText + "\". Permission denied.");
}

TEST(QtDialogProvider, FileDialogsStartAtTheDocumentAndGiveBackItsBytes) {
  const fs::path folder = NewTestFolder("korvex-dialogs");
  fs::create_directories(folder);
  const std::string existing = (folder / kAccentedName).string();
  std::ofstream(existing) << "x";
  const std::string missing = (folder / ("new-" + kAccentedName)).string();

  for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
    for (const std::string& chosen : {existing, missing}) {
      SCOPED_TRACE(chosen);
      const auto dialog = MakeFileDialog(
          nullptr, {chosen, folder.string() + "/", "Text Files|*.ini; *.txt|All files|*"}, mode);
      dialog->setOption(QFileDialog::DontUseNativeDialog);
      EXPECT_EQ(dialog->directory().absolutePath().toStdString(), folder.string());
      EXPECT_EQ(dialog->nameFilters(), (QStringList{"Text Files (*.ini *.txt)", "All files (*)"}));
      EXPECT_EQ(dialog->selectedNameFilter(), "Text Files (*.ini *.txt)");
      // A name that does not exist is accepted by Open as well as by Save As, and a file that does exist is
      // replaced by Save As without a question.
      static_cast<QDialog&>(*dialog).accept(); // as the dialog's Open or Save button does
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      ASSERT_EQ(dialog->selectedFiles().size(), 1);
      EXPECT_EQ(dialog->selectedFiles().first().toUtf8().toStdString(), chosen);
    }
  }
  fs::remove_all(folder);
}

TEST(QtDialogProvider, LineNumberDialogTakesOnlyALineOfTheDocument) {
  const auto dialog = MakeLineNumberDialog(nullptr, 7, 250);
  EXPECT_EQ(dialog->windowTitle(), "Go to Line");
  EXPECT_EQ(dialog->labelText(), "Line number (1 - 250):");
  EXPECT_EQ(dialog->intValue(), 7);
  auto* box = dialog->findChild<QSpinBox*>();
  ASSERT_NE(box, nullptr);
  // What is typed over the number: only what keeps it a line number of the document stays.
  const struct {
    const char* Typed;
    int Value;
  } cases[] = {{"120", 120}, {"2x5", 25}, {"-3", 3}, {"999", 99}, {"0", 7}, {"250", 250}};
  for (const auto& typed : cases) {
    SCOPED_TRACE(typed.Typed);
    box->setValue(7);
    box->selectAll();
    QTest::keyClicks(box, typed.Typed);
    box->interpretText();
    EXPECT_EQ(box->value(), typed.Value);
    EXPECT_GE(box->value(), 1);
    EXPECT_LE(box->value(), 250);
  }
}

TEST(QtDialogProvider, PrinterSetupConfirmsWithOkForItPrintsNothing) {
  QPrinter printer;
  const auto dialog = MakePrinterSetupDialog(nullptr, printer);
  EXPECT_EQ(dialog->windowTitle(), "Print Setup");
  // Shown, without waiting for anyone: showing must not give the button its printing caption back.
  dialog->show();
  QStringList captions;
  for (const QPushButton* button : dialog->findChildren<QPushButton*>())
    captions << button->text().remove('&');
  dialog->hide();
  EXPECT_TRUE(captions.contains("OK")) << captions.join(", ").toStdString();
  EXPECT_FALSE(captions.contains("Print")) << captions.join(", ").toStdString();
}

} // namespace
