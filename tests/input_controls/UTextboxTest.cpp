/*
 * Drives a text box control that wraps a line edit and reports keys, mouse and focus through a
 * single event signal with by-reference arguments. Input is sent to the inner line edit, while a
 * recording host logs each event and may rewrite its arguments to change or cancel the input. The
 * tests compare the order of events, the numeric codes and the resulting text. Two boxes in one
 * active window let focus move between them.
 */
#include "InputControlsFixture.h"

#include "UTextbox.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace kovra;

namespace {

// A host of one box that records every event and may change its arguments.
struct BoxHost {
    explicit BoxHost(UTextbox &box)
    {
        // The arguments are references that the box reads back after the signal, so the connection
        // must be direct. The handler runs before the event is stored, so the log holds the values
        // as the host left them: a cancelled key is recorded with 0.
        QObject::connect(
            &box, &UTextbox::Events, &box,
            [this](QString &name, short &keyCode, short &keyAscii, short &button, short &shift, float &x, float &y) {
                if (handler)
                    handler(name, keyCode, keyAscii);
                events.push_back({name, keyCode, keyAscii, button, shift, x, y});
            },
            Qt::DirectConnection);
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto &e : events)
            list << e.name;
        return list;
    }
    // Returns the first event of that name, or nullptr if there was none. The pointer goes into
    // the vector, so it is valid only until the next event is recorded or the log is cleared.
    const RecordedEvent *find(const QString &name) const
    {
        for (const auto &e : events)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    // May be left empty, in which case events are only recorded. It gets just the name and the two
    // key arguments, the ones the host can use to alter a key.
    std::function<void(QString &, short &, short &)> handler;
    std::vector<RecordedEvent> events;
};

class UTextboxTest : public InputControlsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run before any widget of this fixture is created.
        InputControlsTest::SetUp();
        window.resize(200, 80);
        box = new UTextbox(&window);
        other = new UTextbox(&window);
        box->setGeometry(5, 5, 120, 22);
        other->setGeometry(5, 40, 120, 22);
        window.show();
        // A widget gets keyboard focus only in the active window, so this comes before setFocus().
        // The focus then lands on the inner line edit.
        QApplication::setActiveWindow(&window);
        box->setFocus();
    }
    QWidget window;
    UTextbox *box = nullptr;
    UTextbox *other = nullptr;
};

