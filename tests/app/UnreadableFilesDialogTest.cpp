/*
 * Gives the dialog three raw paths and a total of 4 and checks its list: one escaped line a path,
 * then the 4 - 3 = 1 path not listed.
 */
#include "app/UnreadableFilesDialog.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(UnreadableFilesDialogTest, ListsOnePathALineWithHostileNamesEscaped)
{
    const UnreadableFilesDialog dialog({"/x/new\nline", "/x/bad\xff", "/x/invoice\xe2\x80\xae" "fdp.exe"}, 4);
    const auto* list = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->toPlainText(), QStringLiteral("/x/new\\nline\n/x/bad\\xFF\n/x/invoice\\u202Efdp.exe\n"
                                                  "(1 more not listed)\n"));
}

} // namespace
} // namespace gemmary
