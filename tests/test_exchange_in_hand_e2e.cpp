// The exchange in hand is ended only by its answer, its timeout, its Abort or a
// disconnect: a window or menu item that talks to the sign meanwhile is refused with
// a plain message, sends nothing, and the exchange's own result reaches the user.
#include "config/CommonForm.h"
#include "link/ControllerLink.h"
#include "service/ControllerFirmwareUpdate.h"
#include "shell/ProgressForm.h"
#include "support/LongOperations.h"

#include <functional>

namespace {

using ExchangeInHand = LongOperations;

struct UserAction
{
    const char* what;
    std::function<void()> start;
};

std::vector<UserAction> actionsThatTalkToTheSign()
{
    return {
        {"General parameters opened", [] { CommonForm->FormShow(); }},
        {"Identification", [] { MainForm->Activate(MainForm->MenuIdentRead); }},
        {"Radar information", [] { MainForm->Activate(MainForm->MenuRazovudRead); }},
    };
}

TEST_F(ExchangeInHand, AnActionDuringTheRadarEraseLeavesTheRadarsRefusalToBeSeen)
{
    for (const UserAction& action : actionsThatTalkToTheSign()) {
        SCOPED_TRACE(action.what);
        EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.erase-status = 0xFF\nradar.generate = 5\n"),
                             {"--fault", "delay 2500 cmd=0x12"});
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        prompter.answers = {true};
        MainForm->Activate(MainForm->MenuErase);
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("<12>"), 1));
        QTest::qWait(800);
        const qsizetype before = received(sign).size();
        action.start();
        ASSERT_TRUE(idle());
        // Nothing went out beside the erase, and its refusal was taken and said.
        EXPECT_EQ(received(sign).size(), before) << received(sign).join(' ').toStdString();
        EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().FullEraseConfirm, MainForm->Texts().LineBusyExchange,
                                                 MainForm->Texts().RadarEraseFailed}));
        EXPECT_TRUE(log().contains(QStringLiteral("Radar erase refused (status 0xff)")));
        EXPECT_FALSE(log().contains(QStringLiteral("Unawaited replies dropped")));
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^NOTE radar erase refused")), 1000));
        FreeAllForms();
    }
}

TEST_F(ExchangeInHand, AWindowOpenedDuringTheRestartsIdentificationLeavesItsChainWhole)
{
    EmulatorProcess sign(collectorScenario(), {"--restart-ms", "50"});
    ASSERT_TRUE(sign.isReady());
    connectAndRestart(sign);
    const qsizetype before = received(sign).size();
    // The chain's storing parameters come late; the user opens a window meanwhile.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 1500 cmd=T once")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).mid(before).contains(QStringLiteral("T")); }, 60000));
    QTest::qWait(300);
    CommonForm->FormShow();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->FwUpdateTimer.Enabled(); }, 5000));
    EXPECT_EQ(received(sign).mid(before), (QStringList{"N", "A", "T"}));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().LineBusyExchange});
    EXPECT_FALSE(log().contains(QStringLiteral("Unawaited replies dropped")));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
}

} // namespace
