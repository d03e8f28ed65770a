/*
 * Checks a window message hook, the key and button codes used in events, and a class that makes an
 * array look at foreign memory. In the hook tests an owner is connected to the hook and logs each
 * message before the edit reacts to it, then either passes it on or consumes it. The hook belongs
 * to one window at a time and is taken off explicitly, with the window, or with its own end. The
 * view tests follow the same pattern of attaching and releasing: the array's own storage must come
 * back after the view.
 */
#include "InputControlsFixture.h"

#include "ClsImitationPoint2.h"
#include "InputCodes.h"
#include "clsHookWindowMsg.h"

#include <QLineEdit>

#include <functional>

using namespace kovra::input;

using namespace kovra;

namespace {

// A message together with the edit's text at that moment, which shows whether the edit had already
// reacted.
struct Message {
    qint32 message, wParam, lParam;
    QString textAtMessage;
};

// An owner that records every message and passes on all of them unless told otherwise.
struct HookOwner {
    HookOwner(clsHookWindowMsg &hook, QLineEdit *edit)
        : hook(hook)
    {
        QObject::connect(
            &hook, &clsHookWindowMsg::GetWindowMessage, &hook,
            [this, edit](qint32 &Result, QWidget *cHwnd, qint32 msgNo, qint32 wParam, qint32 lParam) {
                messages.push_back({msgNo, wParam, lParam, edit->text()});
                // The edit reacts inside CallDefaultWindowProc, so a message that consume claims
                // never reaches it. Without a consume function every message is passed on. The
                // direct connection is needed because Result is read as soon as the signal
                // returns.
                if (!consume || !consume(msgNo))
                    Result = this->hook.CallDefaultWindowProc(cHwnd, msgNo, wParam, lParam);
            },
            Qt::DirectConnection);
    }
    int count(qint32 message) const
    {
        return int(
            std::count_if(messages.begin(), messages.end(), [&](const Message &m) { return m.message == message; }));
    }
    clsHookWindowMsg &hook;
    std::function<bool(qint32)> consume;
    std::vector<Message> messages;
};

// Two line edits on an active window, the first one holding the focus, so a hook can be tried on
// one while the other stays free.
class HookTest : public InputControlsTest {
protected:
    void SetUp() override
    {
        InputControlsTest::SetUp();
        window.resize(200, 80);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        second->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
    }
    QWidget window;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
};

// The event codes hosts see: Shift 1, Ctrl 2, Alt 4; buttons left 1, right 2, middle 4.
TEST(InputCodesTest, ModifiersAndButtonsMapBothWays)
{
    const Qt::KeyboardModifier keys[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
    // Runs through the eight combinations of three bits; bit n stands for keys[n]. Code 5, for
    // example, is bits 0 and 2, Shift with Alt.
    for (short code = 0; code < 8; ++code) {
        Qt::KeyboardModifiers modifiers;
        for (int bit = 0; bit < 3; ++bit)
            if (code & (1 << bit))
                modifiers |= keys[bit];
        EXPECT_EQ(shiftCode(modifiers), code);
        EXPECT_EQ(modifiersOf(code), modifiers) << code;
    }
    // Modifiers and buttons without a code of their own are left out instead of disturbing the
    // other bits.
    EXPECT_EQ(shiftCode(Qt::MetaModifier | Qt::KeypadModifier), 0);
    EXPECT_EQ(buttonsCode(Qt::LeftButton | Qt::MiddleButton), 5);
    EXPECT_EQ(buttonsCode(Qt::RightButton | Qt::BackButton), 2);
}

TEST_F(HookTest, OwnerSeesEveryMessageBeforeTheWindow)
{
    clsHookWindowMsg hook;
    HookOwner owner(hook, first);
    EXPECT_NE(hook.SetMsgHook(first), 0);
    QTest::keyClick(first, Qt::Key_Q);
    ASSERT_EQ(owner.count(msg::KeyDown), 1);
    const auto down = std::find_if(
        owner.messages.begin(), owner.messages.end(), [](const Message &m) { return m.message == msg::KeyDown; });
    // wParam carries the key, hence the capital letter, while the character that arrives in the
    // edit is a small "q".
    EXPECT_EQ(down->wParam, 'Q');
    EXPECT_EQ(down->textAtMessage, "");
    EXPECT_EQ(first->text(), "q");
    EXPECT_EQ(owner.count(msg::KeyUp), 1);
}

TEST_F(HookTest, AMessageTheOwnerDoesNotPassOnIsConsumed)
{
    clsHookWindowMsg hook;
    HookOwner owner(hook, first);
    // Holding back KeyDown alone is enough to keep the character out of the edit.
    owner.consume = [](qint32 m) { return m == msg::KeyDown; };
    hook.SetMsgHook(first);
    QTest::keyClick(first, Qt::Key_Q);
    EXPECT_EQ(first->text(), "");
    hook.SetMsgUnHook();
    QTest::keyClick(first, Qt::Key_Q);
    EXPECT_EQ(first->text(), "q");
}

TEST_F(HookTest, SecondHookIsRefusedAndUnhookingTwiceRestoresOnce)
{
    clsHookWindowMsg hook;
    HookOwner owner(hook, first);
    ASSERT_NE(hook.SetMsgHook(first), 0);
    // A refused call returns 0 and leaves the existing hook on the first edit working.
    EXPECT_EQ(hook.SetMsgHook(second), 0);
    EXPECT_EQ(hook.hookedWindow(), first);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_W);
    EXPECT_EQ(owner.count(msg::KeyDown), 0);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_W);
    EXPECT_EQ(owner.count(msg::KeyDown), 1);

