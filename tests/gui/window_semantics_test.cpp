// What the core relies on from a Qt window: clicks, check marks, change
// notices, combo selections, closing only through End, and KeepPainting.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "gui/qt_desktop.h"
#include "gui/qt_window.h"
#include "gui_test_support.h"
#include "resources/dialog_template.h"

namespace orv::gui {
namespace {

using resources::Control;
using resources::ControlKind;
using testing::RecordingHandler;
using K = ControlKind;

// Ids of the test dialog's controls. The handler records these numbers, so each expected command
// list is written in them. kEnd is 2, the id that Escape and a close request send, and kUnknown
// belongs to no entry of kControls.
constexpr int kProgramRadioA = 10;
constexpr int kProgramRadioB = 11;
constexpr int kGroupRadio1 = 20;
constexpr int kGroupRadio2 = 21;
constexpr int kGroupRadio3 = 22;
constexpr int kCheck = 30;
constexpr int kNotifyEdit = 40;
constexpr int kDigitsEdit = 41;
constexpr int kReadOnlyEdit = 42;
constexpr int kDisabledEdit = 43;
constexpr int kHiddenEdit = 44;
constexpr int kSortedCombo = 50;
constexpr int kPlainCombo = 51;
constexpr int kButton = 60;
constexpr int kEnd = 2;
constexpr int kUnknown = 999;

// Radios A and B carry no group number, so a mark on one leaves the other alone. The trailing 1 on
// the next three puts them in one group, where a new mark clears the old one. The edits differ in
// their flags, so a test picks the one whose behaviour it needs.
constexpr Control kControls[] = {
    {kProgramRadioA, K::kRadioButton, "A", {10, 10, 80, 10}},
    {kProgramRadioB, K::kRadioButton, "B", {10, 22, 80, 10}},
    {kGroupRadio1, K::kRadioButton, "one", {100, 10, 80, 10}, resources::kNone, 1},
    {kGroupRadio2, K::kRadioButton, "two", {100, 22, 80, 10}, resources::kNone, 1},
    {kGroupRadio3, K::kRadioButton, "three", {100, 34, 80, 10}, resources::kNone, 1},
    {kCheck, K::kCheckBox, "check", {10, 40, 80, 10}},
    {kNotifyEdit,
     K::kEdit,
     "",
     {10, 60, 40, 12},
     resources::kDigitsOnly | resources::kNotifyChange},
    {kDigitsEdit, K::kEdit, "", {60, 60, 40, 12}, resources::kDigitsOnly},
    {kReadOnlyEdit, K::kEdit, "", {110, 60, 60, 12}, resources::kReadOnly},
    {kDisabledEdit, K::kEdit, "", {10, 80, 40, 12}, resources::kDisabled},
    {kHiddenEdit, K::kEdit, "", {60, 80, 40, 12}, resources::kHidden | resources::kDisabled},
    {kSortedCombo, K::kComboBox, "", {10, 100, 60, 60}, resources::kSorted},
    {kPlainCombo, K::kComboBox, "", {80, 100, 60, 60}},
    {kButton, K::kPushButton, "Go", {10, 130, 50, 14}},
    {kEnd, K::kPushButton, "End", {70, 130, 50, 14}, resources::kDefaultButton},
};

constexpr resources::DialogTemplate kDialog{500, "Semantics", 200, 150, "MS Sans Serif",
                                            8,   kControls};

}  // namespace

// Each test gets a fresh dialog from init(). The tests drive it with synthetic mouse and key
// events or through the window's own calls, then compare the ids that the handler collected in
// commands. A test that must look at or change the window during a command sets on_command first;
// the ids are recorded either way.
class WindowSemanticsTest : public QObject {
  Q_OBJECT

 private:
  // The window is built on *handler_, so the handler is declared first: members are destroyed in
  // reverse order, and the window goes before the handler it reports to.
  std::unique_ptr<RecordingHandler> handler_;
  std::unique_ptr<QtWindow> window_;

