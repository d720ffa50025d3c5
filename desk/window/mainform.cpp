#include "window/mainform.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <utility>

#include "window/accessibility.h"
#include "window/app_title.h"
#include "window/art_pixmap.h"
#include "window/button_keys.h"
#include "window/checksum_file_filter.h"
#include "window/colors.h"
#include "window/focus_ring.h"
#include "window/fonts.h"
#include "window/handler_guard.h"
#include "window/sfv_viewer.h"
#include "window/startup_args.h"
#include "window/viewer_text.h"

// The artwork lives in a static library, so its resources are registered by hand.
static void InitArtResources() {
  Q_INIT_RESOURCE(art);
}

namespace zelvo::desk {
namespace {

constexpr int kClientWidth = 689;
constexpr int kClientHeight = 435;
// Marks the controls whose mouse moves whiten the command labels.
constexpr char kGlowResetProperty[] = "zelvoGlowReset";

// A panel: black, no caption, no border.
QWidget* MakePanel(QWidget* parent, int left, int top, int width, int height) {
  auto* panel = new QWidget(parent);
  panel->setGeometry(left, top, width, height);
  SetColorInAllGroups(panel, QPalette::Window, Qt::black);
  panel->setAutoFillBackground(true);
  return panel;
}

QLabel* MakePicture(QWidget* parent, int left, int top, int width, int height,
                    const QString& resource) {
  auto* picture = new QLabel(parent);
  picture->setGeometry(left, top, width, height);
  picture->setPixmap(ArtPixmap(resource, picture->devicePixelRatio()));
  return picture;
}

// Command look: fixed size, centred at the top, opaque black, 24-pixel text, white, hand cursor.
// A command takes the focus by Tab, not by a click; Space or Enter chooses it, and so does
// Alt and its number anywhere in the window.
TriggerLabel* MakeCommandLabel(QWidget* parent, int left, int top, int width, int height,
                               const QString& text, Qt::Key number) {
  auto* label = new TriggerLabel(QAccessible::Button, parent);
  label->setText(text);
  label->setGeometry(left, top, width, height);
  label->setFocusPolicy(Qt::TabFocus);
  label->setShortcut(QKeySequence(Qt::ALT | number));
  label->setToolTip(
      QStringLiteral("%1 (%2)").arg(text, label->shortcut().toString(QKeySequence::NativeText)));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 24));
  SetColorInAllGroups(label, QPalette::Window, Qt::black);
  SetColorInAllGroups(label, QPalette::WindowText, Qt::white);
  label->setAutoFillBackground(true);
  label->setCursor(Qt::PointingHandCursor);
  label->setMouseTracking(true);
  return label;
}

Gauge* MakeGauge(QWidget* parent, int left, int top, int width, int height) {
  auto* gauge = new Gauge(parent);
  gauge->setGeometry(left, top, width, height);
  gauge->SetForeColor(kNavy);
  return gauge;
}

void SetTextColor(QLabel* label, unsigned color) {
  SetColorInAllGroups(label, QPalette::WindowText, FromColorRef(color));
}

void Whiten(QLabel* label) {
  if (Tmainform::TextColorOf(label) != kWhite) SetTextColor(label, kWhite);
}

bool IsLeftClick(const QWidget* widget, const QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

}  // namespace

const FileDialogSettings Tmainform::SaveDialog1{
    .title = QStringLiteral("SFV output filename"),
    .filter = QStringLiteral("SFV Files (*.sfv);;All Files (*)"),
    .initial_file = QString(),
    .default_suffix = QStringLiteral("sfv"),
    .save = true,
    .must_exist = false,
};
const FileDialogSettings Tmainform::OpenDialog1{
    .title = QStringLiteral("Select banner file"),
    .filter = QStringLiteral("NFO Files (*.nfo);;Text Files (*.txt);;All Files (*)"),
    .initial_file = QStringLiteral("*.nfo"),
    .default_suffix = QStringLiteral("nfo"),
    .save = false,
    .must_exist = true,
};
const FileDialogSettings Tmainform::OpenDialog2{
    .title = QStringLiteral("Select SFV File"),
    .filter = QStringLiteral("SFV Files (*.sfv);;") + ChecksumFilesFilter() +
              QStringLiteral(";;All Files (*)"),
    .initial_file = QStringLiteral("*.sfv"),
    .default_suffix = QString(),
    .save = false,
    .must_exist = true,
};
const FileDialogSettings Tmainform::OpenDialog3 = Tmainform::OpenDialog2;