    // Another hook on the same window stays in place through both unhooks of the first.
    clsHookWindowMsg other;
    HookOwner otherOwner(other, first);
    other.SetMsgHook(first);
    hook.SetMsgUnHook();
    // The second call finds nothing to undo. If it restored the window's handling again, it would
    // cut off the other hook on the same edit.
    hook.SetMsgUnHook();
    EXPECT_FALSE(hook.isHooked());
    QTest::keyClick(first, Qt::Key_E);
    EXPECT_EQ(owner.count(msg::KeyDown), 1);
    EXPECT_EQ(otherOwner.count(msg::KeyDown), 1);
    // "w" was typed before and "e" after the first hook was taken off; the other "w" went to the
    // second edit.
    EXPECT_EQ(first->text(), "we");
    EXPECT_NE(hook.SetMsgHook(second), 0);
}

TEST_F(HookTest, WheelMessageCarriesDistanceKeyStateAndScreenPosition)
{
    clsHookWindowMsg hook;
    HookOwner owner(hook, first);
    hook.SetMsgHook(first);
    turnWheel(first, QPoint(7, 3), -240);
    ASSERT_EQ(owner.count(msg::MouseWheel), 1);
    const auto wheel = std::find_if(
        owner.messages.begin(), owner.messages.end(), [](const Message &m) { return m.message == msg::MouseWheel; });
    EXPECT_EQ(wheelDistanceOf(wheel->wParam), -240);
    // The distance keeps its sign in wParam, so a turn towards the user makes the whole value
    // negative.
    EXPECT_LT(wheel->wParam, 0);
    const QPoint global = first->mapToGlobal(QPoint(7, 3));
    // The low 16 bits of lParam hold the screen x, the bits above them the screen y.
    EXPECT_EQ(wheel->lParam & 0xFFFF, global.x());
    EXPECT_EQ(wheel->lParam >> 16, global.y());
}

TEST_F(HookTest, DefaultProcedureDeliversAMessageOutsideTheDispatch)
{
    clsHookWindowMsg hook;
    HookOwner owner(hook, first);
    hook.SetMsgHook(first);
    first->setText("abc");
    first->setCursorPosition(3);
    const qint32 keyDownHome = 36;
    // Called outside a running message, this goes straight to the edit: Home moves the cursor from
    // 3 to 0, and the owner does not see the message.
    hook.CallDefaultWindowProc(first, msg::KeyDown, keyDownHome, 0);
    EXPECT_EQ(first->cursorPosition(), 0);
    EXPECT_EQ(owner.count(msg::KeyDown), 0);
}

