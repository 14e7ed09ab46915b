// The twelve skins: readable colours, dark and light looks where expected, run-time switching that
// open windows follow, the fallback for unknown numbers, and widget sizes that stay those of
// plain Fusion so that the window layout holds in every skin.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QtTest>
#include <climits>
#include <cmath>
#include <memory>

#include "Skins.h"

using namespace tessarik::gui;

namespace {

// Checks the skin module across all kSkinCount skins by applying each one to the running
// application and inspecting palettes, style sheets and grabbed pixels. Luminance and Contrast
// compute the WCAG relative-luminance contrast ratio used for the readability thresholds.
// StrongestContrast and ShowsColour scan a rectangle of a grabbed image for glyph pixels, and
// IsSkinStyle tells the skins' style from plain Fusion by the etched-text hint. SampleWindow
// builds one of each restyled widget so SizeHints can record preferred sizes under Fusion and
// compare them under each skin. ApplySkin changes application-wide state, so each test applies the
// skin it needs first.
double Luminance(const QColor& colour) {
  // Converts an sRGB channel to linear light: values up to 0.04045 are scaled down linearly,
  // larger ones go through the 2.4 power curve.
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The ratio is 1 for equal colours and 21 for black on white: (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString Describe(const QColor& a, const QColor& b) {
  return QString("%1 on %2: %3:1").arg(a.name(), b.name()).arg(Contrast(a, b), 0, 'f', 2);
}

// The highest contrast between `background` and any pixel of `rect` in `image`: the solid core of
// the glyphs drawn there.
double StrongestContrast(const QImage& image, const QRect& rect, const QColor& background) {
  // Starts at 1, the ratio of a colour with itself, so an empty or off-image rectangle yields 1
  // and fails any threshold above it.
  double strongest = 1.0;
  // Clipping keeps pixelColor inside the image when a widget rectangle reaches past the grab.
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      strongest = std::max(strongest, Contrast(image.pixelColor(x, y), background));
    }
  }
  return strongest;
}

// Whether some pixel of `rect` is `colour` (glyph cores are drawn in the pen colour itself).
bool ShowsColour(const QImage& image, const QRect& rect, const QColor& colour) {
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) <= 6 && std::abs(pixel.green() - colour.green()) <= 6 &&
          std::abs(pixel.blue() - colour.blue()) <= 6) {
        return true;
      }
    }
  }
  return false;
}

// The skins' own style draws disabled text flat, where Fusion etches it.
bool IsSkinStyle(const QStyle* style) { return style->styleHint(QStyle::SH_EtchDisabledText) == 0; }

// The kinds of widgets the skins restyle, in the states that draw differently.
std::unique_ptr<QMainWindow> SampleWindow() {
  // The unique_ptr owns the window. Each widget below is parented by the layout or setter it is
  // added to, so destroying the window frees all of them.
  auto window = std::make_unique<QMainWindow>();
  window->menuBar()->addMenu("&File")->addAction("Open");
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  auto* group = new QGroupBox("Quality");
  auto* grid = new QGridLayout(group);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setValue(40);
  auto* disabledSlider = new QSlider(Qt::Horizontal);
  disabledSlider->setEnabled(false);
  grid->addWidget(new QLabel("Cell size"), 0, 0);
  grid->addWidget(slider, 0, 1);
  grid->addWidget(disabledSlider, 1, 1);
  grid->addWidget(new QSlider(Qt::Vertical), 0, 2, 3, 1);
  auto* check = new QCheckBox("Blend tiles");
  check->setChecked(true);
  grid->addWidget(check, 2, 0);
  grid->addWidget(new QRadioButton("Round"), 2, 1);
  auto* combo = new QComboBox;
  combo->addItems({"Square tiles", "Round tiles"});
  grid->addWidget(combo, 3, 0, 1, 2);
  grid->addWidget(new QLineEdit("1200"), 4, 0, 1, 2);
  layout->addWidget(group);
  auto* tabs = new QTabWidget;
  tabs->addTab(new QLabel("Options"), "Quality");
  tabs->addTab(new QWidget, "Colours");
  layout->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  auto* toggle = new QPushButton("Create the mosaic");
  toggle->setCheckable(true);
  toggle->setChecked(true);
  buttons->addWidget(ok);
  buttons->addWidget(toggle);
  layout->addLayout(buttons);
  layout->addWidget(new QProgressBar);
  window->setCentralWidget(central);
  window->statusBar()->addWidget(new QLabel("Ready"));
  return window;
}

// The preferred sizes of a window and of everything in it.
std::vector<std::pair<QWidget*, QSize>> SizeHints(QWidget& root) {
  // The root comes first, followed by every descendant widget found recursively, each paired with
  // its hint at this moment.
  std::vector<std::pair<QWidget*, QSize>> sizes{{&root, root.sizeHint()}};
  for (QWidget* child : root.findChildren<QWidget*>()) sizes.emplace_back(child, child->sizeHint());
  return sizes;
}

}  // namespace