// KeyDown and KeyUp carry the key's code, 65 for the A key, while KeyPress carries the character,
// 97 for a lower-case a. Change comes after KeyPress, so the host can still alter the character
// before the text changes.
TEST_F(UTextboxTest, TypingReportsKeyDownKeyPressChangeAndKeyUpWithClassicCodes)
{
    BoxHost host(*box);
    QTest::keyClick(box->TB, Qt::Key_A);
    EXPECT_EQ(host.names(), QStringList({"KeyDown", "KeyPress", "Change", "KeyUp"}));
    EXPECT_EQ(host.events[0].keyCode, 65);
    EXPECT_EQ(host.events[0].shift, 0);
    EXPECT_EQ(host.events[1].keyAscii, 'a');
    EXPECT_EQ(host.events[1].keyCode, 0);
    EXPECT_EQ(host.events[3].keyCode, 65);
    EXPECT_EQ(box->Text(), "a");

    host.events.clear();
    QTest::keyClick(box->TB, Qt::Key_D, Qt::ControlModifier);
    ASSERT_NE(host.find("KeyPress"), nullptr);
    // Ctrl with a letter gives the letter's place in the alphabet as a control character, so D is
    // 4. The shift value 2 stands for Ctrl.
    EXPECT_EQ(host.find("KeyPress")->keyAscii, 4);
    EXPECT_EQ(host.find("KeyDown")->shift, 2);

    // Ctrl+Enter types a line feed, plain Enter a carriage return.
    host.events.clear();
    QTest::keyClick(box->TB, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(host.find("KeyPress"), nullptr);
    EXPECT_EQ(host.find("KeyPress")->keyAscii, 10);
    host.events.clear();
    QTest::keyClick(box->TB, Qt::Key_Return);
    ASSERT_NE(host.find("KeyPress"), nullptr);
    EXPECT_EQ(host.find("KeyPress")->keyAscii, 13);
}

// The same character has a different key code on the keypad: minus is 109 there and 189 on the
// main keys. Keypad digits count up from 96, so 5 is 101.
TEST_F(UTextboxTest, KeypadKeysHaveTheirOwnKeyCodes)
{
    BoxHost host(*box);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        short keyCode;
    } cases[] = {{Qt::Key_5, Qt::KeypadModifier, 101}, {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {Qt::Key_Plus, Qt::KeypadModifier, 107}, {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Period, Qt::KeypadModifier, 110}, {Qt::Key_Slash, Qt::KeypadModifier, 111},
        {Qt::Key_Minus, Qt::NoModifier, 189}, {Qt::Key_Period, Qt::NoModifier, 190}};
    for (const auto &c : cases) {
        host.events.clear();
        QTest::keyClick(box->TB, c.key, c.modifiers);
        ASSERT_NE(host.find("KeyDown"), nullptr);
        EXPECT_EQ(host.find("KeyDown")->keyCode, c.keyCode) << int(c.key);
        EXPECT_EQ(host.find("KeyUp")->keyCode, c.keyCode) << int(c.key);
    }
    // The text is not cleared between cases, so all eight characters add up, which shows that the
    // key codes do not disturb typing.
    EXPECT_EQ(box->Text(), "5*+-./-.");
}

// One key press during which the host sets keyAscii to hostSets; 0 cancels the character, and
// expectedAccepted tells whether the box keeps the key event for itself.
struct KeyAsciiCase {
    const char *what;
    Qt::Key key;
    const char *keyText;
    short hostSets; // -1: unchanged
    const char *expectedText;
    bool expectedAccepted;
};

class KeyAsciiChange : public UTextboxTest, public ::testing::WithParamInterface<KeyAsciiCase> { };

TEST_P(KeyAsciiChange, ReachesTheBox)
{
    const auto &c = GetParam();
    BoxHost host(*box);
    box->setText("ab");
    // The caret is at the end, so a typed character is appended and a backspace removes the b.
    box->TB->setCursorPosition(2);
    host.handler = [&](QString &name, short &, short &keyAscii) {
        if (name == "KeyPress" && c.hostSets >= 0)
            keyAscii = c.hostSets;
    };
    // The event is built by hand because its accepted flag is examined afterwards, which
    // QTest::keyClick would not allow. An event that is not accepted is passed on to the parent
    // widgets.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.keyText));
    QApplication::sendEvent(box->TB, &press);
    EXPECT_EQ(box->Text(), c.expectedText) << c.what;
    EXPECT_EQ(press.isAccepted(), c.expectedAccepted) << c.what;
}

INSTANTIATE_TEST_SUITE_P(UTextbox, KeyAsciiChange,
    ::testing::Values(KeyAsciiCase {"kept character", Qt::Key_X, "x", -1, "abx", true},
        KeyAsciiCase {"cancelled character", Qt::Key_X, "x", 0, "ab", true},
        KeyAsciiCase {"replaced character", Qt::Key_X, "x", 'Y', "abY", true},
        KeyAsciiCase {"replaced by backspace", Qt::Key_X, "x", 8, "a", true},
        // An Enter the host keeps goes on to the form (its default button); one it
        // cancels goes nowhere else.
        KeyAsciiCase {"kept Enter", Qt::Key_Return, "\r", -1, "ab", false},
        KeyAsciiCase {"cancelled Enter", Qt::Key_Return, "\r", 0, "ab", true}));

// One commit of three characters has to raise three KeyPress events, so cancelling the middle one
// drops only that character.
TEST_F(UTextboxTest, InputMethodCharactersAreKeyPressesTheHostCanCancel)
{
    BoxHost host(*box);
    host.handler = [](QString &name, short &, short &keyAscii) {
        // keyAscii is a signed short, so characters above 0x7FFF arrive as negative numbers; the
        // cast restores the UTF-16 value before comparing.
        if (name == "KeyPress" && static_cast<char16_t>(keyAscii) == u'文')
            keyAscii = 0;
    };
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文字"));
    QApplication::sendEvent(box->TB, &commit);
    EXPECT_EQ(box->Text(), "中字");
    EXPECT_EQ(host.names().count("KeyPress"), 3);
}

TEST_F(UTextboxTest, CancelledEnterDoesNotPressTheDialogsDefaultButton)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *dialogBox = new UTextbox(&dialog);
    auto *ok = new QPushButton("OK", &dialog);
    layout->addWidget(dialogBox);
    layout->addWidget(ok);
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    BoxHost host(*dialogBox);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialogBox->setFocus();
    // No handler is set yet, so this Enter is kept and reaches the default button. It proves that
    // the button does react, without which the unchanged count after the cancelled Enter would
    // mean little.
    QTest::keyClick(dialogBox->TB, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    host.handler = [](QString &name, short &, short &keyAscii) {
        if (name == "KeyPress" && keyAscii == 13)
            keyAscii = 0;
    };
    QTest::keyClick(dialogBox->TB, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

// Changing keyCode in KeyDown changes what the box does. Left acts as Home, so the caret goes from
// 3 to 0 and not to 2. Delete is dropped, or it would have removed the a. Right and Backspace are
// untouched: the caret moves to 1 and the a is erased, leaving "bc".
TEST_F(UTextboxTest, KeyCodeChangesReachTheBox)
{
    BoxHost host(*box);
    box->setText("abc");
    box->TB->setCursorPosition(3);
    host.handler = [](QString &name, short &keyCode, short &) {
        if (name == "KeyDown" && keyCode == 37) // Left becomes Home
            keyCode = 36;
        if (name == "KeyDown" && keyCode == 46) // Delete is swallowed
            keyCode = 0;
    };
    QTest::keyClick(box->TB, Qt::Key_Left);
    EXPECT_EQ(box->TB->cursorPosition(), 0);
    QTest::keyClick(box->TB, Qt::Key_Delete);
    EXPECT_EQ(box->Text(), "abc");
    QTest::keyClick(box->TB, Qt::Key_Right);
    QTest::keyClick(box->TB, Qt::Key_Backspace);
    EXPECT_EQ(box->Text(), "bc");
}

TEST_F(UTextboxTest, MiddleButtonEmptiesAnUnlockedBoxAndFocusesIt)
{
    BoxHost host(*other);
    other->setText("filter words");
    ASSERT_FALSE(other->TB->hasFocus());
    QString textAtMouseDown;
    // Captures the text at the moment of the event, to prove that the box is emptied before the
    // host hears of the press.
    host.handler = [&](QString &name, short &, short &) {
        if (name == "MouseDown")
            textAtMouseDown = other->Text();
    };
    QTest::mousePress(other->TB, Qt::MiddleButton, {}, QPoint(10, 5));
    EXPECT_EQ(other->Text(), "");
    EXPECT_EQ(textAtMouseDown, "");
    EXPECT_TRUE(other->TB->hasFocus());
    const RecordedEvent *down = host.find("MouseDown");
    ASSERT_NE(down, nullptr);
    // The middle button is reported as 4, and positions are in twips at 15 to the pixel, so (10,
    // 5) becomes (150, 75).
    EXPECT_EQ(down->button, 4);
    EXPECT_FLOAT_EQ(down->x, 150);
    EXPECT_FLOAT_EQ(down->y, 75);
    QTest::mouseRelease(other->TB, Qt::MiddleButton, {}, QPoint(10, 5));

    box->setText("locked");
    // Locking prevents the emptying but not the report: the host still gets MouseDown.
    box->setLocked(true);
    BoxHost lockedHost(*box);
    QTest::mousePress(box->TB, Qt::MiddleButton, {}, QPoint(10, 5));
    QTest::mouseRelease(box->TB, Qt::MiddleButton, {}, QPoint(10, 5));
    EXPECT_EQ(box->Text(), "locked");
    ASSERT_NE(lockedHost.find("MouseDown"), nullptr);
    EXPECT_EQ(lockedHost.find("MouseDown")->button, 4);
}

// A left double click raises DblClick in place of a second MouseDown, and its release gives
// MouseUp without another Click. The right button never raises Click here.
TEST_F(UTextboxTest, ClickAndDoubleClickFollowTheClassicOrder)
{
    BoxHost host(*box);
    QTest::mouseClick(box->TB, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(host.names(), QStringList({"MouseDown", "MouseUp", "Click"}));
    host.events.clear();
    QTest::mouseDClick(box->TB, Qt::LeftButton, {}, QPoint(10, 5));
    // The release is sent separately because mouseDClick delivers only the double-click event to a
    // widget.
    QTest::mouseRelease(box->TB, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(host.names(), QStringList({"DblClick", "MouseUp"}));
    host.events.clear();
    QTest::mouseClick(box->TB, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 2));
    ASSERT_EQ(host.names(), QStringList({"MouseDown", "MouseUp"}));
    EXPECT_EQ(host.events[0].button, 2);
    EXPECT_EQ(host.events[0].shift, 1);
    // A quick second press of the right or middle button is a press, not a double click.
    host.events.clear();
    QTest::mouseDClick(box->TB, Qt::RightButton, {}, QPoint(4, 2));
    QTest::mouseRelease(box->TB, Qt::RightButton, {}, QPoint(4, 2));
    EXPECT_EQ(host.names(), QStringList({"MouseDown", "MouseUp"}));
    EXPECT_EQ(host.events[0].button, 2);
    box->setText("cleared");
    // The second press of the middle button is handled like a first one, so it empties the box
    // too.
    QTest::mouseDClick(box->TB, Qt::MiddleButton, {}, QPoint(4, 2));
    EXPECT_EQ(box->Text(), "");
}

// At 15 twips to the pixel, (20, 7) is reported as (300, 105), and button is 0 because none is
// held.
TEST_F(UTextboxTest, PointerMovesAreReportedWithoutAButtonInTwips)
{
    BoxHost host(*box);
    movePointer(box->TB, QPointF(20, 7));
    ASSERT_NE(host.find("MouseMove"), nullptr);
    EXPECT_FLOAT_EQ(host.find("MouseMove")->x, 300);
    EXPECT_FLOAT_EQ(host.find("MouseMove")->y, 105);
    EXPECT_EQ(host.find("MouseMove")->button, 0);
}

TEST_F(UTextboxTest, FocusSelectsTheWholeTextBeforeGotFocus)
{
    other->setText("2024-03-15");
    BoxHost host(*other);
    BoxHost leaving(*box);
    // Stays -1 if GotFocus never comes, which sets that apart from an empty selection. The
    // expected 10 is the full length of the date, so the selection is in place before the host is
    // told.
    int selectedAtGotFocus = -1;
    host.handler = [&](QString &name, short &, short &) {
        if (name == "GotFocus")
            selectedAtGotFocus = int(other->TB->selectedText().size());
    };
    QTest::keyClick(box->TB, Qt::Key_Tab);
    ASSERT_TRUE(other->TB->hasFocus());
    EXPECT_EQ(other->TB->selectedText(), "2024-03-15");
    EXPECT_EQ(selectedAtGotFocus, 10);
    EXPECT_EQ(leaving.names().count("LostFocus"), 1);
    EXPECT_TRUE(host.names().contains("GotFocus"));
}

struct AwayCase {
    const char *what;
    bool moveFocus; // the program focuses the other box once the message box is answered
    QStringList focusEvents;
    const char *typedText; // the text of the focused box after typing Q
};

class FocusAfterAMessageBox : public UTextboxTest, public ::testing::WithParamInterface<AwayCase> { };

// A message box takes the focus away for a while, but that alone must raise neither LostFocus nor
// GotFocus. Only when the program moves the focus to the other box is one of each expected, in
// that order.
TEST_P(FocusAfterAMessageBox, IsAFocusChangeOnlyWhenTheFocusMoved)
{
    const auto &c = GetParam();
    box->setText("abc");
    other->setText("123");
    QStringList raised;
    // The box pointer is captured by value because the loop variable is gone when the events
    // arrive; raised outlives the loop and is shared by both connections. SetUp has already
    // focused the first box, so that GotFocus is not in the list.
    for (UTextbox *b : {box, other}) {
        QObject::connect(b, &UTextbox::Events, b,
            [&raised, b, this](QString &name, short &, short &, short &, short &, float &, float &) {
                if (name == "GotFocus" || name == "LostFocus")
                    raised << QString(b == box ? "box:" : "other:") + name;
            });
    }
    answerMessageBoxThen(window, [&] {
        if (c.moveFocus)
            other->setFocus();
    });
    EXPECT_EQ(raised, c.focusEvents) << c.what;
    UTextbox *focused = c.moveFocus ? other : box;
    ASSERT_TRUE(focused->TB->hasFocus()) << c.what;
    // The typed letter shows the selection: a box that gained the focus has all its text selected,
    // so Q replaces "123", while a box that kept it has the caret at the end and gives "abcQ".
    QTest::keyClicks(focused->TB, "Q");
    EXPECT_EQ(focused->Text(), c.typedText) << c.what;
}

INSTANTIATE_TEST_SUITE_P(UTextbox, FocusAfterAMessageBox,
    ::testing::Values(AwayCase {"focus moved to another box", true, {"box:LostFocus", "other:GotFocus"}, "Q"},
        // As after a switch to another program's window and back: the caret stays where it was.
        AwayCase {"focus left where it was", false, {}, "abcQ"}));

TEST_F(UTextboxTest, DestroyingABoxThatHoldsTheFocusRaisesNothing)
{
    // The host of a box is mostly the form that holds it, already in its destructor by then.
    auto *form = new QWidget(&window);
    auto *focused = new UTextbox(form);
    focused->setText("2024-03-15");
    focused->setFocus();
    ASSERT_TRUE(focused->TB->hasFocus());
    QStringList raised;
    // Connected only after the focus is set, so the list starts empty and anything in it would
    // come from the destruction.
    QObject::connect(focused, &UTextbox::Events,
        [&](QString &name, short &, short &, short &, short &, float &, float &) { raised << name; });
    delete form;
    EXPECT_EQ(raised, QStringList());
}

// The inner line edit follows a resize of the control at once and leaves no margin.
TEST_F(UTextboxTest, InnerBoxFillsTheControl)
{
    box->resize(300, 40);
    EXPECT_EQ(box->TB->geometry(), QRect(0, 0, 300, 40));
    EXPECT_EQ(box->size(), QSize(300, 40));
}

TEST_F(UTextboxTest, PropertiesPassThroughAndPersistWithTheirDefaults)
{
    UTextbox fresh;
    // Reading an empty bag gives each property its default, and writing then stores all eight,
    // defaults included.
    fresh.ReadProperties({});
    QVariantMap bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.value("Text").toString(), "");
    EXPECT_EQ(bag.value("BorderStyle").toInt(), 1);
    EXPECT_EQ(bag.value("Alignment").toInt(), 0);
    EXPECT_EQ(bag.value("ForeColor").toInt(), 0);
    EXPECT_EQ(bag.value("BackColor").toInt(), kovra::systemWindowBackColor());
    EXPECT_TRUE(bag.value("Enabled").toBool());
    EXPECT_FALSE(bag.value("Locked").toBool());
    EXPECT_EQ(bag.size(), 8);

    bag["Text"] = "x";
    bag["ForeColor"] = 0x0000FF; // red in the low byte
    bag["BackColor"] = 0xFF0000; // blue
    bag["Alignment"] = 1;
    bag["BorderStyle"] = 0;
    bag["Locked"] = true;
    bag["PasswordChar"] = "*";
    // Colours are stored with red in the low byte, the reverse of the usual RGB order. Alignment 1
    // means right, BorderStyle 0 removes the frame, and a password character switches the line
    // edit to password mode.
    fresh.ReadProperties(bag);
    EXPECT_EQ(fresh.TB->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(fresh.TB->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_TRUE(fresh.TB->alignment() & Qt::AlignRight);
    EXPECT_FALSE(fresh.TB->hasFrame());
    EXPECT_TRUE(fresh.TB->isReadOnly());
    EXPECT_EQ(fresh.TB->echoMode(), QLineEdit::Password);
    QVariantMap again;
    fresh.WriteProperties(again);
    // Writing back what was read must give an equal bag, so no property is lost or altered on the
    // way.
    EXPECT_EQ(again, bag);
}

TEST_F(UTextboxTest, SelectionIsSetByStartAndLength)
{
    box->setText("abcdef");
    box->setSelStart(2);
    box->setSelLength(3);
    EXPECT_EQ(box->TB->selectedText(), "cde");
    box->setSelStart(0);
    // A length beyond the end is cut to the text, so 100 from the start selects just the six
    // characters.
    box->setSelLength(100);
    EXPECT_EQ(box->TB->selectedText(), "abcdef");
}

} // namespace
