#include "window/mainform.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <utility>

#include "window/app_title.h"
#include "window/art_pixmap.h"
#include "window/button_keys.h"
#include "window/colors.h"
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
QLabel* MakeCommandLabel(QWidget* parent, int left, int top, int width, int height,
                         const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(left, top, width, height);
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
    .filter = QStringLiteral("SFV Files (*.sfv);;All Files (*)"),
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
  ConnectHandlers();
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
  CorvaneBanner = MakePicture(IntroPanel, 8, 344, 169, 33, QStringLiteral(":/art/banner.png"));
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

void Tmainform::BuildCommandPanel() {
  // One pixel row above the bottom of IntroPanel, lying over it.
  CommandPanel = MakePanel(this, 0, 392, 689, 43);
  cmdLabel1 = MakeCommandLabel(CommandPanel, 8, 8, 185, 33, QStringLiteral("Create SFV File"));
  cmdLabel2 =
      MakeCommandLabel(CommandPanel, 200, 8, 249, 33, QStringLiteral("Check Whole Release"));
  cmdLabel3 =
      MakeCommandLabel(CommandPanel, 456, 8, 225, 33, QStringLiteral("Check Single File(s)"));
}

void Tmainform::ConnectHandlers() {
  connect(StartUpTimer, &QTimer::timeout, this,
          [this] { Guarded([this] { StartUpTimerTimer(); }); });
  // Enter presses a focused push button in every window of the program.
  InstallButtonKeys(this);
  // Alt+1, Alt+2 and Alt+3 choose the modes of the command strip's labels.
  const struct {
    Qt::Key key;
    void (Tmainform::*click)();
  } mode_keys[] = {{Qt::Key_1, &Tmainform::cmdLabel1Click},
                   {Qt::Key_2, &Tmainform::cmdLabel2Click},
                   {Qt::Key_3, &Tmainform::cmdLabel3Click}};
  for (const auto& mode_key : mode_keys) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | mode_key.key), this);
    connect(shortcut, &QShortcut::activated, this,
            [this, click = mode_key.click] { Guarded([this, click] { (this->*click)(); }); });
  }
  for (QLabel* label : {cmdLabel1, cmdLabel2, cmdLabel3, CorvaneBanner}) {
    label->installEventFilter(this);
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
  Check_All_Panel->hide();
  Check_Single_Panel->hide();
  SFV_Create_Panel->show();
  SFV_Create_Panel->raise();
}

void Tmainform::cmdLabel2Click() {
  SFV_Create_Panel->hide();
  Check_Single_Panel->hide();
  Check_All_Panel->show();
  Check_All_Panel->raise();
}

void Tmainform::cmdLabel3Click() {
  SFV_Create_Panel->hide();
  Check_All_Panel->hide();
  Check_Single_Panel->show();
  Check_Single_Panel->raise();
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
    Guarded([this] { CorvaneBannerClick(); });
    return true;
  }
  const struct {
    QLabel* label;
    void (Tmainform::*click)();
    void (Tmainform::*move)(int, int);
  } commands[] = {
      {cmdLabel1, &Tmainform::cmdLabel1Click, &Tmainform::cmdLabel1MouseMove},
      {cmdLabel2, &Tmainform::cmdLabel2Click, &Tmainform::cmdLabel2MouseMove},
      {cmdLabel3, &Tmainform::cmdLabel3Click, &Tmainform::cmdLabel3MouseMove},
  };
  for (const auto& command : commands) {
    if (watched != command.label) continue;
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      Guarded([&] { (this->*command.move)(at.x(), at.y()); });
    } else if (IsLeftClick(command.label, event)) {
      Guarded([&] { (this->*command.click)(); });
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
