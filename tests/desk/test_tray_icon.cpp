// The tray icon component against a recording notification area: the mouse
// dispatch table, the tip, the icon index and cycling, minimise and restore,
// the start hidden, the design state, removal notices, the icon's lifetime,
// and the instance on the main window.
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <memory>
#include <vector>

#include "app/desk_builder.h"
#include "platform/qt_tray_backend.h"
#include "platform/tray_icon.h"
#include "platform/web_opener.h"
#include "scripted_dialogs.h"
#include "window/fonts.h"
#include "window/mainform.h"

using namespace zelvo::desk;

Q_DECLARE_METATYPE(zelvo::desk::TrayMouseMessage)

namespace {

struct SentRequest {
  TrayRequest request;
  TrayNotifyData data;
  bool accepted;
};

// A notification area that records every request and refuses what a real one
// refuses; mouse messages are delivered with Post. Everything shown lands in `trace`.
class RecordingTray : public TrayBackend {
 public:
  bool available = true;
  bool added = false;
  std::optional<QPoint> cursor = QPoint(40, 7);
  TShiftState keys = 0;
  std::vector<SentRequest> sent;
  std::function<void(TrayMouseMessage)> handler;
  QStringList trace;

  bool IsAvailable() const override { return available; }
  bool Send(TrayRequest request, const TrayNotifyData& data) override {
    const bool accepted = available && (request == TrayRequest::Add ? !added : added);
    if (accepted) added = request != TrayRequest::Delete;
    sent.push_back({request, data, accepted});
    return accepted;
  }
  void SetMouseHandler(std::function<void(TrayMouseMessage)> to) override {
    handler = std::move(to);
  }
  std::optional<QPoint> CursorPos() const override { return cursor; }
  TShiftState KeyShiftState() const override { return keys; }
  void PopupMenu(QMenu&, QPoint at) override {
    trace << QStringLiteral("popup %1,%2").arg(at.x()).arg(at.y());
  }

