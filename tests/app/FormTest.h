// The ground of the window tests: a folder of the test's own, where the window keeps its settings too, so that
// no test reads or changes the user's; and the window, started behind scripted dialogs.
#pragma once

#include "ScriptedDialogs.h"
#include "app/KorvexForm.h"

#include <QAction>
#include <QByteArray>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

class TFormTest : public testing::Test {
public:
  void SetUp() override {
    FFolder = std::filesystem::temp_directory_path() / ("korvex-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder / "config");
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((FFolder / "config").string()));
  }
  void TearDown() override {
    FForm.reset(); // the window stores its placement as it closes: still in the test's folder
    qputenv("XDG_CONFIG_HOME", FOldConfig);
    std::filesystem::remove_all(FFolder);
  }

  // Starts the window with `arguments` after the program's name; a dialog that no test expects fails the test.
  TKorvexForm& MakeForm(QStringList arguments = {}) {
    auto dialogs = std::make_unique<testing::StrictMock<TScriptedDialogs>>();
    FDialogs = dialogs.get();
    arguments.prepend("korvex");
    FForm = std::make_unique<TKorvexForm>(std::move(dialogs), arguments);
    return *FForm;
  }

  std::string PathOf(const std::string& name) const { return (FFolder / name).string(); }
  void Trigger(const char* action) { FForm->Action(action)->trigger(); }

  std::filesystem::path FFolder;
  testing::StrictMock<TScriptedDialogs>* FDialogs = nullptr;
  std::unique_ptr<TKorvexForm> FForm;

private:
  QByteArray FOldConfig;
};
