#include "app/AppTestSupport.h"
#include "view/ViewTestSupport.h"

#include <QHeaderView>
#include <QTest>

namespace gemmary {
namespace {

using namespace test;

TEST(GemmaryViewTest, ColumnsFitTheirWidestTextsSoNothingIsElided)
{
    TempProfile profile;
    CGemmaryView view;
    view.resize(1060, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SearchRun run;
    run.result.groups.resize(3);
    const QByteArray paths[] = {
        "/tmp/demo.rFlb/home/alex/Downloads/01 Overture.flac",
        "/tmp/demo.rFlb/home/alex/Music/Albums/Evening/01 Overture.flac",
        "/tmp/demo.rFlb/home/alex/Documents/Projects/Annual report/report.pdf",
        "/tmp/demo.rFlb/home/alex/Documents/Projects/Annual report/Drafts/Old versions/report final (2).pdf",
        "/w/WWWW",
        "/i/iiiiiiiiiiiiiiii",
    };
    for (int i = 0; i < 6; ++i)
        run.result.groups[std::size_t(i / 2)].files.push_back(MakeRecord(paths[i], 7340000 - i / 2));
    view.ShowSearch(std::move(run));
    const ResultsModel& model = view.results();
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex index = model.index(r, c);
            const QRect cell = view.visualRect(index);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.font = view.font();
            option.fontMetrics = view.fontMetrics();
            const int needed = view.itemDelegateForIndex(index)->sizeHint(option, index).width();
            EXPECT_GE(cell.width() + 1, needed) << r << "," << c;
        }
    }
}

} // namespace
} // namespace gemmary
