// The ground of the window tests: a folder of the test's own, where the window keeps its settings, backups
// and recovery journals too, so that no test reads or changes the user's; and the window, started behind
// scripted dialogs.
#pragma once

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/KorvexForm.h"
#include "platform/editor/SynEdit.h"

#include <QAction>
#include <QByteArray>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

class TFormTest : public testing::Test {
public:
  void SetUp() override {
    FFolder = NewTestFolder("korvex-window");
    std::filesystem::create_directories(FFolder / "config");
    for (size_t index = 0; index < std::size(kHomes); ++index) {
      FOldHomes[index] = qgetenv(kHomes[index].Variable);
      qputenv(kHomes[index].Variable, QByteArray::fromStdString((FFolder / kHomes[index].Folder).string()));
    }
  }
  void TearDown() override {
    FForm.reset(); // the window stores its placement as it closes: still in the test's folder
    for (size_t index = 0; index < std::size(kHomes); ++index)
      qputenv(kHomes[index].Variable, FOldHomes[index]);
    std::filesystem::remove_all(FFolder);
  }

  // Starts the window with `arguments` after the program's name; a dialog that no test expects fails the
  // test. `script` expects the dialogs the window's start shows.
  TKorvexForm& MakeForm(QStringList arguments = {},
                        const std::function<void(testing::StrictMock<TScriptedDialogs>&)>& script = {}) {
    auto dialogs = std::make_unique<testing::StrictMock<TScriptedDialogs>>();
    FDialogs = dialogs.get();
    if (script)
      script(*dialogs);
    arguments.prepend("korvex");
    FForm = std::make_unique<TKorvexForm>(std::move(dialogs), arguments);
    return *FForm;
  }

  // Starts the window on a file `name` holding `text`, shown, active and with the editor focused, as a user
  // has it: the window's shortcuts work only then.
  TKorvexForm& MakeShownForm(const std::string& name, const std::string& text) {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << text;
    MakeForm({QString::fromStdString(path)});
    FForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    FForm->Editor().setFocus();
    return *FForm;
  }

  std::string PathOf(const std::string& name) const { return (FFolder / name).string(); }
  void Trigger(const char* action) { FForm->Action(action)->trigger(); }

  std::filesystem::path FFolder;
  testing::StrictMock<TScriptedDialogs>* FDialogs = nullptr;
  std::unique_ptr<TKorvexForm> FForm;

private:
  struct THome {
    const char* Variable;
    const char* Folder;
  };
  static constexpr THome kHomes[] = {
      {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}};
  QByteArray FOldHomes[std::size(kHomes)];
};