  // The cast gives null both for an id without a control and for a control of another class.
  // qFatal() ends the whole run then, because the callers use the pointer unchecked and a QVERIFY
  // cannot return from a function that has a result.
  template <typename T>
  T* Widget(int id) {
    T* widget = qobject_cast<T*>(window_->control(id));
    if (widget == nullptr) qFatal("control %d missing", id);
    return widget;
  }
  // A point near the right end of a control, far from indicator and label.
  static QPoint FarRight(QWidget* widget) {
    // For a widget 100 wide and 20 high this is (97, 10). Stock radio buttons and check boxes
    // normally react only on indicator and label, so a click here counts only if the control takes
    // its whole rectangle.
    return QPoint(widget->width() - 3, widget->height() / 2);
  }
  // Serves edits and combo fields alike. The limit of 100 characters is longer than the texts
  // compared through it, so nothing is cut here.
  QString EditText(int id) { return QString::fromStdString(window_->ItemText(id, 100)); }
  // The keys go in at the cursor or replace the selection, so a caller that cares sets these up
  // beforehand with Key_End or selectAll().
  void TypeInto(QWidget* widget, const QString& text) {
    widget->setFocus();
    QTest::keyClicks(widget, text);
  }

 private slots:
  // QtTest calls this before each test function, and before each data row of
  // buttonsReactOnTheirWholeRectangle.
  void init() {
    handler_ = std::make_unique<RecordingHandler>();
    window_ = std::make_unique<QtWindow>(kDialog, *handler_);
    window_->Init();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Qt gives a widget the keyboard focus only while its window is active. Without this wait the
    // hasFocus() checks and the tests that move the focus would depend on timing.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  // Runs after a failed test too. The window goes first, since it still refers to the handler.
  void cleanup() {
    window_.reset();
    handler_.reset();
  }

  void programCheckedRadioKeepsItsMarkOnClick() {
    auto* radio = Widget<QRadioButton>(kProgramRadioA);
    QTest::mouseClick(radio, Qt::LeftButton, {}, FarRight(radio));
    // The click is reported, but the window leaves the mark alone: for a radio without a group,
    // setting it is the handler's job.
    QCOMPARE(handler_->commands, std::vector<int>{kProgramRadioA});
    QVERIFY(!window_->IsItemChecked(kProgramRadioA));

    // The handler checks it; another click leaves it checked.
    handler_->on_command = [](ui::Window& w, int id) {
      // Each command carries one id, so at most one comparison is true: 10 marks A and clears B,
      // 11 does the reverse. The exclusiveness of this pair comes from the handler, not from the
      // window.
      w.CheckItem(kProgramRadioA, id == kProgramRadioA);
      w.CheckItem(kProgramRadioB, id == kProgramRadioB);
    };
    QTest::mouseClick(radio, Qt::LeftButton, {}, FarRight(radio));
    QVERIFY(window_->IsItemChecked(kProgramRadioA));
    QTest::mouseClick(radio, Qt::LeftButton, {}, FarRight(radio));
    QVERIFY(window_->IsItemChecked(kProgramRadioA));
    // The program unchecks a checked radio and may check two at once.
    window_->CheckItem(kProgramRadioA, false);
    QVERIFY(!window_->IsItemChecked(kProgramRadioA));
    window_->CheckItem(kProgramRadioA, true);
    window_->CheckItem(kProgramRadioB, true);
    QVERIFY(window_->IsItemChecked(kProgramRadioA) && window_->IsItemChecked(kProgramRadioB));
  }

  void groupedRadiosAreExclusiveAndUncheckableByProgram() {
    std::vector<bool> checked_at_command;
    handler_->on_command = [&](ui::Window& w, int id) {
      // Reading the mark inside the handler checks the order: the window sets it before it reports
      // the click, so both entries come out true.
      checked_at_command.push_back(w.IsItemChecked(id));
    };
    auto* one = Widget<QRadioButton>(kGroupRadio1);
    auto* two = Widget<QRadioButton>(kGroupRadio2);
    QTest::mouseClick(one, Qt::LeftButton, {}, FarRight(one));
    QTest::mouseClick(two, Qt::LeftButton, {}, FarRight(two));
    QCOMPARE(handler_->commands, (std::vector<int>{kGroupRadio1, kGroupRadio2}));
    QCOMPARE(checked_at_command, (std::vector<bool>{true, true}));
    QVERIFY(!window_->IsItemChecked(kGroupRadio1));
    QVERIFY(window_->IsItemChecked(kGroupRadio2));
    // Unchecking the checked one leaves the group with none.
    window_->CheckItem(kGroupRadio2, false);
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so a plain call
    // would leave the second radio marked here.
    for (int id : {kGroupRadio1, kGroupRadio2, kGroupRadio3}) QVERIFY(!window_->IsItemChecked(id));
    window_->CheckItem(kGroupRadio3, true);
    QVERIFY(window_->IsItemChecked(kGroupRadio3));
    // Still exclusive afterwards.
    QTest::mouseClick(one, Qt::LeftButton, {}, FarRight(one));
    QVERIFY(window_->IsItemChecked(kGroupRadio1));
    // Clearing the group by program must not cost it its exclusiveness: the click on the first
    // radio also takes the mark from the third.
    QVERIFY(!window_->IsItemChecked(kGroupRadio3));
    // The program-checked radios are no group of theirs.
    window_->CheckItem(kProgramRadioA, true);
    QVERIFY(window_->IsItemChecked(kGroupRadio1));
  }

  void checkBoxTogglesBeforeItsCommand() {
    std::vector<bool> checked_at_command;
    handler_->on_command = [&](ui::Window& w, int id) {
      // This sees the state after the toggle. The box starts unchecked, so the first click gives
      // true and the second false.
      checked_at_command.push_back(w.IsItemChecked(id));
    };
    auto* box = Widget<QCheckBox>(kCheck);
    QTest::mouseClick(box, Qt::LeftButton, {}, FarRight(box));
    QTest::mouseClick(box, Qt::LeftButton, {}, FarRight(box));
    QCOMPARE(handler_->commands, (std::vector<int>{kCheck, kCheck}));
    QCOMPARE(checked_at_command, (std::vector<bool>{true, false}));
    // A check by the program runs no command.
    window_->CheckItem(kCheck, true);
    QVERIFY(window_->IsItemChecked(kCheck));
    // Still the two clicks. Qt's toggled signal also fires for a change by program, so commands
    // have to come from the user's click alone.
    QCOMPARE(handler_->commands.size(), 2u);
  }

  // QtTest finds the rows by the "_data" suffix and runs the test below once for each of them. The
  // column name must match the variable in QFETCH.
  void buttonsReactOnTheirWholeRectangle_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("program-checked radio") << kProgramRadioB;
    QTest::newRow("grouped radio") << kGroupRadio3;
    QTest::newRow("check box") << kCheck;
  }
  void buttonsReactOnTheirWholeRectangle() {
    QFETCH(int, id);
    QWidget* widget = window_->control(id);
    // For a control 80 wide and 20 high the points are (77, 10), (78, 1) and (40, 18): the right
    // end, the top right corner and the bottom edge.
    for (QPoint at : {FarRight(widget), QPoint(widget->width() - 2, 1),
                      QPoint(widget->width() / 2, widget->height() - 2)}) {
      QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }
    // Three ids also for the grouped radio: clicks on a radio that is already checked still send
    // its command.
    QCOMPARE(handler_->commands, (std::vector<int>{id, id, id}));
  }

