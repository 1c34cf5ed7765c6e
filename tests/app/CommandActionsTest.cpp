#include "app/CommandActions.h"

#include "support/ScopedTranslator.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using namespace CommandId;

// Under a translation, what a user reads of a command is translated and the rest stays: its keys,
// and the object name that tests and scripts find it by.
TEST(CommandActionsTest, TextsPromptsAndMenuTitlesAreTranslatedNamesAndKeysAreNot)
{
    const test::ScopedTranslator german({
        {{kCommandsContext, "&Delete"}, QStringLiteral("&Löschen")},
        {{kCommandsContext, "Delete selected file(s)\nDelete"},
         QStringLiteral("Ausgewählte Dateien löschen\nLöschen")},
        {{kCommandsContext, "&Edit"}, QStringLiteral("&Bearbeiten")},
    });
    QWidget window;
    CommandActions commands(&window);
    QAction* remove = commands.action(Delete);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("&Löschen"));
    EXPECT_EQ(remove->statusTip(), QStringLiteral("Ausgewählte Dateien löschen"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Löschen"));
    EXPECT_EQ(remove->objectName(), "actionDelete");
    EXPECT_EQ(remove->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(commands.action(Copy)->text(), "&Copy"); // no translation given: English

    QMenuBar bar;
    commands.BuildMenus(&bar);
    ASSERT_GE(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[1]->text(), QStringLiteral("&Bearbeiten"));
    EXPECT_TRUE(bar.actions()[1]->menu()->actions().contains(remove));
}

} // namespace
} // namespace gemmary