Tmainform::Tmainform(WindowServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      run_progress_(services_.run_reports.get(), [this] { return isHidden() || isMinimized(); }),
      operation_lock_(new OperationLock(this)) {
  InitArtResources();
  // Before any control: Qt keeps the first interface it makes for a widget.
  InstallAccessibleInterfaces();
  BuildWindow();
  BuildIntroPanel();
  BuildCommandPanel();

  crc_hooks_.set_progress = [this](ProgressTarget target, int percent) {
    if (Gauge* gauge = GaugeFor(target)) SetGaugeProgress(gauge, percent);
    run_progress_.SetFilePercent(percent);
  };
  // Inside a file the window is repainted less often than between files.
  crc_hooks_.pump_messages = [this] {
    services_.pump.PumpDuringFile();
    if (closing_) throw ProgramClosing();
  };

  StartUpTimer = new QTimer(this);
  StartUpTimer->setInterval(100);
  StartUpTimer->setSingleShot(true);
  Form2 = new TForm2(this);
  NameControls();
  DescribeControls();
  ConnectHandlers();
  new FocusRing(this);
  StartUpTimer->start();
}

Tmainform::~Tmainform() = default;

void Tmainform::BuildWindow() {
  setWindowTitle(kApplicationTitle);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  SetColorInAllGroups(this, QPalette::Window, Qt::black);
  setAutoFillBackground(true);
  setFont(WindowFont());
  // The 16 x 16 image at its size; the larger sizes for docks and task switchers.
  QIcon icon(QStringLiteral(":/art/icon.png"));
  for (const int size : {32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/art/icons/%1.png").arg(size), QSize(size, size));
  }
  setWindowIcon(icon);
  if (const QScreen* shown_on = screen()) {
    move(shown_on->availableGeometry().center() - rect().center());
  }
}

void Tmainform::BuildIntroPanel() {
  IntroPanel = MakePanel(this, 0, 0, 689, 393);

  // The pictures lie on the panel's surface, below the mode panels made after them.
  IntroImage = MakePicture(IntroPanel, 176, 2, 513, 393, QStringLiteral(":/art/intro.png"));
  IntroImage->setScaledContents(true);
  IntroImage->setCursor(Qt::ArrowCursor);
  IntroImage2 = MakePicture(IntroPanel, 4, 4, 177, 393, QStringLiteral(":/art/side.png"));
  IntroImage2->setAlignment(Qt::AlignCenter);
  CorvaneBanner = new TriggerLabel(QAccessible::Link, IntroPanel);
  CorvaneBanner->setGeometry(8, 344, 169, 33);
  CorvaneBanner->setPixmap(
      ArtPixmap(QStringLiteral(":/art/banner.png"), CorvaneBanner->devicePixelRatio()));
  CorvaneBanner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  CorvaneBanner->setCursor(Qt::PointingHandCursor);

  SFV_Create_Panel = MakePanel(IntroPanel, 0, 0, 689, 393);
  Check_All_Panel = MakePanel(IntroPanel, 0, 0, 689, 393);
  Check_Single_Panel = MakePanel(IntroPanel, 0, 0, 689, 393);
  for (QWidget* panel : {SFV_Create_Panel, Check_All_Panel, Check_Single_Panel}) panel->hide();

  Gauge1 = MakeGauge(SFV_Create_Panel, 184, 256, 497, 25);
  Gauge2 = MakeGauge(Check_All_Panel, 184, 72, 497, 25);
  Gauge3 = MakeGauge(Check_Single_Panel, 208, 256, 473, 17);
}

// The controls carry their layout names, so tests and tools can find them.
void Tmainform::NameControls() {
  const std::pair<QObject*, const char*> names[] = {
      {this, "mainform"},
      {IntroPanel, "IntroPanel"},
      {IntroImage, "IntroImage"},
      {IntroImage2, "IntroImage2"},
      {CorvaneBanner, "CorvaneBanner"},
      {SFV_Create_Panel, "SFV_Create_Panel"},
      {Check_All_Panel, "Check_All_Panel"},
      {Check_Single_Panel, "Check_Single_Panel"},
      {CommandPanel, "CommandPanel"},
      {cmdLabel1, "cmdLabel1"},
      {cmdLabel2, "cmdLabel2"},
      {cmdLabel3, "cmdLabel3"},
      {Gauge1, "Gauge1"},
      {Gauge2, "Gauge2"},
      {Gauge3, "Gauge3"},
      {StartUpTimer, "StartUpTimer"},
      {Form2, "Form2"},
  };
  for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));
}