  void Post(const QList<TrayMouseMessage>& messages) {
    for (TrayMouseMessage message : messages) handler(message);
  }
  // The requests that the notification area accepted, as "add", "modify", "delete".
  QStringList Accepted() const {
    QStringList names;
    for (const SentRequest& sent_request : sent) {
      if (sent_request.accepted) names << Name(sent_request.request);
    }
    return names;
  }
  static QString Name(TrayRequest request) {
    switch (request) {
      case TrayRequest::Add:
        return QStringLiteral("add");
      case TrayRequest::Modify:
        return QStringLiteral("modify");
      case TrayRequest::Delete:
        return QStringLiteral("delete");
    }
    return {};
  }
};

class RecordingWebOpener : public WebOpener {
 public:
  void Open(const QUrl&) override {}
};

// "LD LU" etc. to mouse messages.
QList<TrayMouseMessage> Messages(const QString& codes) {
  static const QMap<QString, TrayMouseMessage> names{
      {"MM", TrayMouseMessage::MouseMove},      {"LD", TrayMouseMessage::LButtonDown},
      {"LU", TrayMouseMessage::LButtonUp},      {"LDC", TrayMouseMessage::LButtonDblClk},
      {"RD", TrayMouseMessage::RButtonDown},    {"RU", TrayMouseMessage::RButtonUp},
      {"RDC", TrayMouseMessage::RButtonDblClk}, {"MD", TrayMouseMessage::MButtonDown},
      {"MU", TrayMouseMessage::MButtonUp},      {"MDC", TrayMouseMessage::MButtonDblClk},
  };
  QList<TrayMouseMessage> messages;
  for (const QString& code : codes.split(' ', Qt::SkipEmptyParts)) messages << names.value(code);
  return messages;
}

QString ShiftText(TShiftState shift) {
  QString text;
  const std::pair<TShiftState, char> flags[] = {{ssShift, 'S'}, {ssAlt, 'A'},   {ssCtrl, 'C'},
                                                {ssLeft, 'L'},  {ssRight, 'R'}, {ssMiddle, 'M'}};
  for (const auto& [flag, letter] : flags) {
    if ((shift & flag) != 0) text += QLatin1Char(letter);
  }
  return text.isEmpty() ? QStringLiteral("-") : text;
}

QString ButtonText(TMouseButton button) {
  switch (button) {
    case TMouseButton::mbLeft:
      return QStringLiteral("left");
    case TMouseButton::mbRight:
      return QStringLiteral("right");
    case TMouseButton::mbMiddle:
      return QStringLiteral("middle");
  }
  return {};
}

// Every event of `tray` is written to `trace`, with the sender checked.
void TraceEvents(TFoolTrayIcon& tray, QStringList& trace) {
  auto from = [&tray](QObject* sender) { QCOMPARE(sender, &tray); };
  tray.OnClick = [&trace, from](QObject* sender) {
    from(sender);
    trace << "click";
  };
  tray.OnDblClick = [&trace, from](QObject* sender) {
    from(sender);
    trace << "dblclick";
  };
  tray.OnMouseDown = [&trace, from](QObject* sender, TMouseButton button, TShiftState shift, int x,
                                    int y) {
    from(sender);
    trace << QStringLiteral("down %1 %2 %3,%4")
                 .arg(ButtonText(button), ShiftText(shift))
                 .arg(x)
                 .arg(y);
  };
  tray.OnMouseUp = [&trace, from](QObject* sender, TMouseButton button, TShiftState shift, int x,
                                  int y) {
    from(sender);
    trace
        << QStringLiteral("up %1 %2 %3,%4").arg(ButtonText(button), ShiftText(shift)).arg(x).arg(y);
  };
  tray.OnMouseMove = [&trace, from](QObject* sender, TShiftState shift, int x, int y) {
    from(sender);
    trace << QStringLiteral("move %1 %2,%3").arg(ShiftText(shift)).arg(x).arg(y);
  };
  tray.OnCycle = [&trace, from](QObject* sender, int next_index) {
    from(sender);
    trace << QStringLiteral("cycle %1").arg(next_index);
  };
}

QIcon FilledIcon(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  return QIcon(pixmap);
}

}  // namespace

class TrayIconTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterFontSubstitutes(); }
  void init();
  void cleanup();

  void mouseDispatch_data();
  void mouseDispatch();
  void tip_data();
  void tip();
  void iconIndex_data();
  void iconIndex();
  void cyclingOverThreeIcons();
  void cycleTimer_data();
  void cycleTimer();
  void removalNotices();

  void lifecycle();
  void minimise_data();
  void minimise();
  void notificationAreaLost();
  void restoreWithModalWindow_data();
  void restoreWithModalWindow();
  void startMinimized_data();
  void startMinimized();
  void designState();

  void qtActivations_data();
  void qtActivations();
  void pressesWhileBlocked();

  void mainWindowInstance();
  void mainWindowMinimiseAndClick_data();
  void mainWindowMinimiseAndClick();

 private:
  // A tray icon on `owner_`, loaded (its icon added).
  void MakeTray(bool design_state = false);

  std::unique_ptr<RecordingTray> backend_;
  std::unique_ptr<QWidget> owner_;
  QPointer<TFoolTrayIcon> tray_;
};

void TrayIconTest::init() {
  backend_ = std::make_unique<RecordingTray>();
  owner_ = std::make_unique<QWidget>();
  owner_->resize(200, 100);
}

void TrayIconTest::cleanup() {
  owner_.reset();  // destroys the tray icon with it
  backend_.reset();
}

void TrayIconTest::MakeTray(bool design_state) {
  tray_ = new TFoolTrayIcon(owner_.get(), backend_.get(), nullptr, design_state);
  tray_->SetIcon(FilledIcon(Qt::cyan));
  tray_->Loaded();
  TraceEvents(*tray_, backend_->trace);
}

