#include "dialogs/SearchSheet.h"

#include <gtest/gtest.h>

using namespace gemmary;

TEST(SearchSheetTest, IsTitledForTheSearch)
{
    SearchSettings settings;
    CSearchSheet sheet(settings);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Search for Duplicate Files"));
}