// What screen readers tell of the pictures: the texts they show.
void Tmainform::DescribeControls() {
  IntroImage->setAccessibleName(QStringLiteral("Zelvo"));
  IntroImage->setAccessibleDescription(
      QStringLiteral("Every byte of your release, accounted for."));
  IntroImage2->setAccessibleName(QStringLiteral("Zelvo v1.2"));
  IntroImage2->setAccessibleDescription(QStringLiteral(
      "Zelvo makes SFV files for your releases and checks them: each file is listed with its "
      "CRC-32, so a damaged or missing volume shows up at once. Choose a command below to begin. "
      "Updates and help: click the logo below."));
  CorvaneBanner->setAccessibleName(QStringLiteral("zelvo online"));
  CorvaneBanner->setAccessibleDescription(
      QStringLiteral("news, updates & help: opens %1").arg(QStringLiteral(ZELVO_WEB_PAGE)));
  CommandPanel->setAccessibleName(QStringLiteral("Commands"));
  // A mode panel is called as its command.
  SFV_Create_Panel->setAccessibleName(cmdLabel1->text());
  Check_All_Panel->setAccessibleName(cmdLabel2->text());
  Check_Single_Panel->setAccessibleName(cmdLabel3->text());
  Gauge1->setAccessibleName(QStringLiteral("Progress"));
  Gauge2->setAccessibleName(QStringLiteral("Progress"));
  Gauge3->setAccessibleName(QStringLiteral("Progress"));
}

void Tmainform::BuildCommandPanel() {
  // One pixel row above the bottom of IntroPanel, lying over it.
  CommandPanel = MakePanel(this, 0, 392, 689, 43);
  cmdLabel1 =
      MakeCommandLabel(CommandPanel, 8, 8, 185, 33, QStringLiteral("Create SFV File"), Qt::Key_1);
  cmdLabel2 = MakeCommandLabel(CommandPanel, 200, 8, 249, 33, QStringLiteral("Check Whole Release"),
                               Qt::Key_2);
  cmdLabel3 = MakeCommandLabel(CommandPanel, 456, 8, 225, 33,
                               QStringLiteral("Check Single File(s)"), Qt::Key_3);
}

void Tmainform::ConnectHandlers() {
  connect(StartUpTimer, &QTimer::timeout, this,
          [this] { Guarded([this] { StartUpTimerTimer(); }); });
  // Enter presses a focused push button in every window of the program.
  InstallButtonKeys(this);
  // Alt+1, Alt+2 and Alt+3 choose the commands of the strip.
  for (TriggerLabel* label : {cmdLabel1, cmdLabel2, cmdLabel3}) {
    auto* shortcut = new QShortcut(label->shortcut(), this);
    connect(shortcut, &QShortcut::activated, label, &TriggerLabel::Trigger);
  }
  const struct {
    TriggerLabel* label;
    void (Tmainform::*handler)();
  } triggers[] = {{cmdLabel1, &Tmainform::cmdLabel1Click},
                  {cmdLabel2, &Tmainform::cmdLabel2Click},
                  {cmdLabel3, &Tmainform::cmdLabel3Click},
                  {CorvaneBanner, &Tmainform::CorvaneBannerClick}};
  for (const auto& trigger : triggers) {
    trigger.label->installEventFilter(this);
    connect(trigger.label, &TriggerLabel::triggered, this, [this, handler = trigger.handler] {
      Guarded([this, handler] { (this->*handler)(); });
    });
  }
  for (QWidget* control : {static_cast<QWidget*>(CommandPanel), static_cast<QWidget*>(IntroImage),
                           static_cast<QWidget*>(IntroImage2), static_cast<QWidget*>(CorvaneBanner),
                           SFV_Create_Panel, Check_All_Panel}) {
    InstallGlowReset(control);
  }
}

