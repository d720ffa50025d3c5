// The artwork on screens of higher pixel density: each picture has its twice-size
// drawing, the loader takes it above a ratio of 1, and the window's pictures are
// sharp at the screen's ratio (run once as it is and once at QT_SCALE_FACTOR=2).
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <cmath>

#include "mode_test_window.h"
#include "window/art_pixmap.h"

static void InitArt() {
  Q_INIT_RESOURCE(art);
}

namespace zelvo::desk {
namespace {

// The mean difference of two pictures of one size, over every channel, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
  const QImage one = a.convertToFormat(QImage::Format_ARGB32);
  const QImage two = b.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      const QRgb p = one.pixel(x, y);
      const QRgb q = two.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return sum / (4.0 * one.width() * one.height());
}

}  // namespace

class ArtTest : public QObject, testing::ModeTestWindow {
  Q_OBJECT
 private slots:
  void initTestCase() { InitArt(); }
  void largePictures_data();
  void largePictures();
  void artPixmap_data();
  void artPixmap();
  void windowPictures();
};

void ArtTest::largePictures_data() {
  QTest::addColumn<QString>("name");
  for (const char* name : {"intro", "side", "banner", "hint_create", "hint_check_release",
                           "hint_check_single", "tray_icon"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

// Twice the size, and the same picture: both brought down to an eighth of the 1x
// size, where the finer drawing of text and lines no longer shows, they are alike
// (two different hint cards differ by more than 9 there, a card and its own
// larger drawing by about 6 at most).
void ArtTest::largePictures() {
  QFETCH(QString, name);
  const QImage small =
      QImage(QStringLiteral(":/art/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
  const QImage large =
      QImage(QStringLiteral(":/art/%1@2x.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
  QVERIFY(!small.isNull() && !large.isNull());
  QCOMPARE(large.size(), small.size() * 2);
  const QSize coarse = small.size() / 8;
  const auto down = [&](const QImage& image) {
    return image.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  const double difference = MeanDifference(down(small), down(large));
  QVERIFY2(difference < 7.5, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

void ArtTest::artPixmap_data() {
  QTest::addColumn<QString>("resource");
  QTest::addColumn<qreal>("ratio");
  QTest::addColumn<QSize>("pixels");  // the pixmap's own size
  QTest::addColumn<qreal>("pixmap_ratio");
  const QString intro = QStringLiteral(":/art/intro.png");  // 503 x 377
  QTest::newRow("1") << intro << 1.0 << QSize(503, 377) << 1.0;
  QTest::newRow("2: the larger picture as it is") << intro << 2.0 << QSize(1006, 754) << 2.0;
  QTest::newRow("1.5: the larger one brought down") << intro << 1.5 << QSize(755, 566) << 1.5;
  QTest::newRow("1.25") << intro << 1.25 << QSize(629, 471) << 1.25;
  QTest::newRow("3: the larger one brought up") << intro << 3.0 << QSize(1509, 1131) << 3.0;
  QTest::newRow("below 1: the picture itself") << intro << 0.5 << QSize(503, 377) << 1.0;
  // The window icon has sizes of its own, no larger drawing.
  QTest::newRow("no larger picture")
      << QStringLiteral(":/art/icon.png") << 2.0 << QSize(16, 16) << 1.0;
}

void ArtTest::artPixmap() {
  QFETCH(QString, resource);
  QFETCH(qreal, ratio);
  QFETCH(QSize, pixels);
  QFETCH(qreal, pixmap_ratio);
  const QPixmap pixmap = ArtPixmap(resource, ratio);
  QCOMPARE(pixmap.size(), pixels);
  QCOMPARE(pixmap.devicePixelRatio(), pixmap_ratio);
}

// Every picture of the window and its modes is given at the screen's ratio and
// covers the size of its 1x drawing.
void ArtTest::windowPictures() {
  QVERIFY(OpenWindow(QStringLiteral("art")));
  const qreal ratio = form_->devicePixelRatio();
  if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
    QCOMPARE(ratio, factor.toDouble());
  }
  const std::pair<const char*, const char*> pictures[] = {
      {"IntroImage", "intro"},          {"IntroImage2", "side"},
      {"CorvaneBanner", "banner"},      {"SFVcreateHintImage", "hint_create"},
      {"Image1", "hint_check_release"}, {"Image2", "hint_check_single"},
  };
  for (const auto& [label_name, art] : pictures) {
    const auto* label = form_->findChild<QLabel*>(QString::fromLatin1(label_name));
    QVERIFY2(label != nullptr, label_name);
    const QPixmap pixmap = label->pixmap();
    const QSize small = QImage(QStringLiteral(":/art/%1.png").arg(art)).size();
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), small);
  }
  CloseWindow();
}

}  // namespace zelvo::desk

QTEST_MAIN(zelvo::desk::ArtTest)
#include "test_art.moc"
