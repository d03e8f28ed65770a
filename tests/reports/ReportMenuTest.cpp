// The two reports opened from the real main window's menu entries, each at most once.

#include "ReportsFixture.h"

#include "shell/FrmMDI.h"
#include "shell/ProgramScreens.h"
#include "shell/ProgramState.h"

#include <QAction>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <map>

namespace kovra::test {
namespace {

using ReportMenuTest = ReportsTest;

TEST_F(ReportMenuTest, EachReportOpensOnceFromItsEntryAndASecondTriggerActivatesIt)
{
    program().shop = operatorWithout();
    {
        FrmMDI window(program().shop);
        registerProgramScreens(window);
        window.show();
        const std::pair<const char *, const char *> reports[] = {{"库存情况", "FrmStock"}, {"经营流水", "FrmLedger"}};
        std::map<QString, QMdiSubWindow *> opened;
        for (const auto &[caption, name] : reports) {
            QAction *entry = window.menuEntry(u8(caption));
            ASSERT_TRUE(entry && entry->isEnabled()) << caption;
            entry->trigger();
            opened[u8(caption)] = window.childWindow(u8(caption));
            ASSERT_TRUE(opened[u8(caption)]) << caption;
            EXPECT_EQ(opened[u8(caption)]->widget()->objectName(), u8(name));
            EXPECT_TRUE(opened[u8(caption)]->isMaximized()) << caption;
        }
        for (const auto &[caption, name] : reports) {
            window.menuEntry(u8(caption))->trigger();
            EXPECT_EQ(window.childWindow(u8(caption)), opened[u8(caption)]) << caption;
            EXPECT_EQ(window.workspace()->activeSubWindow(), opened[u8(caption)]) << caption;
            EXPECT_EQ(window.workspace()->subWindowList().size(), 2) << caption;
        }
        EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join(u'\n').toStdString();
        for (QMdiSubWindow *child : window.workspace()->subWindowList())
            child->close();
    }
    resetProgram();
}

} // namespace
} // namespace kovra::test