class SkinsTest : public QObject {
  Q_OBJECT

 private slots:
  void everySkin_data() {
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    const struct {
      const char* name;
      bool dark;
    } expected[] = {{"Bionix", false},     {"Gamestyle", true},   {"iMetal dark", true}, {"IPX", false},
                    {"Optima", false},     {"Fine vector", false}, {"VisionEx", false},   {"Cooller", false},
                    {"2010 Black", true},  {"iMetal", false},     {"Mercury", false},    {"Smart style", false}};
    // Keeps the table in step with kSkinCount: one row per skin, by index.
    QCOMPARE(int(std::size(expected)), kSkinCount);
    for (int skin = 0; skin < kSkinCount; ++skin) {
      QTest::newRow(expected[skin].name) << skin << expected[skin].name << expected[skin].dark;
    }
  }
  // Each skin applies as a whole and its text is readable: 4.5:1 for normal text, disabled text
  // greyed yet legible, the window dark or light as the skin's character says.
  void everySkin() {
    QFETCH(int, skin);
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QCOMPARE(QString(SkinNames()[skin]), name);
    QCOMPARE(ApplySkin(*qApp, skin), skin);
    QCOMPARE(AppliedSkin(), skin);
    QCOMPARE(qApp->styleSheet(), SkinStyleSheet(skin));
    QVERIFY(!qApp->styleSheet().isEmpty());
    QVERIFY(IsSkinStyle(QApplication::style()));

    const QPalette palette = QApplication::palette();
    const QPalette expected = SkinPalette(skin);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
      QCOMPARE(palette.color(role), expected.color(role));
    }
    // The button face colour reported to other code must follow the applied palette.
    QCOMPARE(ButtonFaceColor(), palette.color(QPalette::Button));

    const struct {
      QPalette::ColorRole text, background;
      bool greyedWhenDisabled;
    } pairs[] = {{QPalette::WindowText, QPalette::Window, true},
                 {QPalette::Text, QPalette::Base, true},
                 {QPalette::ButtonText, QPalette::Button, true},
                 {QPalette::HighlightedText, QPalette::Highlight, false},
                 {QPalette::ToolTipText, QPalette::ToolTipBase, false},
                 {QPalette::Link, QPalette::Base, false}};
    // Each active text colour needs 4.5:1 on its background. For the first three pairs, disabled
    // text must also stay at or above 2.5:1 and at most 0.6 times the active ratio; for example,
    // active 10:1 allows disabled between 2.5:1 and 6:1.
    for (const auto& pair : pairs) {
      const QColor text = palette.color(QPalette::Active, pair.text);
      const QColor background = palette.color(QPalette::Active, pair.background);
      QVERIFY2(Contrast(text, background) >= 4.5, qPrintable(Describe(text, background)));
      if (!pair.greyedWhenDisabled) continue;
      const QColor greyed = palette.color(QPalette::Disabled, pair.text);
      const double greyedContrast = Contrast(greyed, palette.color(QPalette::Disabled, pair.background));
      QVERIFY2(greyedContrast >= 2.5 && greyedContrast <= 0.6 * Contrast(text, background),
               qPrintable("disabled " + Describe(greyed, background)));
    }