void TrayIconTest::mouseDispatch_data() {
  QTest::addColumn<QString>("messages");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("leftPopup");
  QTest::addColumn<QString>("menu");  // "", "auto" or "manual" (automatic popup off)
  QTest::addColumn<bool>("cursorReadable");
  QTest::addColumn<int>("keys");
  QTest::addColumn<QStringList>("expected");

  const QString ld = "down left L 40,7", lu = "up left L 40,7";
  const QString rd = "down right R 40,7", ru = "up right R 40,7";
  const QString popup = "popup 40,7";
  QTest::newRow("left click") << "LD LU" << true << false << "" << true << 0
                              << QStringList{ld, "click", lu};
  QTest::newRow("double click") << "LD LU LDC LU" << true << false << "" << true << 0
                                << QStringList{ld, "click", lu, "dblclick", lu};
  QTest::newRow("release without a press")
      << "LU" << true << false << "" << true << 0 << QStringList{lu};
  QTest::newRow("disabled") << "MM LD LU LDC LU RD RU MD MU" << false << true << "auto" << true << 0
                            << QStringList{};
  QTest::newRow("keys held") << "LD" << true << false << "" << true << int(ssShift | ssCtrl)
                             << QStringList{"down left SCL 40,7"};
  QTest::newRow("mouse move") << "MM" << true << false << "" << true << int(ssAlt)
                              << QStringList{"move A 40,7"};
  QTest::newRow("middle click") << "MD MU MDC" << true << false << "auto" << true << 0
                                << QStringList{"down middle M 40,7", "up middle M 40,7"};
  QTest::newRow("right click opens the menu")
      << "RD RU" << true << false << "auto" << true << 0 << QStringList{rd, popup, ru};
  QTest::newRow("right click, automatic popup off")
      << "RD RU" << true << false << "manual" << true << 0 << QStringList{rd, ru};
  QTest::newRow("right click without a menu")
      << "RD RU" << true << false << "" << true << 0 << QStringList{rd, ru};
  QTest::newRow("right click, cursor unreadable")
      << "RD" << true << false << "auto" << false << 0 << QStringList{"down right R 0,0"};
  QTest::newRow("right double click")
      << "RDC" << true << false << "auto" << true << 0 << QStringList{};
  QTest::newRow("left press opens the menu with LeftPopup")
      << "LD LU" << true << true << "auto" << true << 0 << QStringList{ld, popup, "click", lu};
  QTest::newRow("left press without LeftPopup")
      << "LD LU" << true << false << "auto" << true << 0 << QStringList{ld, "click", lu};
  QTest::newRow("double click runs the default item")
      << "LD LU LDC LU" << true << false << "auto" << true << 0
      << QStringList{ld, "click", lu, "dblclick", "default item", lu};
  QTest::newRow("double click with LeftPopup runs no default item")
      << "LD LU LDC LU" << true << true << "auto" << true << 0
      << QStringList{ld, popup, "click", lu, "dblclick", lu};
  QTest::newRow("double click, automatic popup off")
      << "LD LU LDC LU" << true << false << "manual" << true << 0
      << QStringList{ld, "click", lu, "dblclick", lu};
}

void TrayIconTest::mouseDispatch() {
  QFETCH(QString, messages);
  QFETCH(bool, enabled);
  QFETCH(bool, leftPopup);
  QFETCH(QString, menu);
  QFETCH(bool, cursorReadable);
  QFETCH(int, keys);
  QFETCH(QStringList, expected);

  MakeTray();
  TPopupMenu popup_menu;
  popup_menu.addAction("first");
  QAction* default_item = popup_menu.addAction("second");
  popup_menu.setDefaultAction(default_item);
  connect(default_item, &QAction::triggered, [this] { backend_->trace << "default item"; });
  popup_menu.AutoPopup = menu == "auto";
  if (!menu.isEmpty()) tray_->SetPopupMenu(&popup_menu);
  tray_->SetEnabled(enabled);
  tray_->SetLeftPopup(leftPopup);
  if (!cursorReadable) backend_->cursor.reset();
  backend_->keys = static_cast<TShiftState>(keys);

  backend_->Post(Messages(messages));

  QCOMPARE(backend_->trace, expected);
  // A press waits for its release.
  QCOMPARE(tray_->ClickPending(), enabled && messages.endsWith("LD"));
  if (expected.contains("popup 40,7")) QCOMPARE(popup_menu.PopupComponent, tray_.data());
}