  void notifyingEditRunsItsCommandOnEachTextChange() {
    auto* edit = Widget<QLineEdit>(kNotifyEdit);
    std::vector<std::string> texts;
    // The text is read back during the command, so the list also checks that the field already
    // holds the new text when the notice arrives.
    handler_->on_command = [&](ui::Window& w, int id) { texts.push_back(w.ItemText(id, 10)); };

    // Focus in and out: nothing.
    edit->setFocus();
    // Makes sure that the focus really moved; otherwise the empty command list below would prove
    // nothing.
    QVERIFY(edit->hasFocus());
    Widget<QLineEdit>(kDigitsEdit)->setFocus();
    QVERIFY(!edit->hasFocus());
    edit->setFocus();
    QVERIFY(handler_->commands.empty());

    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The two keys give "1" and "12", and Backspace takes the text back to "1": three changes,
    // three commands.
    QCOMPARE(texts, (std::vector<std::string>{"1", "12", "1"}));
    // A key the field refuses is no change.
    QTest::keyClicks(edit, "x");
    QCOMPARE(texts.size(), 3u);

    // The program's changes notify too, once per real change.
    window_->SetItemText(kNotifyEdit, "5");
    window_->SetItemText(kNotifyEdit, "5");
    window_->SetItemText(kNotifyEdit, " ");
    // The typed three plus two: "1" to "5" and "5" to " " are changes, the repeated "5" is none.
    // The space also gets in although the field is digits-only, as that limit holds for typing and
    // not for the program's text.
    QCOMPARE(texts, (std::vector<std::string>{"1", "12", "1", "5", " "}));
    // Leaving the field after changes adds no further notice, so the notice must not hang on the
    // end of editing.
    Widget<QLineEdit>(kDigitsEdit)->setFocus();
    QCOMPARE(texts.size(), 5u);
  }

