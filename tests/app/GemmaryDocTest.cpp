// The document: a finished search becomes its rows, totals and notes; a delete takes rows out and
// lowers the totals, and tells its views around the removal.

#include "app/AppTestSupport.h"
#include "results/RowRemoval.h"
#include "view/ViewTestSupport.h"

#include <QStringList>

namespace gemmary {
namespace {

using namespace test;

class GemmaryDocTest : public ::testing::Test {
protected:
    GemmaryDocTest()
    {
        QObject::connect(&doc.results(), &QAbstractItemModel::modelReset, [this] { events << "reset"; });
        QObject::connect(&doc.results(), &QAbstractItemModel::rowsRemoved, [this] { events << "removed"; });
        QObject::connect(&doc, &CGemmaryDoc::searchShown, [this] { events << "shown"; });
        QObject::connect(&doc, &CGemmaryDoc::statusTextChanged,
                         [this](const QString& text) { events << QStringLiteral("status ") + text; });
        QObject::connect(&doc, &CGemmaryDoc::unreadableChanged,
                         [this](qint64 count) { events << QStringLiteral("unreadable %1").arg(count); });
        QObject::connect(&doc, &CGemmaryDoc::cacheNoteChanged,
                         [this](const QString& note) { events << QStringLiteral("note ") + note; });
        QObject::connect(&doc, &CGemmaryDoc::rowsAboutToBeDeleted,
                         [this] { events << QStringLiteral("deleting %1").arg(doc.results().rowCount()); });
        QObject::connect(&doc, &CGemmaryDoc::rowsDeleted, [this](const RowRemoval& plan, const std::vector<int>& stayed) {
            events << QStringLiteral("deleted %1 of %2, %3 stayed")
                          .arg(plan.removed.size())
                          .arg(doc.results().rowCount() + int(plan.removed.size()))
                          .arg(stayed.size());
        });
    }

    // Two groups of three: 1000 and 1001 bytes, rows 0-2 and 3-5.
    static SearchRun TwoGroups()
    {
        SearchRun run;
        run.result = MakeResult(2, 3);
        run.result.duplicateBytes = 2 * 1000 + 2 * 1001;
        return run;
    }

    TempProfile profile;
    CGemmaryDoc doc;
    QStringList events; // what the document and its model announce, in order
};

TEST_F(GemmaryDocTest, AFinishedSearchBecomesTheRowsTotalsAndNotes)
{
    SearchRun run = TwoGroups();
    // The walk counted more than it named: the count is the larger.
    run.result.unreadableFiles = 3;
    run.unreadable = {"/x/locked"};
    run.cacheNote = QStringLiteral("the checksum cache was not used");
    doc.ShowSearch(std::move(run));
    EXPECT_EQ(doc.results().rowCount(), 6);
    EXPECT_EQ(doc.duplicateCount(), 4);
    EXPECT_EQ(doc.duplicateBytes(), 4002);
    EXPECT_EQ(doc.unreadable(), QByteArrayList{"/x/locked"});
    EXPECT_EQ(doc.unreadableCount(), 3);
    EXPECT_EQ(doc.cacheNote(), "the checksum cache was not used");
    EXPECT_EQ(doc.statusText(), StatusText(4, 4002));
    EXPECT_EQ(events, (QStringList{"reset", "shown", "status " + StatusText(4, 4002), "unreadable 3",
                                   "note the checksum cache was not used"}));

    // Cancelled while it collected: nothing of the earlier search is left, not even its totals.
    events.clear();
    SearchRun cancelled;
    cancelled.result.outcome = SearchResult::Outcome::CancelledWhileCollecting;
    doc.ShowSearch(std::move(cancelled));
    EXPECT_EQ(doc.results().rowCount(), 0);
    EXPECT_EQ(doc.duplicateCount(), 0);
    EXPECT_EQ(doc.duplicateBytes(), 0);
    EXPECT_EQ(doc.unreadableCount(), 0);
    EXPECT_TRUE(doc.unreadable().isEmpty());
    EXPECT_TRUE(doc.cacheNote().isEmpty());
    EXPECT_EQ(events, (QStringList{"reset", "shown", "status ", "unreadable 0", "note "}));
}

TEST_F(GemmaryDocTest, DeletedRowsLeaveAndLowerTheTotals)
{
    doc.ShowSearch(TwoGroups());
    events.clear();
    // One copy of the first group, and all of the second: it has no copy left to list.
    const std::vector<int> gone{1, 3, 4, 5};
    doc.RemoveDeletedRows(PlanRowRemoval(doc.results().rows(), gone), {2});
    EXPECT_EQ(doc.results().rowCount(), 2);
    EXPECT_EQ(doc.duplicateCount(), 1);
    EXPECT_EQ(doc.duplicateBytes(), 1000);
    ASSERT_FALSE(events.isEmpty());
    // The views hear of it before the first row goes, and once all have gone.
    EXPECT_EQ(events.first(), "deleting 6");
    events.removeAll(QStringLiteral("removed"));
    EXPECT_EQ(events, (QStringList{"deleting 6", "deleted 4 of 6, 1 stayed", "status " + StatusText(1, 1000)}));
}

} // namespace
} // namespace gemmary