void TrayIconTest::tip_data() {
  QTest::addColumn<QString>("hint");
  QTest::addColumn<bool>("showHint");
  QTest::addColumn<QString>("expected");

  const QString long_hint = QString("0123456789").repeated(20);
  QTest::newRow("short") << "Zelvo v1.2" << true << "Zelvo v1.2";
  QTest::newRow("63 characters") << long_hint.left(63) << true << long_hint.left(63);
  QTest::newRow("64 characters") << long_hint.left(64) << true << long_hint.left(63);
  QTest::newRow("200 characters") << long_hint << true << long_hint.left(63);
  QTest::newRow("ShowHint off") << "Zelvo v1.2" << false << "";
  QTest::newRow("empty hint") << "" << true << "";
  // U+1F422 takes two UTF-16 units; the cut never leaves half of it.
  QTest::newRow("no half character")
      << long_hint.left(62) + QString::fromUcs4(U"\U0001F422") << true << long_hint.left(62);
}

void TrayIconTest::tip() {
  QFETCH(QString, hint);
  QFETCH(bool, showHint);
  QFETCH(QString, expected);

  MakeTray();
  tray_->SetShowHint(showHint);
  tray_->SetHint(hint);
  QCOMPARE(backend_->sent.back().request, TrayRequest::Modify);
  QCOMPARE(backend_->sent.back().data.tip, expected);
  QCOMPARE(tray_->NotifyData().tip, expected);
  // Hint and ShowHint in the other order give the same tip.
  tray_->SetShowHint(!showHint);
  tray_->SetShowHint(showHint);
  QCOMPARE(backend_->sent.back().data.tip, expected);
}

void TrayIconTest::iconIndex_data() {
  QTest::addColumn<int>("icons");  // -1: no list
  QTest::addColumn<int>("write");
  QTest::addColumn<int>("expected");
  QTest::addColumn<int>("shownIcon");  // index in the list; -1: the icon before the write

  QTest::newRow("9 with 4 icons") << 4 << 9 << 3 << 3;
  QTest::newRow("4 with 4 icons") << 4 << 4 << 3 << 3;
  QTest::newRow("2 with 4 icons") << 4 << 2 << 2 << 2;
  QTest::newRow("negative is kept") << 4 << -1 << -1 << -1;
  QTest::newRow("empty list") << 0 << 0 << -1 << -1;
  QTest::newRow("no list") << -1 << 5 << 0 << -1;
}

void TrayIconTest::iconIndex() {
  QFETCH(int, icons);
  QFETCH(int, write);
  QFETCH(int, expected);
  QFETCH(int, shownIcon);

  MakeTray();
  TImageList list;
  for (int i = 0; i < icons; ++i) list.Icons << FilledIcon(QColor::fromHsv(i * 60, 255, 255));
  if (icons >= 0) tray_->SetIconList(&list);
  const qint64 before = tray_->Icon().cacheKey();
  const size_t requests = backend_->sent.size();

  tray_->SetIconIndex(write);

  QCOMPARE(tray_->IconIndex(), expected);
  const qint64 shown = shownIcon < 0 ? before : list.Icons.at(shownIcon).cacheKey();
  QCOMPARE(tray_->Icon().cacheKey(), shown);
  QCOMPARE(backend_->sent.size(), requests + 1);  // one UpdateIcon
  QCOMPARE(backend_->sent.back().data.icon.cacheKey(), shown);
}

