#include "window/sfv_viewer.h"

#include <QKeyEvent>
#include <QScreen>

#include "window/colors.h"
#include "window/fonts.h"

namespace zelvo::desk {
namespace {

constexpr int kClientWidth = 681;
constexpr int kClientHeight = 431;

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, width, height);
  // Neither a default nor a cancel button: Enter in the memo is a line break.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("[SFV Viewer]"));
  // Dialog frame: fixed size, a title bar with the close button only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setWindowModality(Qt::ApplicationModal);
  SetColorInAllGroups(this, QPalette::Window, palette().color(QPalette::Button));
  setAutoFillBackground(true);
  setFont(WindowFont());

  Memo1 = new ViewerMemo(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setAccessibleName(QStringLiteral("SFV file"));
  Memo1->setGeometry(0, 0, 681, 385);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setFont(PixelFont(QStringLiteral("Courier New"), 11));
  // Tab moves on to the buttons (the memo is first in the tab order).
  Memo1->setTabChangesFocus(true);
  SetColorInAllGroups(Memo1, QPalette::Base, kNavy);
  SetColorInAllGroups(Memo1, QPalette::Text, Qt::white);

  Button1 = MakeButton(this, QStringLiteral("Perform &SFV Check"), 0, 392, 361, 33);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = MakeButton(this, QStringLiteral("&Exit"), 360, 392, 321, 33);
  Button2->setObjectName(QStringLiteral("Button2"));
  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  if (const QScreen* shown_on = screen()) {
    move(shown_on->availableGeometry().center() - rect().center());
  }
}

void TForm2::ShowFile(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  Memo1->SetText(text);
  Memo1->setFocus();
}

void TForm2::Button1Click() {
  ViewerCheckRequested = 1;
  accept();
}

void TForm2::Button2Click() {
  ViewerCheckRequested = 0;
  reject();
  emit terminateRequested();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zelvo::desk
