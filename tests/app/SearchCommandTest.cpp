// File > Search on its own: the sheet edits a copy of the document's settings, the search's result
// goes to the document, and one search runs at a time.

#include "app/AppTestSupport.h"
#include "view/ViewTestSupport.h"

#include <QSignalSpy>

namespace gemmary {
namespace {

using namespace test;

class SearchCommandTest : public ::testing::Test {
protected:
    SearchCommandTest()
    {
        auto runner = std::make_unique<FakeRunner>();
        // Ownership moves to the command a few lines below; this plain pointer stays usable only
        // as long as the command keeps that runner.
        fake = runner.get();
        fake->search = [this](const SearchSettings& settings) {
            searched.push_back(settings.drives);
            SearchRun run;
            // One group of two files: two rows in the list, of which one counts as a duplicate.
            run.result = MakeResult(1, 2);
            run.result.duplicateBytes = 1000;
            return run;
        };
        command.SetSearchRunner(std::move(runner));
        command.SetSheetRunner([this](SearchSettings& settings) {
            ++sheets;
            // The settings are changed even when the sheet is then cancelled, so the Cancel case
            // shows that the edited copy is thrown away.
            settings.drives = QStringLiteral("/srv/photos");
            return acceptSheet;
        });
    }

    TempProfile profile;
    CGemmaryDoc doc;
    // Declared after doc and before the spies, since it refers to the one and the others connect
    // to it.
    SearchCommand command{doc, nullptr};
    QSignalSpy started{&command, &SearchCommand::searchStarted};
    QSignalSpy finished{&command, &SearchCommand::searchFinished};
    FakeRunner* fake = nullptr;
    std::vector<QString> searched;
    int sheets = 0;
    bool acceptSheet = true;
};

TEST_F(SearchCommandTest, TheSheetsSettingsAreKeptSavedAndSearched)
{
    const QString before = doc.settings().drives;
    acceptSheet = false;
    command.OnSearch();
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(fake->runs, 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(doc.settings().drives, before); // Cancel changes nothing
    EXPECT_EQ(LoadUserSearchSettings().drives, before);

    acceptSheet = true;
    command.OnSearch();
    EXPECT_EQ(doc.settings().drives, "/srv/photos");
    EXPECT_EQ(LoadUserSearchSettings().drives, "/srv/photos");
    EXPECT_EQ(searched, std::vector<QString>{"/srv/photos"});
    EXPECT_EQ(doc.results().rowCount(), 2);
    EXPECT_EQ(doc.duplicateCount(), 1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(SearchCommandTest, OneSearchAtATimeAndAnAbandonedOneShowsNothing)
{
    // Puts four rows in the list first, so that finding it empty during the search means
    // something.
    doc.ShowSearch(SearchRun{MakeResult(2, 2), {}, {}});
    fake->holdUntilCancelled = true;
    // Runs inside the outer OnSearch(), while the search is held. The two nested calls must return
    // without opening a second sheet or starting a second run, and AbandonSearch() then lets the
    // held run end.
    fake->whileRunning = [this] {
        EXPECT_TRUE(command.isSearching());
        EXPECT_EQ(doc.results().rowCount(), 0); // the earlier rows left when the search began
        command.OnSearch();
        command.RunSearch();
        EXPECT_EQ(sheets, 1);
        EXPECT_EQ(fake->runs, 1);
        command.AbandonSearch();
    };
    command.OnSearch(); // returns when the search has stopped
    EXPECT_FALSE(command.isSearching());
    EXPECT_EQ(fake->cancels, 1);
    EXPECT_EQ(doc.results().rowCount(), 0);
    EXPECT_EQ(started.count(), 1);
    // An abandoned search still reports its end, so each searchStarted is matched by a
    // searchFinished.
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
} // namespace gemmary