void TrayIconTest::cyclingOverThreeIcons() {
  MakeTray();
  TImageList list;
  for (const QColor& color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
    list.Icons << FilledIcon(color);
  }
  tray_->SetIconList(&list);
  tray_->SetCycleIcons(true);
  QCOMPARE(tray_->IconIndex(), 0);

  auto index_of = [&list](const QIcon& icon) {
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Icons.at(i).cacheKey() == icon.cacheKey()) return i;
    }
    return -1;
  };
  const int next[] = {1, 2, 0};
  for (int tick = 0; tick < 3; ++tick) {
    const int current = tray_->IconIndex();
    backend_->trace.clear();
    const size_t first = backend_->sent.size();
    tray_->CycleTimerTick();
    QCOMPARE(backend_->trace, QStringList{QStringLiteral("cycle %1").arg(next[tick])});
    // The current icon is shown, then the one at the new index.
    QCOMPARE(backend_->sent.size(), first + 2);
    QCOMPARE(index_of(backend_->sent[first].data.icon), current);
    QCOMPARE(tray_->IconIndex(), next[tick]);
    QCOMPARE(index_of(backend_->sent.back().data.icon), next[tick]);
  }
}

void TrayIconTest::cycleTimer_data() {
  QTest::addColumn<bool>("cycleIcons");
  QTest::addColumn<unsigned>("interval");
  QTest::addColumn<bool>("ticks");

  QTest::newRow("interval 0") << true << 0U << false;
  QTest::newRow("cycling on") << true << 5U << true;
  QTest::newRow("cycling off") << false << 5U << false;
}

void TrayIconTest::cycleTimer() {
  QFETCH(bool, cycleIcons);
  QFETCH(unsigned, interval);
  QFETCH(bool, ticks);

  MakeTray();
  TImageList list;
  list.Icons << FilledIcon(Qt::red) << FilledIcon(Qt::blue);
  tray_->SetIconList(&list);
  tray_->SetCycleInterval(interval);
  tray_->SetCycleIcons(cycleIcons);
  QCOMPARE(tray_->CycleTimer().isActive(), ticks);
  // Cycling goes on while mouse events are off.
  tray_->SetEnabled(false);
  if (ticks) {
    QTRY_VERIFY(backend_->trace.size() >= 2);
  } else {
    QTest::qWait(30);
    QCOMPARE(backend_->trace, QStringList{});
  }
}

void TrayIconTest::removalNotices() {
  MakeTray();
  auto list = std::make_unique<TImageList>();
  list->Icons << FilledIcon(Qt::red) << FilledIcon(Qt::blue);
  auto menu = std::make_unique<TPopupMenu>();
  tray_->SetIconList(list.get());
  tray_->SetPopupMenu(menu.get());
  tray_->SetIconIndex(1);

  list.reset();
  QCOMPARE(tray_->IconList(), nullptr);
  QCOMPARE(tray_->IconIndex(), 0);
  const size_t requests = backend_->sent.size();
  tray_->CycleTimerTick();  // without a list: nothing
  QCOMPARE(backend_->sent.size(), requests);

  menu.reset();
  QCOMPARE(tray_->PopupMenu(), nullptr);
  backend_->Post(Messages("RD RU LDC"));
  QVERIFY(!backend_->trace.join(' ').contains("popup"));
}