  void programTextChangesNotifyEvenWhileACommandRuns() {
    // The core sets the LiPo count from within another command's handler.
    handler_->on_command = [](ui::Window& w, int id) {
      // The handler runs a second time, for kNotifyEdit. The id check keeps that run from setting
      // the text again.
      if (id == kButton) w.SetItemText(kNotifyEdit, "3");
    };
    QTest::mouseClick(Widget<QPushButton>(kButton), Qt::LeftButton);
    // User input is dropped while a command runs, but a change made by the program must still get
    // through, or whatever depends on the edit would keep its old state.
    QCOMPARE(handler_->commands, (std::vector<int>{kButton, kNotifyEdit}));
  }

  void digitsOnlyAndReadOnlyEdits() {
    TypeInto(Widget<QLineEdit>(kDigitsEdit), "1a2-3");
    // The letter and the minus sign are refused one by one, and the digits around them still go
    // in.
    QCOMPARE(EditText(kDigitsEdit), QString("123"));
    // The program's text is taken as it is; typing still adds digits only.
    window_->SetItemText(kDigitsEdit, "7,5 V");
    QCOMPARE(EditText(kDigitsEdit), QString("7,5 V"));
    // Puts the cursor behind the text, so that the next digit is appended wherever the cursor
    // stood before.
    QTest::keyClick(Widget<QLineEdit>(kDigitsEdit), Qt::Key_End);
    TypeInto(Widget<QLineEdit>(kDigitsEdit), "a,4 ");
    // Of "a,4 " only the 4 passes. The filter has to judge the typed characters: a number
    // validator over the whole text would refuse the 4 as well, because "7,5 V4" is no number.
    QCOMPARE(EditText(kDigitsEdit), QString("7,5 V4"));

    window_->SetItemText(kReadOnlyEdit, "v1");
    TypeInto(Widget<QLineEdit>(kReadOnlyEdit), "23");
    QCOMPARE(EditText(kReadOnlyEdit), QString("v1"));
    // Read-only is not disabled: the control refuses typing but still counts as enabled.
    QVERIFY(window_->IsItemEnabled(kReadOnlyEdit));
    QVERIFY(handler_->commands.empty());
  }

