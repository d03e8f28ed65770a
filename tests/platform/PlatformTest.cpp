#include "Engine.h"
#include "KovraCellModel.h"
#include "QtPlatform.h"
#include "RecordingPlatform.h"

#include <QLocale>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace kovra;

TEST(PlatformTest, LanguageIdComesFromTheLocale)
{
    EXPECT_EQ(languageIdForLocale(QLocale(QLocale::Chinese, QLocale::China)), 2052);
    EXPECT_EQ(languageIdForLocale(QLocale(QLocale::Chinese, QLocale::Taiwan)), 1028);
    EXPECT_EQ(languageIdForLocale(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::AnyTerritory)),
              1028);
    EXPECT_EQ(languageIdForLocale(QLocale(QLocale::English, QLocale::UnitedStates)), 0);
}

TEST(PlatformTest, RecordingDoubleAnswersFromItsScript)
{
    ScopedRecordingPlatform p;
    p.answers = {MsgAnswer::No};
    EXPECT_EQ(platform().messageBox(QStringLiteral("确认要退出系统吗?"), MsgButtons::YesNo, MsgIcon::Question),
              MsgAnswer::No);
    EXPECT_EQ(platform().messageBox(QStringLiteral("again"), MsgButtons::YesNo), MsgAnswer::Yes);
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].icon, MsgIcon::Question);

    reportApplicationError(QStringLiteral("boom"), QStringLiteral("KovraDB.ModProjectMain.ProjectStart"), 150);
    EXPECT_EQ(p.messages.back().text, QStringLiteral("boom\r\nin KovraDB.ModProjectMain.ProjectStart at line 150"));
    EXPECT_EQ(p.messages.back().title, QStringLiteral("Application Error"));
    EXPECT_EQ(p.messages.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(twipsToPixels(4560), 304);
}

// The report shows an engine failure's description, not the code its what() leads with.
TEST(PlatformTest, StepRunnerReportsAFailureByItsStepAndGoesOn)
{
    ScopedRecordingPlatform p;
    const QString where = QStringLiteral("KovraDB.ModX.Run");
    EXPECT_FALSE(runStep(where, 110, [] { throw EngineError(ErrNoSuchTable, QStringLiteral("no table")); }));
    EXPECT_FALSE(runStep(where, 120, [] { throw std::runtime_error("bad step"); }));
    int ran = 0;
    EXPECT_TRUE(runStep(where, 130, [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(p.messageTexts(), QStringList({QStringLiteral("no table\r\nin KovraDB.ModX.Run at line 110"),
                                    QStringLiteral("bad step\r\nin KovraDB.ModX.Run at line 120")}));
}

// libKovraFrame binds its calls to its own functions (-Bsymbolic-functions): a test double
// installed by the binary must still be the one that a refusal inside the library meets, which
// holds only while the binary carries no second copy of the platform seam.
TEST(PlatformTest, ARefusalInsideTheLibraryReachesTheInstalledDouble)
{
    ScopedRecordingPlatform p;
    KovraCellModel grid;
    grid.SetShadowMode(true);
    grid.AddRow(0);
    EXPECT_EQ(p.messageTexts(), QStringList {QStringLiteral("error: Can't AddRow in ShadowMode!")});
}