void TrayIconTest::lifecycle() {
  tray_ = new TFoolTrayIcon(owner_.get(), backend_.get());
  QVERIFY(backend_->sent.empty());
  QVERIFY(tray_->Enabled());
  QVERIFY(tray_->IconVisible());
  QVERIFY(!tray_->ShowHint());
  QVERIFY(tray_->Icon().isNull());
  QCOMPARE(tray_->CycleInterval(), 0U);
  QVERIFY(!tray_->CycleTimer().isActive());

  // Written before the icon is there: refused, nothing changes.
  tray_->SetHint("Zelvo v1.2");
  tray_->SetShowHint(true);
  tray_->Loaded();
  QCOMPARE(backend_->Accepted(), QStringList{"add"});
  QCOMPARE(backend_->sent.back().data.tip, "Zelvo v1.2");

  // IconVisible off and on again; a second add is refused.
  tray_->SetIconVisible(false);
  tray_->SetIconVisible(true);
  QVERIFY(!tray_->ShowIcon());
  QCOMPARE(backend_->Accepted(), (QStringList{"add", "delete", "add"}));

  // Destroyed with its owner: the icon leaves the notification area.
  owner_.reset();
  QVERIFY(tray_.isNull());
  QCOMPARE(backend_->Accepted(), (QStringList{"add", "delete", "add", "delete"}));
  QVERIFY(!backend_->handler);
}

void TrayIconTest::minimise_data() {
  QTest::addColumn<bool>("minimizeToTray");
  QTest::addColumn<bool>("available");
  QTest::addColumn<bool>("staysOnTaskbar");

  QTest::newRow("to the notification area") << true << true << false;
  QTest::newRow("MinimizeToTray off") << false << true << true;
  QTest::newRow("no notification area") << true << false << true;
}

void TrayIconTest::minimise() {
  QFETCH(bool, minimizeToTray);
  QFETCH(bool, available);
  QFETCH(bool, staysOnTaskbar);
  const bool stays_on_taskbar = staysOnTaskbar;

  backend_->available = available;
  MakeTray();
  tray_->SetMinimizeToTray(minimizeToTray);
  owner_->show();
  QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));

  owner_->setWindowState(Qt::WindowMinimized);
  QCOMPARE(owner_->isVisible(), stays_on_taskbar);
  QVERIFY(owner_->isMinimized());
  // The icon stays in every case.
  QVERIFY(!backend_->Accepted().contains("delete"));
  QCOMPARE(tray_->IconVisible(), true);

  tray_->RestoreMainWindow();
  QVERIFY(owner_->isVisible());
  QVERIFY(!owner_->isMinimized());
  // Minimised again after the restore: the same again.
  owner_->setWindowState(Qt::WindowMinimized);
  QCOMPARE(owner_->isVisible(), stays_on_taskbar);
}

// The notification area goes away while the window is hidden to it: the window
// comes back minimised.
void TrayIconTest::notificationAreaLost() {
  MakeTray();
  tray_->SetMinimizeToTray(true);
  owner_->show();
  owner_->setWindowState(Qt::WindowMinimized);
  QVERIFY(!owner_->isVisible());

  backend_->available = false;
  QTRY_VERIFY_WITH_TIMEOUT(owner_->isVisible(), 5000);
  QVERIFY(owner_->isMinimized());
}

void TrayIconTest::restoreWithModalWindow_data() {
  QTest::addColumn<bool>("modalMinimised");  // the modal window was minimised with the main one
  QTest::newRow("modal window left up") << false;
  QTest::newRow("modal window minimised too") << true;
}

// A modal window is up (the viewer, an owned box) when the main window goes to
// the notification area: a click on the icon brings back both, the modal one
// on top and active.
void TrayIconTest::restoreWithModalWindow() {
  QFETCH(bool, modalMinimised);
  MakeTray();
  tray_->SetMinimizeToTray(true);
  tray_->OnClick = [this](QObject*) { tray_->RestoreMainWindow(); };
  owner_->show();
  QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));
  QDialog modal(owner_.get());
  modal.setWindowModality(Qt::ApplicationModal);
  modal.resize(120, 60);
  modal.open();
  QVERIFY(QTest::qWaitForWindowExposed(&modal));
  QCOMPARE(QApplication::activeModalWidget(), &modal);

  if (modalMinimised) modal.setWindowState(Qt::WindowMinimized);
  owner_->setWindowState(Qt::WindowMinimized);
  QVERIFY(!owner_->isVisible());

  backend_->Post(Messages("LD LU"));
  QVERIFY(owner_->isVisible());
  QVERIFY(!owner_->isMinimized());
  QVERIFY(modal.isVisible());
  QVERIFY(!modal.isMinimized());
  QTRY_COMPARE(QApplication::activeWindow(), &modal);
  QCOMPARE(QApplication::activeModalWidget(), &modal);
  modal.reject();
}