  void initialStatesFollowTheFlags() {
    QVERIFY(!window_->IsItemEnabled(kDisabledEdit));
    QVERIFY(!window_->IsItemEnabled(kHiddenEdit));
    // init() has already shown the window, so false means that the control itself is hidden. In a
    // window not yet shown, Qt reports false for all controls.
    QVERIFY(!window_->control(kHiddenEdit)->isVisible());
    QVERIFY(window_->control(kDisabledEdit)->isVisible());
    QVERIFY(window_->IsItemEnabled(kDigitsEdit));
    window_->EnableItem(kDisabledEdit, true);
    window_->EnableItem(kDigitsEdit, false);
    QVERIFY(window_->IsItemEnabled(kDisabledEdit));
    QVERIFY(!window_->IsItemEnabled(kDigitsEdit));
    // A disabled button takes no click.
    window_->EnableItem(kButton, false);
    QTest::mouseClick(Widget<QPushButton>(kButton), Qt::LeftButton);
    QVERIFY(handler_->commands.empty());
  }

  void sortedComboInsertsInOrderAndSelectsNothing() {
    for (const char* item : {"hard", " off", "soft", "medium"})
      window_->ComboAdd(kSortedCombo, item);
    for (const char* item : {"b", "a"}) window_->ComboAdd(kPlainCombo, item);
    auto* sorted = Widget<QComboBox>(kSortedCombo);
    QStringList items;
    for (int i = 0; i < sorted->count(); ++i) items << sorted->itemText(i);
    // The space sorts before the letters, which puts " off" first although it was added second.
    QCOMPARE(items, (QStringList{" off", "hard", "medium", "soft"}));
    QCOMPARE(Widget<QComboBox>(kPlainCombo)->itemText(0), QString("b"));
    // A QComboBox makes the first item added to an empty list the current one. The window must not
    // let that through, or a choice would appear that nobody made.
    QCOMPARE(window_->ComboSelection(kSortedCombo), ui::kNoSelection);
    QCOMPARE(window_->ComboSelection(kPlainCombo), ui::kNoSelection);
    QCOMPARE(EditText(kSortedCombo), QString());

    window_->ComboSelect(kSortedCombo, 2);
    QCOMPARE(window_->ComboSelection(kSortedCombo), 2);
    QCOMPARE(EditText(kSortedCombo), QString("medium"));
    // An item added before the selected one moves the selection with it.
    window_->ComboAdd(kSortedCombo, "aaa");
    // The list is now " off", "aaa", "hard", "medium", "soft". The new item went in at 1, so
    // "medium" moved from 2 to 3.
    QCOMPARE(window_->ComboSelection(kSortedCombo), 3);
    QCOMPARE(EditText(kSortedCombo), QString("medium"));
    window_->ComboSelect(kSortedCombo, 17);
    // The list has five items, so 17 is out of range. That clears both the selection and the text
    // instead of keeping the old choice.
    QCOMPARE(window_->ComboSelection(kSortedCombo), ui::kNoSelection);
    QCOMPARE(EditText(kSortedCombo), QString());
  }

  void typedComboTextIsNoSelectionUnlessItIsAnItem() {
    for (const char* item : {" off", "hard", "medium", "soft"})
      window_->ComboAdd(kSortedCombo, item);
    auto* combo = Widget<QComboBox>(kSortedCombo);
    // Only an editable combo box has a line edit; for others Qt returns null.
    QLineEdit* field = combo->lineEdit();
    window_->ComboSelect(kSortedCombo, 1);

    // No inline completion: "s" stays "s".
    field->selectAll();
    TypeInto(field, "s");
    QCOMPARE(EditText(kSortedCombo), QString("s"));
    QCOMPARE(window_->ComboSelection(kSortedCombo), ui::kNoSelection);

    field->selectAll();
    QTest::keyClicks(field, "soft");
    // "s", "so" and "sof" match no item, and the complete word equals item 3. The selection
    // follows the text, without a pick from the list.
    QCOMPARE(window_->ComboSelection(kSortedCombo), 3);

    // Enter and leaving the field keep a text that only resembles an item.
    field->selectAll();
    QTest::keyClicks(field, "HARD");
    QTest::keyClick(field, Qt::Key_Return);
    Widget<QLineEdit>(kDigitsEdit)->setFocus();
    QCOMPARE(EditText(kSortedCombo), QString("HARD"));
    // "HARD" differs from item 1 only in case, and that is enough to be no selection.
    QCOMPARE(window_->ComboSelection(kSortedCombo), ui::kNoSelection);
    // By default an editable QComboBox adds the typed text as a new item on Enter. The list must
    // stay at four.
    QCOMPARE(combo->count(), 4);

    // Picking from the list with the keyboard selects.
    combo->setFocus();
    window_->ComboSelect(kSortedCombo, 0);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(window_->ComboSelection(kSortedCombo), 1);
    QCOMPARE(EditText(kSortedCombo), QString("hard"));
    // Enter in the field is the dialog's Enter: the default button's command.
    QCOMPARE(handler_->commands, std::vector<int>{kEnd});
  }

