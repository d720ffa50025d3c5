// What screen readers and keyboard users get: names and roles, the status
// panes' text interface and its events, the bars' values, the command strip's
// actions and keys, the focus after a mode switch and the focus ring.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "mode_test_window.h"
#include "window/colors.h"
#include "window/focus_ring.h"
#include "window/gauge.h"
#include "window/sfv_viewer.h"
#include "window/status_pane.h"

using namespace zelvo::desk;
using zelvo::desk::testing::ModeTestWindow;

namespace {

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

class AccessibilityTest : public QObject, ModeTestWindow {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(OpenWindow(QStringLiteral("accessibility"))); }
  void cleanup() { CloseWindow(); }

  void controlsHaveNames() {
    int controls = 0;
    for (QWidget* widget : form_->findChildren<QWidget*>()) {
      const auto* picture = qobject_cast<QLabel*>(widget);
      const bool is_picture = picture != nullptr && !picture->pixmap().isNull();
      // Buttons, edits, lists, panes and the viewer's text, drop-downs, bars, pictures.
      const bool is_control = is_picture || qobject_cast<QAbstractButton*>(widget) ||
                              qobject_cast<QLineEdit*>(widget) ||
                              qobject_cast<QAbstractScrollArea*>(widget) ||
                              qobject_cast<QComboBox*>(widget) || qobject_cast<Gauge*>(widget) ||
                              widget->objectName().startsWith(QStringLiteral("cmdLabel"));
      // The main window's controls and the viewer's; not the drop-downs' popups.
      const QWidget* window = widget->window();
      if (!is_control || (window != form_.get() && window != form_->Form2)) continue;
      ++controls;
      QAccessibleInterface* accessible = Accessible(widget);
      QVERIFY(accessible != nullptr);
      const QString where =
          widget->objectName() + QStringLiteral(" in ") + widget->parentWidget()->objectName();
      if (qobject_cast<QComboBox*>(widget) != nullptr) {
        // Called by its entry on Linux, and by the label whose buddy it is.
        const auto labels = accessible->relations(QAccessible::Label);
        QVERIFY2(labels.size() == 1, qPrintable(where));
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Drive"));
        continue;
      }
      QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(where));
      if (is_picture) {
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(where));
      }
    }
    QVERIFY2(controls > 40, qPrintable(QString::number(controls)));
  }

  // A picture's description is the text the picture shows, as the artwork's script writes it.
  void picturesTellTheirText_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("art");
    QTest::newRow("create") << "SFVcreateHintImage"
                            << "hint_create";
    QTest::newRow("check release") << "Image1"
                                   << "hint_check_release";
    QTest::newRow("check single") << "Image2"
                                  << "hint_check_single";
  }
  void picturesTellTheirText() {
    QFETCH(QString, picture);
    QFETCH(QString, art);
    QFile script(QStringLiteral(ZELVO_ART_SCRIPT));
    QVERIFY(script.open(QIODevice::ReadOnly));
    // hint_card <file> '<heading>' \ '<text>', the paragraphs parted by \n\n.
    const QRegularExpression card(QRegularExpression::escape("hint_card " + art) +
                                  QStringLiteral(R"( '([^']*)' \\\n\s*'([^']*)')"));
    const QRegularExpressionMatch match = card.match(QString::fromUtf8(script.readAll()));
    QVERIFY2(match.hasMatch(), qPrintable(art));
    QAccessibleInterface* accessible = Accessible(form_->findChild<QLabel*>(picture));
    QCOMPARE(accessible->text(QAccessible::Name), match.captured(1));
    QCOMPARE(accessible->text(QAccessible::Description),
             match.captured(2).replace(QStringLiteral(R"(\n\n)"), QStringLiteral(" ")));
  }

  void roles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("main window") << "mainform" << int(QAccessible::Window);
    QTest::newRow("command") << "cmdLabel2" << int(QAccessible::Button);
    QTest::newRow("banner") << "CorvaneBanner" << int(QAccessible::Link);
    QTest::newRow("bar") << "Gauge3" << int(QAccessible::ProgressBar);
    QTest::newRow("status pane") << "Status2b" << int(QAccessible::EditableText);
    QTest::newRow("hint card") << "Image1" << int(QAccessible::Graphic);
  }
  void roles() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QObject* object =
        name == QStringLiteral("mainform") ? form_.get() : form_->findChild<QObject*>(name);
    QVERIFY(object != nullptr);
    QCOMPARE(int(Accessible(object)->role()), role);
  }

  // Offsets, lines, caret and selection agree with the pane's plain text,
  // with and without characters outside ASCII.
  void statusPaneText_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("ascii") << QStringList{"Status: Ready...", "", "cd1.r00 ... GOOD"};
    QTest::newRow("wider characters")
        << QStringList{"Müller.r00 ✓", "𝄞 clef.mp3", "", "[ 2 files processed ]"};
  }
  void statusPaneText() {
    QFETCH(QStringList, lines);
    auto* pane = form_->findChild<StatusPane*>(QStringLiteral("Status3"));
    ClearStatus(pane);
    AddStatusLines(pane, lines);
    QAccessibleTextInterface* text = Accessible(pane)->textInterface();
    QVERIFY(text != nullptr);
    // The caret stands behind the new lines.
    QCOMPARE(text->cursorPosition(), pane->toPlainText().size());
    for (int removed = 0; removed < 2; ++removed) {
      const QString plain = pane->toPlainText();
      QCOMPARE(text->characterCount(), plain.size());
      for (int from = 0; from <= plain.size(); ++from) {
        QCOMPARE(text->text(from, plain.size()), plain.mid(from));
        int start = -1;
        int end = -1;
        const QString line = text->textAtOffset(from, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(line, plain.mid(start, end - start));
        QVERIFY(start <= from && (from < end || from == plain.size()));
        QVERIFY(start == 0 || plain[start - 1] == u'\n');
      }
      text->setSelection(0, 2, 7);
      QCOMPARE(pane->selectedText(), plain.mid(2, 5));
      int start = 0;
      int end = 0;
      text->selection(0, &start, &end);
      QCOMPARE(QPair(start, end), QPair(2, 7));
      DeleteLastStatusLine(pane);
    }
  }

  // The bar tells its percentage. (Its changes and the panes' new lines reach a
  // screen reader only over a real accessibility bus: the end-to-end test hears them.)
  void barValue() {
    SetGaugeProgress(form_->Gauge3, 42);
    QAccessibleValueInterface* value = Accessible(form_->Gauge3)->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->currentValue().toInt(), 42);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(Accessible(form_->Gauge3)->text(QAccessible::Value), QStringLiteral("42%"));
  }

  // A mode switch by any way gives the focus to the mode's first control.
  void switchFocusesFirstControl_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("create") << 1 << "Status1"
                            << "CreateSFVnow";
    QTest::newRow("check release") << 2 << "ChA_SFV_Select"
                                   << "Status2b";
    QTest::newRow("check single") << 3 << "SingleSFVFileSelect"
                                  << "SingleClearList";
  }
  void switchFocusesFirstControl() {
    QFETCH(int, command);
    QFETCH(QString, first);
    QFETCH(QString, last);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    TriggerLabel* labels[] = {form_->cmdLabel1, form_->cmdLabel2, form_->cmdLabel3};
    TriggerLabel* label = labels[command - 1];
    const auto focus = [] { return QApplication::focusWidget()->objectName(); };

    QTest::keyClick(form_.get(), Qt::Key(Qt::Key_0 + command), Qt::AltModifier);
    QCOMPARE(focus(), first);
    // Tab from the mode's last control reaches the strip, and the strip leads back.
    form_->findChild<QWidget*>(last)->setFocus(Qt::TabFocusReason);
    for (const char* next : {"cmdLabel1", "cmdLabel2", "cmdLabel3"}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(focus(), QLatin1String(next));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focus(), first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focus(), QStringLiteral("cmdLabel3"));
    // Space or Enter on a command of the strip.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
      form_->cmdLabel1Click();
      label->setFocus(Qt::TabFocusReason);
      QTest::keyClick(label, key);
      QCOMPARE(focus(), first);
    }
    // A screen reader's Press, with the key it tells.
    form_->cmdLabel1Click();
    QAccessibleActionInterface* actions = Accessible(label)->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QStringLiteral("Alt+%1").arg(command)});
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(focus(), first);
    QVERIFY(label->toolTip().endsWith(QStringLiteral("(Alt+%1)").arg(command)));
    // The mode already shown keeps the focus where it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QString second = focus();
    QTest::keyClick(form_.get(), Qt::Key(Qt::Key_0 + command), Qt::AltModifier);
    QCOMPARE(focus(), second);
  }

  // The ring stands out on the window's colours, shows after keys and not after a click.
  void focusRing() {
    for (const QColor& background : {QColor(Qt::black), kNavy}) {
      QVERIFY(ContrastRatio(kFocusRingColor, background) >= 3.0);
    }
    QVERIFY(kFocusRingWidth >= 2);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    auto* ring = form_->findChild<FocusRing*>();
    QVERIFY(ring != nullptr);
    QTest::keyClick(form_.get(), Qt::Key_2, Qt::AltModifier);
    auto* button = form_->findChild<QPushButton*>(QStringLiteral("ChA_SFV_Select"));
    QCOMPARE(ring->target(), button);
    QVERIFY(ring->drawn());
    const QImage shot = form_->grab().toImage();
    const QPoint corner = button->mapTo(form_.get(), QPoint(0, 0));
    for (const QPoint& beside :
         {corner + QPoint(-1, 5), corner + QPoint(-2, 5), corner + QPoint(button->width(), 5)}) {
      QCOMPARE(shot.pixelColor(beside), kFocusRingColor);
    }
    QCOMPARE(shot.pixelColor(corner + QPoint(-3, 5)), QColor(Qt::black));
    auto* edit = form_->findChild<QLineEdit*>(QStringLiteral("ChA_SFV_FN_Edit"));
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(ring->target(), edit);
    QVERIFY(!ring->drawn());
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(ring->drawn());
  }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