void TrayIconTest::startMinimized_data() {
  QTest::addColumn<bool>("startMinimized");
  QTest::addColumn<bool>("available");
  QTest::addColumn<bool>("shownAtStart");

  QTest::newRow("start minimised") << true << true << false;
  QTest::newRow("start minimised, no notification area") << true << false << true;
  QTest::newRow("start normally") << false << true << true;
}

void TrayIconTest::startMinimized() {
  QFETCH(bool, startMinimized);
  QFETCH(bool, available);
  QFETCH(bool, shownAtStart);

  backend_->available = available;
  tray_ = new TFoolTrayIcon(owner_.get(), backend_.get());
  tray_->SetStartMinimized(startMinimized);
  tray_->Loaded();
  QCOMPARE(tray_->ShowMainForm(), shownAtStart);
  QCOMPARE(backend_->Accepted(), available ? QStringList{"add"} : QStringList{});

  tray_->RestoreMainWindow();
  QVERIFY(owner_->isVisible());
}

// Nothing is hooked and nothing is sent, except while DesignPreview is on.
void TrayIconTest::designState() {
  MakeTray(/*design_state=*/true);
  tray_->SetIconVisible(true);
  tray_->SetHint("preview");
  QVERIFY(backend_->sent.empty());

  tray_->SetDesignPreview(true);
  tray_->SetHint("changed");
  tray_->SetIconVisible(true);  // already shown in the preview: nothing more
  QCOMPARE(backend_->Accepted(), (QStringList{"add", "modify"}));
  tray_->SetDesignPreview(false);
  tray_->SetHint("after");
  QCOMPARE(backend_->Accepted(), (QStringList{"add", "modify", "delete"}));
  QCOMPARE(backend_->sent.size(), 3U);  // nothing else was even tried
  QVERIFY(tray_->IconVisible());        // the preview leaves IconVisible alone

  tray_->SetMinimizeToTray(true);
  owner_->show();
  owner_->setWindowState(Qt::WindowMinimized);
  QVERIFY(owner_->isVisible());
}

void TrayIconTest::qtActivations_data() {
  QTest::addColumn<int>("reason");
  QTest::addColumn<QString>("messages");

  QTest::newRow("Trigger") << int(QSystemTrayIcon::Trigger) << "LD LU";
  QTest::newRow("DoubleClick") << int(QSystemTrayIcon::DoubleClick) << "LDC LU";
  QTest::newRow("MiddleClick") << int(QSystemTrayIcon::MiddleClick) << "MD MU";
  QTest::newRow("Context") << int(QSystemTrayIcon::Context) << "RD RU";
  QTest::newRow("Unknown") << int(QSystemTrayIcon::Unknown) << "";
}

// What Qt reports for a click, as the press and release messages of the table.
void TrayIconTest::qtActivations() {
  QFETCH(int, reason);
  QFETCH(QString, messages);
  const auto got = MouseMessagesFor(static_cast<QSystemTrayIcon::ActivationReason>(reason));
  QCOMPARE(QList<TrayMouseMessage>(got.begin(), got.end()), Messages(messages));

  // A double click as Qt reports it (Trigger, then DoubleClick) gives one click
  // and one double click, in the order of a real double click.
  if (reason != QSystemTrayIcon::DoubleClick) return;
  MakeTray();
  for (auto activation : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
    for (TrayMouseMessage message : MouseMessagesFor(activation)) backend_->handler(message);
  }
  QCOMPARE(backend_->trace, (QStringList{"down left L 40,7", "click", "up left L 40,7", "dblclick",
                                         "up left L 40,7"}));
}