  void itemTextIsCutToCharactersAndUnknownIdsDoNothing() {
    // The literal is in two pieces because a hex escape takes in all hex digits that follow: the b
    // and e of the word would become part of \x9C.
    window_->SetItemText(kReadOnlyEdit,
                         "\xC3\x9C"
                         "bertemp.");
    // The limit counts characters, not bytes. The first letter takes two bytes in UTF-8, so three
    // characters are four bytes; a cut by bytes would lose the e or, at a limit of 1, split the
    // letter.
    QCOMPARE(window_->ItemText(kReadOnlyEdit, 3), std::string("\xC3\x9C"
                                                              "be"));
    QCOMPARE(window_->ItemText(kReadOnlyEdit, 0), std::string());
    QCOMPARE(window_->ItemText(kButton, 100), std::string("Go"));

    window_->SetItemText(kUnknown, "x");
    window_->EnableItem(kUnknown, true);
    window_->CheckItem(kUnknown, true);
    window_->ComboAdd(kUnknown, "x");
    window_->ComboSelect(kUnknown, 0);
    window_->CheckMenuItem(kUnknown, true);
    // A known id of the wrong kind is treated like an unknown one. The last check of this test
    // shows that the edit's text stayed empty.
    window_->ComboAdd(kDigitsEdit, "not a combo");
    QCOMPARE(window_->ItemText(kUnknown, 10), std::string());
    QVERIFY(!window_->IsItemEnabled(kUnknown));
    QVERIFY(!window_->IsItemChecked(kUnknown));
    QCOMPARE(window_->ComboSelection(kUnknown), ui::kNoSelection);
    QCOMPARE(window_->ComboSelection(kDigitsEdit), ui::kNoSelection);
    QVERIFY(!window_->IsMenuItemChecked(kUnknown));
    QCOMPARE(window_->ItemText(kDigitsEdit, 10), std::string());
  }

  void escapeAndTheCloseBoxSendCommandTwoAndOnlyEndCloses() {
    QTest::mouseClick(Widget<QPushButton>(kButton), Qt::LeftButton);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    // close() returns false when the window refuses the close event. The request becomes command 2
    // instead, so kEnd is listed twice: once for Escape and once for this call.
    QVERIFY(!window_->close());
    QVERIFY(window_->isVisible());
    QCOMPARE(handler_->commands, (std::vector<int>{kButton, kEnd, kEnd}));

    // Enter in an edit runs the default button's command.
    handler_->commands.clear();
    QLineEdit* edit = Widget<QLineEdit>(kDigitsEdit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(handler_->commands, std::vector<int>{kEnd});
    QVERIFY(window_->isVisible());

    window_->End(4);
    // End() hides the window at once, without waiting for an event loop, and keeps its argument as
    // the result.
    QVERIFY(!window_->isVisible());
    QCOMPARE(window_->end_result(), 4);
    // After End the window takes no command.
    window_->Command(kButton);
    // This is still the entry from Enter; the command sent after End() was not added.
    QCOMPARE(handler_->commands, std::vector<int>{kEnd});
  }

  void repaintPaintsAtOnce() {
    int paints = 0;
    QWidget* edit = window_->control(kDigitsEdit);
    // An event filter sees an event before the widget does. Returning false passes it on, so the
    // edit still paints itself.
    struct PaintCounter : QObject {
      int* count;
      explicit PaintCounter(int* c) : count(c) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++*count;
        return false;
      }
    } counter(&paints);
    edit->installEventFilter(&counter);
    window_->SetItemText(kDigitsEdit, "42");
    window_->Repaint();
    // No event loop runs between the text change and this check, so the paint must have happened
    // inside Repaint(). A merely scheduled update would leave the count at 0.
    QVERIFY(paints > 0);
    edit->removeEventFilter(&counter);
  }