    QCOMPARE(SkinIsDark(skin), dark);
    const double lightness = palette.color(QPalette::Window).lightnessF();
    // HSL lightness of the window must be under 0.35 for a dark skin and over 0.6 for a light one,
    // so 0.35 to 0.6 suits neither.
    QVERIFY2(dark ? lightness < 0.35 : lightness > 0.6, qPrintable(QString::number(lightness)));
  }

  // The status panel over the painted status bar, in the colours the main window gives it: green
  // (0, 128, 0) while busy and black otherwise in light skins, and always at least 4.5:1.
  void statusTextIsReadable_data() { everySkin_data(); }
  void statusTextIsReadable() {
    QFETCH(int, skin);
    QFETCH(bool, dark);
    ApplySkin(*qApp, skin);
    // Light skins use fixed colours. In dark skins the busy green must exceed red and blue by more
    // than 40, and the idle colour is the skin's window text.
    if (!dark) {
      QCOMPARE(StatusTextColor(true), QColor(0, 128, 0));
      QCOMPARE(StatusTextColor(false), QColor(Qt::black));
    } else {
      const QColor busy = StatusTextColor(true);
      QVERIFY2(busy.green() > busy.red() + 40 && busy.green() > busy.blue() + 40, qPrintable(busy.name()));
      QCOMPARE(StatusTextColor(false), SkinPalette(skin).color(QPalette::WindowText));
    }

    QMainWindow window;
    window.setCentralWidget(new QWidget);
    // Large bold capitals give solid glyph cores, so the strongest contrast in the label's
    // rectangle measures the text itself rather than antialiased edges.
    auto* panel = new QLabel("HHHH");
    QFont big = panel->font();
    big.setPixelSize(24);
    big.setBold(true);
    panel->setFont(big);
    window.statusBar()->addWidget(panel);
    window.resize(300, 200);
    window.show();
    for (const bool busy : {true, false}) {
      QPalette palette = panel->palette();
      palette.setColor(QPalette::WindowText, StatusTextColor(busy));
      panel->setPalette(palette);
      const QImage shot = window.grab().toImage();
      const QRect bar = window.statusBar()->geometry();
      // The background is sampled 30 px in from the status bar's right end, away from the panel
      // added at its left.
      const QColor background = shot.pixelColor(bar.right() - 30, bar.center().y());
      // The panel's rectangle in window coordinates, matching the grabbed image.
      const QRect text(panel->mapTo(&window, QPoint(0, 0)), panel->size());
      QVERIFY2(ShowsColour(shot, text, StatusTextColor(busy)), qPrintable(StatusTextColor(busy).name()));
      QVERIFY2(StrongestContrast(shot, text, background) >= 4.5,
               qPrintable(Describe(StatusTextColor(busy), background)));
    }
  }

  // Group-box titles are drawn in the skin's accent colour: it must read like text.
  void groupBoxTitleIsReadable_data() { everySkin_data(); }
  void groupBoxTitleIsReadable() {
    QFETCH(int, skin);
    ApplySkin(*qApp, skin);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* group = new QGroupBox("HHHH");
    QFont big = group->font();
    big.setPixelSize(24);
    big.setBold(true);
    group->setFont(big);
    (new QVBoxLayout(group))->addWidget(new QWidget);
    layout->addWidget(group);
    window.resize(300, 120);
    window.show();
    const QImage shot = window.grab().toImage();
    const QColor background = SkinPalette(skin).color(QPalette::Window);
    // The grab must show the skin's window colour at (1, 1), so the skin has reached the widget
    // before the title is measured.
    QCOMPARE(shot.pixelColor(1, 1), background);
    // The title band is the group's top strip, one font height tall and the group's full width.
    const QRect title(group->pos(), QSize(group->width(), QFontMetrics(big).height()));
    const double contrast = StrongestContrast(shot, title, background);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
  }

  // Check boxes and radio buttons keep a visible outline in every skin (Fusion's own outline is
  // the window colour darkened, which disappears on a dark window).
  void indicatorsAreOutlined_data() { everySkin_data(); }
  void indicatorsAreOutlined() {
    QFETCH(int, skin);
    ApplySkin(*qApp, skin);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* check = new QCheckBox("Blend");
    auto* radio = new QRadioButton("Round");
    layout->addWidget(check);
    layout->addWidget(radio);
    window.show();
    const QImage shot = window.grab().toImage();
    const QColor background = SkinPalette(skin).color(QPalette::Window);
    // Only 1.5:1 is required: the indicator outline just has to show against the window, not read
    // like text.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{check, radio}) {
      QStyleOptionButton option;
      option.initFrom(button);
      const QStyle::SubElement element =
          button == check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
      // The indicator rectangle comes from the button's current style, so it follows the applied
      // skin's metrics.
      const QRect indicator = button->style()->subElementRect(element, &option, button);
      const QRect onWindow(button->mapTo(&window, indicator.topLeft()), indicator.size());
      const double contrast = StrongestContrast(shot, onWindow, background);
      QVERIFY2(contrast >= 1.5, qPrintable(QString("%1: %2").arg(button->text()).arg(contrast)));
    }
  }

  // Open windows follow a skin change at run time; a colour a widget set for itself survives.
  void switchingSkinsRestylesOpenWindows() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Start");
    auto* panel = new QLabel("Busy");
    layout->addWidget(button);
    layout->addWidget(panel);
    window.resize(200, 100);
    window.show();

    // Per the table in everySkin_data, skin 2 is dark and skin 9 is light, so this switch crosses
    // from one look to the other.
    ApplySkin(*qApp, 2);
    QApplication::processEvents();
    QPalette own = panel->palette();
    own.setColor(QPalette::WindowText, StatusTextColor(true));
    // The panel's own WindowText is set under the first skin and must survive the switch, while
    // its inherited Window role follows the new skin.
    panel->setPalette(own);
    const QColor darkWindow = SkinPalette(2).color(QPalette::Window);
    QCOMPARE(window.palette().color(QPalette::Window), darkWindow);
    QCOMPARE(button->palette().color(QPalette::Button), SkinPalette(2).color(QPalette::Button));
    // Pixel (1, 1) of the grab checks the background actually painted, not only the palette value.
    QCOMPARE(window.grab().toImage().pixelColor(1, 1), darkWindow);

    ApplySkin(*qApp, 9);
    QApplication::processEvents();  // top-level windows take the new palette from the event loop
    const QColor lightWindow = SkinPalette(9).color(QPalette::Window);
    // The two window colours must differ, or the checks below would pass without any restyling.
    QVERIFY(lightWindow != darkWindow);
    QCOMPARE(window.palette().color(QPalette::Window), lightWindow);
    QCOMPARE(button->palette().color(QPalette::Button), SkinPalette(9).color(QPalette::Button));
    QCOMPARE(panel->palette().color(QPalette::Window), lightWindow);
    QCOMPARE(panel->palette().color(QPalette::WindowText), own.color(QPalette::WindowText));
    QCOMPARE(window.grab().toImage().pixelColor(1, 1), lightWindow);
  }

  void outOfRangeTakesOptima_data() {
    QTest::addColumn<int>("skin");
    QTest::newRow("-1") << -1;
    // kSkinCount is one past the last valid index.
    QTest::newRow("count") << kSkinCount;
    QTest::newRow("large") << 1000;
    QTest::newRow("lowest") << INT_MIN;
  }
  void outOfRangeTakesOptima() {
    QFETCH(int, skin);
    ApplySkin(*qApp, 0);
    // Every out-of-range number resolves to skin 4 and returns it as the skin applied. Skin 0 is
    // applied first so the change is observable.
    QCOMPARE(ApplySkin(*qApp, skin), 4);
    QCOMPARE(AppliedSkin(), 4);
    QCOMPARE(QString(SkinNames()[4]), QString("Optima"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), SkinPalette(4).color(QPalette::Window));
    QCOMPARE(qApp->styleSheet(), SkinStyleSheet(4));
    // The query functions give skin 4's results for the same out-of-range numbers, without
    // applying anything.
    QVERIFY(SkinPalette(skin) == SkinPalette(4));
    QCOMPARE(SkinStyleSheet(skin), SkinStyleSheet(4));
    QCOMPARE(SkinIsDark(skin), false);
  }

  void skinsArePairwiseDistinct() {
    // Visits each unordered pair once with a < b. Two palettes count as distinct when at least one
    // of the window, button and highlight colours differs, and style sheets and names must always
    // differ.
    for (int a = 0; a < kSkinCount; ++a) {
      for (int b = a + 1; b < kSkinCount; ++b) {
        const QPalette pa = SkinPalette(a);
        const QPalette pb = SkinPalette(b);
        const bool differ = pa.color(QPalette::Window) != pb.color(QPalette::Window) ||
                            pa.color(QPalette::Button) != pb.color(QPalette::Button) ||
                            pa.color(QPalette::Highlight) != pb.color(QPalette::Highlight);
        QVERIFY2(differ, qPrintable(QString("%1 and %2").arg(SkinNames()[a], SkinNames()[b])));
        QVERIFY(SkinStyleSheet(a) != SkinStyleSheet(b));
        QVERIFY(QString(SkinNames()[a]) != QString(SkinNames()[b]));
      }
    }
  }

  // The window layout is designed for plain Fusion: no skin may change a widget's preferred size
  // by more than a few pixels (push buttons keep Fusion's minimum width, for one).
  void sizesStayThoseOfFusion() {
    // Plain Fusion, with no sheet and its standard palette, is set up first to record the
    // reference sizes.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
    QVERIFY(!IsSkinStyle(QApplication::style()));
    const std::unique_ptr<QMainWindow> window = SampleWindow();
    window->show();
    // Hints are recorded once under Fusion; the same widget pointers are then asked again under
    // each skin while the window stays open.
    const std::vector<std::pair<QWidget*, QSize>> fusion = SizeHints(*window);
    // Allows up to 4 px either way in each dimension: a Fusion hint of 80x30 passes anywhere from
    // 76x26 to 84x34.
    constexpr int kTolerance = 4;
    for (int skin = 0; skin < kSkinCount; ++skin) {
      ApplySkin(*qApp, skin);
      QVERIFY(IsSkinStyle(QApplication::style()));
      for (const auto& [widget, expected] : fusion) {
        const QSize size = widget->sizeHint();
        QVERIFY2(std::abs(size.width() - expected.width()) <= kTolerance &&
                     std::abs(size.height() - expected.height()) <= kTolerance,
                 qPrintable(QString("%1 in %2: %3x%4 instead of %5x%6")
                                .arg(widget->metaObject()->className(), SkinNames()[skin])
                                .arg(size.width())
                                .arg(size.height())
                                .arg(expected.width())
                                .arg(expected.height())));
      }
    }
  }
};

QTEST_MAIN(SkinsTest)
#include "SkinsTest.moc"