Gauge* Tmainform::GaugeFor(ProgressTarget target) const {
  switch (target) {
    case ProgressTarget::kCreateBar:
      return Gauge1;
    case ProgressTarget::kCheckReleaseBar:
      return Gauge2;
    case ProgressTarget::kCheckSingleBar:
      return Gauge3;
    default:
      return nullptr;
  }
}

bool Tmainform::ShowsIntro() const {
  return SFV_Create_Panel->isHidden() && Check_All_Panel->isHidden() &&
         Check_Single_Panel->isHidden();
}

void Tmainform::cmdLabel1Click() {
  ShowMode(SFV_Create_Panel, Check_All_Panel, Check_Single_Panel);
}

void Tmainform::cmdLabel2Click() {
  ShowMode(Check_All_Panel, SFV_Create_Panel, Check_Single_Panel);
}

void Tmainform::cmdLabel3Click() {
  ShowMode(Check_Single_Panel, SFV_Create_Panel, Check_All_Panel);
}

void Tmainform::ShowMode(QWidget* panel, QWidget* first_hidden, QWidget* second_hidden) {
  // The mode already shown, with the focus in it: the focus stays (an edit
  // left would complete its name as if the user had left it).
  const bool stays = !panel->isHidden() && panel->isAncestorOf(focusWidget());
  first_hidden->hide();
  second_hidden->hide();
  panel->show();
  panel->raise();
  if (stays) return;
  // The first control in the focus chain that Tab would reach: the modes
  // chain their controls in their tab order.
  for (QWidget* control = panel->nextInFocusChain(); control != panel;
       control = control->nextInFocusChain()) {
    if (panel->isAncestorOf(control) && (control->focusPolicy() & Qt::TabFocus) != 0 &&
        control->isEnabled() && control->isVisibleTo(panel)) {
      control->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void Tmainform::cmdLabel1MouseMove(int x, int y) {
  Glow(cmdLabel1, 1, cmdLabel2, cmdLabel3, x, y);
}
void Tmainform::cmdLabel2MouseMove(int x, int y) {
  Glow(cmdLabel2, 2, cmdLabel1, cmdLabel3, x, y);
}
void Tmainform::cmdLabel3MouseMove(int x, int y) {
  Glow(cmdLabel3, 3, cmdLabel1, cmdLabel2, x, y);
}

void Tmainform::Glow(QLabel* label, int label_index, QLabel* first_other, QLabel* second_other,
                     int x, int y) {
  Whiten(first_other);
  Whiten(second_other);
  const unsigned glow = GlowColor(label_index, x, y, label->width(), label->height());
  // Small changes are skipped, so small moves cause no repaint.
  if (GlowChanges(TextColorOf(label), glow)) SetTextColor(label, glow);
}

void Tmainform::ResetCommandGlow() {
  Whiten(cmdLabel1);
  Whiten(cmdLabel2);
  Whiten(cmdLabel3);
}

void Tmainform::CorvaneBannerClick() {
  if (services_.open_web_page) services_.open_web_page(QUrl(QStringLiteral(ZELVO_WEB_PAGE)));
}

void Tmainform::SetStartUp(StartUpSettings settings) {
  if (!settings.register_file_type) settings.register_file_type = start_up_.register_file_type;
  if (!settings.unregister_file_type) {
    settings.unregister_file_type = start_up_.unregister_file_type;
  }
  if (!settings.check_release) settings.check_release = start_up_.check_release;
  if (!settings.create_from) settings.create_from = start_up_.create_from;
  if (!settings.check_files) settings.check_files = start_up_.check_files;
  start_up_ = std::move(settings);
}

void Tmainform::StartUpTimerTimer() {
  StartUpTimer->stop();
  const StartUpAction action =
      DecideStartUp(start_up_.arguments, start_up_.start_directory,
                    [](const QByteArray& path) { return IsExistingFile(path.toStdString()); });
  switch (action.kind) {
    case StartUpAction::Nothing:
      return;
    case StartUpAction::Register: {
      const QStringList notes = start_up_.register_file_type();
      dialogs().ShowInfoBox(
          QStringLiteral("Windows Registry updated"),
          (QStringList{QStringLiteral("Zelvo has been associated with SFV files!")} + notes)
              .join(u'\n'),
          BoxOwner::FreeStanding);
      return;
    }
    case StartUpAction::CheckRelease:
      if (start_up_.check_release) start_up_.check_release(action.path);
      return;
    case StartUpAction::Create:
      if (start_up_.create_from) start_up_.create_from(action.paths);
      return;
    case StartUpAction::CheckFiles:
      if (start_up_.check_files) start_up_.check_files(action.paths);
      return;
    case StartUpAction::Usage:
      dialogs().ShowInfoBox(QStringLiteral("Small hint :)"), action.problem,
                            BoxOwner::FreeStanding);
      return;
    case StartUpAction::Unregister:
      start_up_.unregister_file_type();
      dialogs().ShowInfoBox(kApplicationTitle,
                            QStringLiteral("Zelvo is no longer the opener of SFV files."),
                            BoxOwner::FreeStanding);
      return;
    case StartUpAction::ShowFile:
      break;
  }
  Form2->ShowFile(action.argument, LoadViewerText(action.path, action.argument));
  Form2->exec();
  // The check gets the resolved path, so it does not depend on the current folder.
  if (Form2->ViewerCheckRequested == 1) start_up_.check_release(action.path);
}

void Tmainform::TrayIconClick() {
  if (tray_restore_) tray_restore_();
}

void Tmainform::PumpMessages() {
  services_.pump.Pump();
  if (closing_) throw ProgramClosing();
}

void Tmainform::closeEvent(QCloseEvent* event) {
  // A run going on must not read on unseen and write its SFV after the window
  // is gone: its next pump ends it, and its temporary SFV is removed on the way out.
  closing_ = true;
  QWidget::closeEvent(event);
}

void Tmainform::InstallGlowReset(QWidget* control) {
  QList<QWidget*> targets{control};
  if (auto* scroll_area = qobject_cast<QAbstractScrollArea*>(control)) {
    targets.append(scroll_area->viewport());
  }
  for (QWidget* target : targets) {
    target->setProperty(kGlowResetProperty, true);
    target->setMouseTracking(true);
    target->installEventFilter(this);
  }
}

void Tmainform::Guarded(const std::function<void()>& handler) {
  RunHandler(services_.dialogs, handler);
}

unsigned Tmainform::TextColorOf(const QLabel* label) {
  return ToColorRef(label->palette().color(QPalette::WindowText));
}

bool Tmainform::eventFilter(QObject* watched, QEvent* event) {
  if (HandleLabelEvent(watched, event)) return false;
  if (IsGlowReset(watched, event)) Guarded([this] { ResetCommandGlow(); });
  return false;
}

bool Tmainform::HandleLabelEvent(QObject* watched, QEvent* event) {
  if (watched == CorvaneBanner && IsLeftClick(CorvaneBanner, event)) {
    CorvaneBanner->Trigger();
    return true;
  }
  const struct {
    TriggerLabel* label;
    void (Tmainform::*move)(int, int);
  } commands[] = {
      {cmdLabel1, &Tmainform::cmdLabel1MouseMove},
      {cmdLabel2, &Tmainform::cmdLabel2MouseMove},
      {cmdLabel3, &Tmainform::cmdLabel3MouseMove},
  };
  for (const auto& command : commands) {
    if (watched != command.label) continue;
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      Guarded([&] { (this->*command.move)(at.x(), at.y()); });
    } else if (IsLeftClick(command.label, event)) {
      command.label->Trigger();
    }
    return true;
  }
  return false;
}

// A mouse move over a control of the reset table itself; moves that reach it
// from one of its children (a label or a list inside a panel) do not count.
bool Tmainform::IsGlowReset(QObject* watched, QEvent* event) const {
  if (event->type() != QEvent::MouseMove || !watched->property(kGlowResetProperty).toBool()) {
    return false;
  }
  const auto* control = static_cast<const QWidget*>(watched);
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  return control->childAt(at) == nullptr;
}

}  // namespace zelvo::desk