  void runModalInitsBeforeShowAndReturnsTheEndResult() {
    QtDesktop desktop;
    RecordingHandler handler;
    // Starts as true so that the check below also fails if on_init never runs.
    bool visible_at_init = true;
    handler.on_init = [&](ui::Window& w) {
      visible_at_init = dynamic_cast<QtWindow&>(w).isVisible();
      w.SetItemText(kReadOnlyEdit, "ready");
    };
    handler.on_command = [](ui::Window& w, int id) {
      if (id == kEnd) w.End(7);
    };
    // RunModal() returns only after End(), so the click is scheduled beforehand and fires in the
    // dialog's own event loop.
    QTimer::singleShot(20, [&desktop] {
      QVERIFY(!desktop.running().empty());
      // The window from init() was not opened through this desktop, so the list holds just the
      // dialog under test.
      QtWindow* w = desktop.running().back();
      QCOMPARE(QString::fromStdString(w->ItemText(kReadOnlyEdit, 10)), QString("ready"));
      QTest::mouseClick(qobject_cast<QPushButton*>(w->control(kEnd)), Qt::LeftButton);
    });
    QCOMPARE(desktop.RunModal(kDialog, window_.get(), handler), 7);
    QVERIFY(!visible_at_init);
    QCOMPARE(handler.commands, std::vector<int>{kEnd});
    QVERIFY(desktop.running().empty());

    // Ended from OnInit: never shown.
    RecordingHandler ends_at_once;
    ends_at_once.on_init = [](ui::Window& w) { w.End(3); };
    // End() comes before the dialog's loop has started, and RunModal() must still return with the
    // result rather than wait for a second End().
    QCOMPARE(desktop.RunModal(kDialog, nullptr, ends_at_once), 3);
  }

  void keepPaintingTakesNoInputAndNoCloseRequest() {
    QtDesktop desktop;
    auto* go = Widget<QPushButton>(kButton);
    // Stands for the rest of the program: its event is neither input nor a close request, so it
    // must arrive exactly once.
    struct Probe : QObject {
      int events = 0;
      bool event(QEvent* e) override {
        if (e->type() == QEvent::User) ++events;
        return QObject::event(e);
      }
    } probe;
    int paints_during_wait = 0;
    int timer_shots = 0;
    struct PaintCounter : QObject {
      int* count;
      explicit PaintCounter(int* c) : count(c) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++*count;
        return false;
      }
    } counter(&paints_during_wait);

