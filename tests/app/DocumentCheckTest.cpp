// The structure check following an editor's text: loads, edits of every shape (breaks joined and parted, CR
// LF pairs made and split, lines inserted and removed), Undo and Redo, each time agreeing with a fresh check
// of the text the editor holds.
#include "app/DocumentCheck.h"
#include "platform/editor/SynEdit.h"

#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class DocumentCheck : public testing::Test {
protected:
  void TearDown() override { std::filesystem::remove(FPath); }

  void Load(const std::string& bytes) {
    std::ofstream(FPath, std::ios::binary) << bytes;
    ASSERT_TRUE(FEditor.Lines().LoadFromFile(FPath));
  }

  std::vector<std::string> Listing() {
    FCheck.Finish();
    TIniCheck& check = FCheck.Check();
    std::vector<std::string> listing;
    for (const TIniProblem& problem : check.LastProblems())
      listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
    return listing;
  }

  void ExpectAgreement() {
    EXPECT_EQ(Listing(), ListIniProblems(FEditor.TextBytes())) << FEditor.TextBytes();
    EXPECT_EQ(FCheck.Check().LineCount(), static_cast<std::size_t>(FEditor.Lines().Count()));
  }

  std::string FPath =
      (std::filesystem::temp_directory_path() / ("korvex-check-" + std::to_string(::getpid()) + ".ini"))
          .string();
  TSynEdit FEditor;
  TDocumentCheck FCheck{FEditor};
};

struct TEditCase {
  const char* Name;
  const char* Before;
  long Start;
  long End;
  const char* Inserted;
};

const TEditCase EditCases[] = {
    {"KeyTypedIntoADuplicate", "[s]\nk=1\nj=2", 8, 9, "k"},
    {"BreakTypedSplitsAKey", "[s]\nk=1\nk=2", 5, 5, "\n"},
    {"LinesJoinedByDeletingTheirBreak", "[s]\nk=1\n\n[s]\nk=2", 7, 9, ""},
    {"LfTypedAfterACrMakesOneBreak", "[s]\rk=1\rx\nk=2", 9, 10, "\n"},
    {"CharacterBetweenCrAndLfDeletedJoinsThem", "[s]\rx\nk=1\nk=2", 4, 5, ""},
    {"CrLfSplitByTypingBetween", "[s]\r\nk=1\r\nk=2", 4, 4, "j=0"},
    {"WholeTextReplaced", "[a]\nk=1", 0, 7, "k=0\n[b]\n[B]"},
    {"EverythingDeleted", "[a]\nk=1\nk=2", 0, 11, ""},
    {"PastedIntoAnEmptyText", "", 0, 0, "[a]\nk\n[a]\n"},
};

class DocumentCheckEdits : public DocumentCheck, public testing::WithParamInterface<TEditCase> {};

TEST_P(DocumentCheckEdits, AgreeWithAFreshCheckOfTheText) {
  const TEditCase& edit = GetParam();
  Load(edit.Before);
  ExpectAgreement();
  FEditor.ReplaceRange(edit.Start, edit.End, edit.Inserted);
  ExpectAgreement();
  FEditor.Undo();
  ExpectAgreement();
  FEditor.Redo();
  ExpectAgreement();
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentCheckEdits, testing::ValuesIn(EditCases),
                         [](const testing::TestParamInfo<TEditCase>& info) { return info.param.Name; });

// Many small edits in a row, taken in together as the window takes in the edits of one key.
TEST_F(DocumentCheck, FollowsRandomEditsTakenInTogether) {
  Load("[a]\nk=1\n[b]\r\nk=2\rj=3\n");
  std::mt19937 random(20);
  const std::string pieces[] = {"[a]", "[b", "k=", "j", "=", ";", "\r", "\n", "\r\n", " ", "x"};
  for (int round = 0; round < 200; ++round) {
    for (int edit = 0; edit < 3; ++edit) {
      const long length = static_cast<long>(FEditor.TextBytes().size());
      const long start = static_cast<long>(random() % static_cast<unsigned>(length + 1));
      const long end = std::min(length, start + static_cast<long>(random() % 4));
      FEditor.ReplaceRange(start, end, pieces[random() % std::size(pieces)]);
    }
    ExpectAgreement();
    if (HasFailure())
      break;
  }
}

TEST_F(DocumentCheck, TellsOfANewTextOfTheLinesEachEditReplacedAndOfNewResults) {
  QSignalSpy reloads(&FCheck, &TDocumentCheck::Reloaded);
  QSignalSpy replaced(&FCheck, &TDocumentCheck::LinesReplaced);
  QSignalSpy updates(&FCheck, &TDocumentCheck::Updated);
  Load("[a]\nk=1\nk=2\n");
  EXPECT_EQ(reloads.size(), 1);
  ASSERT_TRUE(updates.wait(10000));
  EXPECT_TRUE(FCheck.Current());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"3: Duplicate key k in [a], first at line 2"}));

  // A line break typed into line 1: lines 0 to 2 (it and one on either side) became lines 0 to 3.
  FEditor.ReplaceRange(6, 6, "\n");
  EXPECT_FALSE(FCheck.Current());
  ASSERT_TRUE(replaced.wait(10000));
  EXPECT_EQ(replaced.takeFirst(), (QList<QVariant>{0u, 3u, 4u}));
  ExpectAgreement();
}

} // namespace