// What a press on the icon stands for when Qt would drop it (a modal window up).
void TrayIconTest::pressesWhileBlocked() {
  QCOMPARE(ActivationForButton(1), QSystemTrayIcon::Trigger);
  QCOMPARE(ActivationForButton(2), QSystemTrayIcon::MiddleClick);
  QCOMPARE(ActivationForButton(3), QSystemTrayIcon::Context);
  for (int wheel_or_other : {0, 4, 5, 8}) {
    QCOMPARE(ActivationForButton(wheel_or_other), QSystemTrayIcon::Unknown);
  }
}

void TrayIconTest::mainWindowInstance() {
  testing::ScriptedDialogs dialogs;
  RecordingWebOpener web;
  MessagePump pump;
  Desk desk = BuildDesk(DeskServices{dialogs, web, pump, backend_.get()});
  std::unique_ptr<Tmainform>& form = desk.window;
  TFoolTrayIcon* tray = desk.tray_icon;
  QVERIFY(tray != nullptr);
  QCOMPARE(tray->objectName(), "TrayIcon");
  QCOMPARE(tray->Hint(), "Zelvo v1.2");
  QVERIFY(tray->ShowHint());
  QVERIFY(tray->MinimizeToTray());
  QVERIFY(tray->Enabled());
  QVERIFY(tray->IconVisible());
  QVERIFY(!tray->StartMinimized());
  QVERIFY(tray->ShowMainForm());
  QCOMPARE(tray->CycleInterval(), 0U);
  QCOMPARE(tray->IconIndex(), 0);
  QCOMPARE(tray->IconList(), nullptr);
  QCOMPARE(tray->PopupMenu(), nullptr);

  // Added once the window is built, with the tip and a 32 x 32 icon of its own, drawn
  // at twice the size too for screens of twice the density.
  QCOMPARE(backend_->Accepted(), QStringList{"add"});
  const TrayNotifyData& added = backend_->sent.back().data;
  QCOMPARE(added.tip, "Zelvo v1.2");
  QVERIFY(!added.icon.isNull());
  QCOMPARE(added.icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
  QVERIFY(added.icon.cacheKey() != form->windowIcon().cacheKey());

  // Right, middle and double clicks show nothing and change nothing.
  form->show();
  backend_->Post(Messages("RD RU MD MU LD LU LDC LU"));
  QVERIFY(form->isVisible());
  QVERIFY(dialogs.shown.empty());

  form.reset();
  QCOMPARE(backend_->Accepted(), (QStringList{"add", "delete"}));
}

void TrayIconTest::mainWindowMinimiseAndClick_data() {
  QTest::addColumn<bool>("available");
  QTest::newRow("notification area") << true;
  QTest::newRow("no notification area") << false;
}

void TrayIconTest::mainWindowMinimiseAndClick() {
  QFETCH(bool, available);
  backend_->available = available;
  testing::ScriptedDialogs dialogs;
  RecordingWebOpener web;
  MessagePump pump;
  const Desk desk = BuildDesk(DeskServices{dialogs, web, pump, backend_.get()});
  Tmainform& form = *desk.window;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));

  form.setWindowState(Qt::WindowMinimized);
  // Hidden to the notification area, or left minimised on the taskbar.
  QCOMPARE(form.isVisible(), !available);
  QVERIFY(form.isMinimized());

  if (available) {
    backend_->Post(Messages("LD LU"));  // TrayIconClick
  } else {
    form.showNormal();  // what the taskbar does
  }
  QVERIFY(form.isVisible());
  QVERIFY(!form.isMinimized());
  QVERIFY(dialogs.shown.empty());
}

QTEST_MAIN(TrayIconTest)
#include "test_tray_icon.moc"