    bool ran = false;
    handler_->on_command = [&](ui::Window& w, int id) {
      // Only the first kReadOnlyEdit command does the work. Any other command would merely be
      // recorded, which is how input that slipped through would show.
      if (id != kReadOnlyEdit || ran) return;
      ran = true;
      QtWindow& qw = dynamic_cast<QtWindow&>(w);
      const QPoint centre = go->rect().center();
      // Posted events wait in the queue until something processes them, which makes KeepPainting()
      // meet them. Qt owns and deletes each one, hence the bare new.
      QCoreApplication::postEvent(&qw, new QCloseEvent);
      QCoreApplication::postEvent(
          go, new QMouseEvent(QEvent::MouseButtonPress, centre, go->mapToGlobal(centre),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          go, new QMouseEvent(QEvent::MouseButtonRelease, centre, go->mapToGlobal(centre),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
      QCoreApplication::postEvent(&qw,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
      // A timer that fires meanwhile does not re-enter the handler either.
      QTimer::singleShot(0, &qw, [&qw, &timer_shots] {
        ++timer_shots;
        qw.Command(kButton);
      });
      // Leaves a paint of this edit pending for KeepPainting() to carry out.
      w.SetItemText(kDigitsEdit, "99");
      qw.control(kDigitsEdit)->installEventFilter(&counter);
      for (int i = 0; i < 3; ++i) desktop.KeepPainting();
      qw.control(kDigitsEdit)->removeEventFilter(&counter);
    };
    // A command the test starts as the window system would.
    window_->Command(kReadOnlyEdit);
    // Delivers whatever is still queued. The click, the Escape and the close request must have
    // been discarded by now, since merely delayed ones would reach the window here.
    QCoreApplication::processEvents();

    QCOMPARE(handler_->commands, std::vector<int>{kReadOnlyEdit});
    QCOMPARE(probe.events, 1);
    // The timer must have fired during KeepPainting(), while the command was running. Had it
    // waited until processEvents(), its Command(kButton) would have been accepted and recorded.
    QCOMPARE(timer_shots, 1);
    QVERIFY(paints_during_wait > 0);
    QVERIFY(window_->isVisible());
    // Afterwards the window takes input again.
    QTest::mouseClick(go, Qt::LeftButton);
    QCOMPARE(handler_->commands, (std::vector<int>{kReadOnlyEdit, kButton}));
  }

  // Input is dropped while a command runs, and the cursor says so; a box or
  // a dialog that waits for the user meanwhile shows the normal cursor, and
  // the dialog's own commands the busy one again.
  void busyCursorWhileACommandRuns() {
    QtDesktop desktop;
    // Qt returns null when no override cursor is set, so that is checked before the shape.
    auto busy = [] {
      return QApplication::overrideCursor() != nullptr &&
             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    std::vector<bool> seen;  // command, after the box, dialog waiting, dialog command
    RecordingHandler dialog;
    dialog.on_command = [&](ui::Window& w, int) {
      seen.push_back(busy());
      w.End(1);
    };
    handler_->on_command = [&](ui::Window& w, int id) {
      if (id != kButton) return;
      seen.push_back(busy());
      desktop.MessageBox(&w, "text", "Error", ui::Buttons::kOk);
      seen.push_back(busy());
      // Scheduled before RunModal(), which blocks. It first looks at the cursor while the dialog
      // waits, then starts the dialog's own command, which ends it.
      QTimer::singleShot(20, [&] {
        seen.push_back(busy());
        desktop.running().back()->Command(kButton);
      });
      desktop.RunModal(kDialog, &w, dialog);
    };
    testing::BoxWatcher watcher;
    QVERIFY(!busy());
    QTest::mouseClick(Widget<QPushButton>(kButton), Qt::LeftButton);
    QVERIFY(watcher.box().seen);
    QVERIFY(!watcher.box().busy_cursor);
    // In order: busy in the command, busy again once the box is closed, normal while the dialog
    // waits, busy in the dialog's command.
    QCOMPARE(seen, (std::vector<bool>{true, true, false, true}));
    // Override cursors form a stack, so each one set must be taken off again. One left over would
    // keep the wait cursor after the command.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void closeRequestsDuringACommandAreIgnored() {
    // A close request that arrives while a message box of a command is up.
    handler_->on_command = [](ui::Window& w, int id) {
      if (id != kButton) return;
      QtWindow& qw = dynamic_cast<QtWindow&>(w);
      // Outside a command, a refused close sends kEnd. During one it must not, so the list below
      // holds kButton alone.
      QVERIFY(!qw.close());
    };
    QTest::mouseClick(Widget<QPushButton>(kButton), Qt::LeftButton);
    QCOMPARE(handler_->commands, std::vector<int>{kButton});
    QVERIFY(window_->isVisible());
  }
};

}  // namespace orv::gui

QTEST_MAIN(orv::gui::WindowSemanticsTest)
#include "window_semantics_test.moc"