TEST_F(HookTest, HookEndsWithItsWindowOrItsOwnLife)
{
    auto *doomed = new QLineEdit(&window);
    {
        clsHookWindowMsg hook;
        hook.SetMsgHook(doomed);
        delete doomed;
        // The hook notices that its window is gone and can then be set on another one.
        EXPECT_FALSE(hook.isHooked());
        EXPECT_NE(hook.SetMsgHook(first), 0);
        HookOwner owner(hook, first);
        // This owner would swallow every message, so the "z" typed after the block proves that the
        // hook ended with its object.
        owner.consume = [](qint32) { return true; };
    }
    QTest::keyClick(first, Qt::Key_Z);
    EXPECT_EQ(first->text(), "z");
}

TEST(ClsImitationPoint2Test, ViewLooksAtForeignStorageWithItsOwnBounds)
{
    SafeArray<int> storage({{6, 0}});
    for (int i = 0; i < 6; ++i)
        storage(i) = i * 10;
    SafeArray<int> view({{1, 0}});
    view(0) = -1;
    int *own = view.data();
    {
        ClsImitationPoint2<int> point;
        // Rows 1..2 and columns 1..3 over the six elements, the first dimension fastest.
        point.MakePoint2(view, {{2, 1}, {3, 1}}, storage.data());
        EXPECT_TRUE(view.isView());
        EXPECT_EQ(view.LBound(1), 1);
        EXPECT_EQ(view.UBound(2), 3);
        EXPECT_EQ(view(2, 1), 10);
        EXPECT_EQ(view(1, 3), 40);
        view(2, 3) = 99;
        EXPECT_EQ(storage(5), 99);
        EXPECT_THROW(view(3, 1), std::out_of_range);
        // An array cannot be given new dimensions while it is a view, since the memory is not its
        // own.
        EXPECT_THROW(view.redim({{2, 0}}), std::logic_error);

        // A second view on the same array keeps the array's own description for the release.
        point.MakePoint2(view, {{3, 0}}, storage.data() + 3);
        EXPECT_EQ(view(0), 30);
        point.FreePoint2();
        EXPECT_FALSE(view.isView());
        EXPECT_EQ(view.data(), own);
        EXPECT_EQ(view(0), -1);
        // Releasing again changes nothing.
        point.FreePoint2();

        // Left attached on purpose, so that the end of the block has to release it.
        point.MakePoint2(view, {{6, 0}}, storage.data());
    }
    // The end of the view's life releases it.
    EXPECT_EQ(view.data(), own);
    EXPECT_EQ(view.UBound(), 0);
}

TEST(ClsImitationPoint2Test, ViewingAnotherArrayReleasesTheFirst)
{
    int target[4] = {1, 2, 3, 4};
    SafeArray<int> a({{1, 0}}), b({{2, 0}});
    int *ownA = a.data();
    ClsImitationPoint2<int> point;
    point.MakePoint2(a, {{4, 0}}, target);
    // The object serves one array at a time, so attaching b gives a its own storage back first.
    // The bounds {2, 5} give b the indices 5 and 6; b(6) is target[3], which is 4.
    point.MakePoint3(&b, {{2, 5}}, target + 2);
    EXPECT_EQ(a.data(), ownA);
    EXPECT_EQ(b(6), 4);
    auto [start, bounds] = point.ShowSafeArray(b);
    EXPECT_EQ(start, target + 2);
    EXPECT_EQ(bounds.at(0).lLbound, 5);
    point.FreePoint2();
    EXPECT_FALSE(b.isView());
    // After the release b has its own two elements again, not the foreign ones.
    EXPECT_EQ(b.count(), 2u);
}

} // namespace
