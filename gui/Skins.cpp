#include "Skins.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace tessarik::gui {

namespace {

// The colours a skin is made from; every other colour of its palette and style sheet is derived.
struct SkinColours {
  const char* name;
  bool dark;
  QRgb window;
  QRgb text;             // window, view and button text
  QRgb base;             // views, edits, menus
  QRgb button;           // button faces, unselected tabs
  QRgb highlight;        // selections
  QRgb highlightedText;  // text on selections
  QRgb accent;           // group-box titles, slider fill, the selected tab's top edge, links
  QRgb bar;              // menu bar and status bar
  QRgb busy;             // status text while busy
  int radius;            // corner radius of buttons, group boxes and tabs, in pixels
};

// Light skins keep the status bar nearly white: the busy text's green (0, 128, 0) needs it for a
// contrast of 4.5:1.
constexpr QRgb kLightBusy = 0xff008000;

constexpr std::array<SkinColours, kSkinCount> kSkins = {{
    {"Bionix", false, 0xffe4ece8, 0xff16211c, 0xfffbfdfc, 0xffd3e3db, 0xff23775d, 0xffffffff, 0xff1d6b52,
     0xfff3f8f5, kLightBusy, 5},
    {"Gamestyle", true, 0xff22252b, 0xffe6e8ec, 0xff1a1c21, 0xff343841, 0xffe87a2e, 0xff141414, 0xfff0904a,
     0xff1a1c21, 0xff5fd35f, 3},
    {"iMetal dark", true, 0xff2d3035, 0xffe3e6ea, 0xff23262a, 0xff3d4148, 0xff3c6ea6, 0xffffffff, 0xff8fb4df,
     0xff24272b, 0xff6fcf7a, 4},
    {"IPX", false, 0xffe8ecf2, 0xff18202c, 0xffffffff, 0xffd8e0ea, 0xff2a66b3, 0xffffffff, 0xff1f5aa6,
     0xfff5f7fa, kLightBusy, 2},
    {"Optima", false, 0xffefefef, 0xff1c1c1c, 0xffffffff, 0xffe3e3e3, 0xff2f6db5, 0xffffffff, 0xff2a5f9e,
     0xfff7f7f7, kLightBusy, 3},
    {"Fine vector", false, 0xfff3f2f8, 0xff1f1d29, 0xffffffff, 0xffe4e1ef, 0xff5a48b5, 0xffffffff, 0xff4f3fa6,
     0xfffaf9fd, kLightBusy, 6},
    {"VisionEx", false, 0xffc8d2dc, 0xff0f1720, 0xfff5f8fa, 0xffb6c3d0, 0xff1d5a85, 0xffffffff, 0xff163f5e,
     0xfff2f5f8, kLightBusy, 4},
    {"Cooller", false, 0xffe1eff4, 0xff0e2a33, 0xffffffff, 0xffc8e3ec, 0xff17778f, 0xffffffff, 0xff125f73,
     0xfff4fafc, kLightBusy, 5},
    {"2010 Black", true, 0xff1c1c1c, 0xffececec, 0xff121212, 0xff2e2e2e, 0xffd4a62a, 0xff141414, 0xffe2b94a,
     0xff151515, 0xff66cc66, 3},
    {"iMetal", false, 0xffd8dbe0, 0xff14181d, 0xfffbfbfc, 0xffc7ccd3, 0xff46698e, 0xffffffff, 0xff34506e,
     0xfff3f4f6, kLightBusy, 4},
    {"Mercury", false, 0xffedeff1, 0xff1b1e21, 0xffffffff, 0xffdde1e5, 0xffa3303c, 0xffffffff, 0xff932a35,
     0xfff8f9fa, kLightBusy, 6},
    {"Smart style", false, 0xfff4f1ea, 0xff29241d, 0xfffffdf9, 0xffe6dfd1, 0xffa8561b, 0xffffffff, 0xff8f4916,
     0xfffbf9f5, kLightBusy, 5},
}};

int ValidSkin(int skin) { return skin >= 0 && skin < kSkinCount ? skin : kFallbackSkin; }

// `from` moved the fraction `t` of the way to `to`, channel by channel.
QColor Mix(const QColor& from, const QColor& to, double t) {
  const auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

double RelativeLuminance(const QColor& colour) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  double la = RelativeLuminance(a);
  double lb = RelativeLuminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// Disabled text: the text colour moved towards its background until the contrast is 3:1, so it
// reads as greyed out in every skin and stays legible.
QColor Greyed(const QColor& text, const QColor& background) {
  constexpr double kDisabledContrast = 3.0;
  double lo = 0.0;  // still above the target
  double hi = 1.0;  // the background itself
  for (int i = 0; i < 24; ++i) {
    const double mid = (lo + hi) / 2;
    (Contrast(Mix(text, background, mid), background) > kDisabledContrast ? lo : hi) = mid;
  }
  return Mix(text, background, lo);
}

// Borders of group boxes, tabs, menus and the slider handle.
QColor FrameColour(const SkinColours& s) { return Mix(QColor(s.window), QColor(s.text), s.dark ? 0.32 : 0.36); }

// A style hint only SkinStyle answers (with 1): tells whether it is the application's style, also
// from behind the style-sheet style that Qt puts in front of it.
constexpr auto kSkinStyleMarker = static_cast<QStyle::StyleHint>(QStyle::SH_CustomBase + 0x534b);

// Push buttons and combo-box faces with the skin's corner radius; everything else is Fusion's.
// Colours come from the option's palette, so the same style serves every skin.
class SkinStyle : public QProxyStyle {
 public:
  SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void SetRadius(int radius) { radius_ = radius; }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Disabled text is already greyed by the palette; an etched shadow under it only blurs it on
    // dark menus.
    if (hint == SH_EtchDisabledText) return 0;
    if (hint == kSkinStyleMarker) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    switch (element) {
      case PE_PanelButtonCommand:
        DrawButtonPanel(option, painter);
        return;
      case PE_IndicatorCheckBox:
      case PE_IndicatorRadioButton:
      case PE_FrameLineEdit:
      case PE_PanelMenu:
      case PE_FrameMenu:
        if (option->palette.color(QPalette::Window).lightnessF() < 0.5) {
          // Fusion outlines these (and pop-up menus) with the window colour darkened, which vanishes
          // on a dark window: hand it a window colour whose darkened shade is near the skin's frame
          // colour.
          if (const std::unique_ptr<QStyleOption> copy = CopyOption(element, option)) {
            const QColor window = copy->palette.color(QPalette::Window);
            QColor frame = Mix(window, copy->palette.color(QPalette::WindowText), 0.32);
            if (!(option->state & State_Enabled)) frame = Mix(frame, window, 0.4);
            copy->palette.setColor(QPalette::Window, frame.lighter(140));
            QProxyStyle::drawPrimitive(element, copy.get(), painter, widget);
            return;
          }
        }
        break;
      default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  // A copy of the option with its own palette, of the option type Fusion reads for `element`.
  static std::unique_ptr<QStyleOption> CopyOption(PrimitiveElement element, const QStyleOption* option) {
    if (element == PE_FrameLineEdit) {
      const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
      return frame != nullptr ? std::make_unique<QStyleOptionFrame>(*frame) : nullptr;
    }
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
      return std::make_unique<QStyleOptionButton>(*button);
    }
    return std::make_unique<QStyleOption>(*option);
  }

  void DrawButtonPanel(const QStyleOption* option, QPainter* painter) const {
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool down = option->state & (State_Sunken | State_On);
    const bool hover = enabled && (option->state & State_MouseOver);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const bool isDefault = button != nullptr && (button->features & QStyleOptionButton::DefaultButton);
    const bool focus = enabled && (option->state & State_HasFocus);
    const QColor buttonFace = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    const bool darkFace = buttonFace.lightnessF() < 0.5;

    // Pressed and checked buttons take a tint of the selection colour, so that a toggled tool
    // button reads as "on" in light and dark skins alike.
    QColor face = buttonFace;
    if (down && enabled) {
      face = Mix(darkFace ? face : face.darker(106), highlight, 0.22);
    } else if (hover) {
      face = darkFace ? face.lighter(118) : face.lighter(104);
    }
    QLinearGradient gradient(option->rect.topLeft(), option->rect.bottomLeft());
    gradient.setColorAt(0.0, down ? face : face.lighter(darkFace ? 112 : 106));
    gradient.setColorAt(1.0, down ? face : face.darker(darkFace ? 104 : 103));

    QColor border = Mix(buttonFace, palette.color(QPalette::ButtonText), darkFace ? 0.32 : 0.36);
    if (enabled && (hover || focus || isDefault || down)) border = highlight;
    if (!enabled) border = Mix(border, buttonFace, 0.4);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(border, 1.0));
    painter->setBrush(gradient);
    painter->drawRoundedRect(outline, radius_, radius_);
    if (focus || isDefault) {
      // A second, inner ring marks the button that Return or Space would press.
      QColor inner = highlight;
      inner.setAlpha(focus ? 110 : 60);
      painter->setPen(QPen(inner, 1.0));
      painter->setBrush(Qt::NoBrush);
      const int innerRadius = std::max(0, radius_ - 1);
      painter->drawRoundedRect(outline.adjusted(1, 1, -1, -1), innerRadius, innerRadius);
    }
    painter->restore();
  }

  int radius_ = 3;
};

// The style ApplySkin installed last.
QPointer<SkinStyle> installedStyle;
int appliedSkin = kFallbackSkin;

QString Css(const QColor& colour) { return colour.name(QColor::HexRgb); }

}  // namespace

const std::array<const char*, kSkinCount>& SkinNames() {
  static const std::array<const char*, kSkinCount> names = [] {
    std::array<const char*, kSkinCount> list{};
    for (int i = 0; i < kSkinCount; ++i) list[i] = kSkins[i].name;
    return list;
  }();
  return names;
}

bool SkinIsDark(int skin) { return kSkins[ValidSkin(skin)].dark; }

QPalette SkinPalette(int skin) {
  const SkinColours& s = kSkins[ValidSkin(skin)];
  const QColor window(s.window);
  const QColor text(s.text);
  const QColor base(s.base);
  const QColor button(s.button);
  const QColor highlight(s.highlight);
  const QColor accent(s.accent);

  QPalette palette;  // setColor without a group sets all three groups
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, Mix(base, button, 0.45));
  palette.setColor(QPalette::ToolTipBase, QColor(s.bar));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, Mix(text, base, 0.45));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, button.lighter(150));
  palette.setColor(QPalette::Midlight, button.lighter(125));
  palette.setColor(QPalette::Mid, button.darker(s.dark ? 125 : 150));
  palette.setColor(QPalette::Dark, button.darker(s.dark ? 150 : 200));
  palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, QColor(s.highlightedText));
  palette.setColor(QPalette::Link, accent);
  palette.setColor(QPalette::LinkVisited, Mix(accent, text, 0.35));

  palette.setColor(QPalette::Disabled, QPalette::WindowText, Greyed(text, window));
  palette.setColor(QPalette::Disabled, QPalette::Text, Greyed(text, base));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, Greyed(text, button));
  palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, Greyed(text, base));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, Mix(highlight, window, 0.55));
  palette.setColor(QPalette::Disabled, QPalette::Link, Greyed(accent, base));
  return palette;
}

QString SkinStyleSheet(int skin) {
  const SkinColours& s = kSkins[ValidSkin(skin)];
  const QColor window(s.window);
  const QColor text(s.text);
  const QColor button(s.button);
  const QColor accent(s.accent);
  const QColor frame = FrameColour(s);
  const QColor disabled = Greyed(text, window);

  // Colours only at the places that need them; sizes stay those of Fusion: one-pixel borders where
  // Fusion has its frames, the tabs' own paddings, the slider's groove and handle within its height.
  QString sheet = QStringLiteral(
      "QGroupBox { border: 1px solid {frame}; border-radius: {radius}px; margin-top: 1.1ex;"
      " padding: 1.1ex 2px 2px 2px; }\n"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0px 3px;"
      " color: {accent}; }\n"
      "QGroupBox::title:disabled { color: {disabled}; }\n"
      "QTabWidget::pane { border: 1px solid {frame}; border-radius: {radius}px; top: -1px; }\n"
      "QTabBar::tab { background-color: {tab}; border: 1px solid {frame}; padding: 4px 11px; }\n"
      "QTabBar::tab:top { border-bottom-color: {window}; border-top-left-radius: {radius}px;"
      " border-top-right-radius: {radius}px; }\n"
      "QTabBar::tab:bottom { border-top-color: {window}; border-bottom-left-radius: {radius}px;"
      " border-bottom-right-radius: {radius}px; }\n"
      "QTabBar::tab:top:!selected { margin-top: 2px; border-bottom-color: {frame}; }\n"
      "QTabBar::tab:bottom:!selected { margin-bottom: 2px; border-top-color: {frame}; }\n"
      "QTabBar::tab:selected { background-color: {window}; }\n"
      "QTabBar::tab:top:selected { border-top-color: {accent}; }\n"
      "QTabBar::tab:bottom:selected { border-bottom-color: {accent}; }\n"
      "QTabBar::tab:!selected:hover { background-color: {tabHover}; }\n"
      "QTabBar::tab:disabled { color: {disabled}; }\n"
      "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background-color: {groove}; }\n"
      "QSlider::groove:vertical { width: 4px; border-radius: 2px; background-color: {groove}; }\n"
      "QSlider::sub-page:horizontal { border-radius: 2px; background-color: {accent}; }\n"
      "QSlider::add-page:vertical { border-radius: 2px; background-color: {accent}; }\n"
      "QSlider::sub-page:horizontal:disabled, QSlider::add-page:vertical:disabled {"
      " background-color: {disabled}; }\n"
      "QSlider::handle:horizontal { width: 12px; margin: -5px 0px; border-radius: 7px; border: 1px solid {frame};"
      " background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {handleTop}, stop:1 {handleBottom}); }\n"
      "QSlider::handle:vertical { height: 12px; margin: 0px -5px; border-radius: 7px; border: 1px solid {frame};"
      " background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {handleTop}, stop:1 {handleBottom}); }\n"
      "QSlider::handle:hover, QSlider::handle:focus { border-color: {accent}; }\n"
      "QSlider::handle:disabled { border-color: {disabled}; background-color: {tab}; }\n"
      "QMenuBar { background-color: {bar}; }\n"
      "QMenuBar::item { background-color: transparent; }\n"
      "QMenuBar::item:selected, QMenuBar::item:pressed { background-color: {highlight};"
      " color: {highlightedText}; }\n"
      "QStatusBar { background-color: {bar}; }\n");

  const std::pair<const char*, QColor> colours[] = {
      {"{frame}", frame},
      {"{accent}", accent},
      {"{disabled}", disabled},
      {"{window}", window},
      {"{tab}", button},
      {"{tabHover}", Mix(button, window, 0.5).lighter(s.dark ? 115 : 103)},
      {"{groove}", Mix(button, text, s.dark ? 0.12 : 0.18)},
      {"{handleTop}", s.dark ? button.lighter(135) : QColor(s.base)},
      {"{handleBottom}", s.dark ? button.lighter(112) : button},
      {"{bar}", QColor(s.bar)},
      {"{highlight}", QColor(s.highlight)},
      {"{highlightedText}", QColor(s.highlightedText)},
  };
  for (const auto& [token, colour] : colours) sheet.replace(QLatin1String(token), Css(colour));
  sheet.replace(QLatin1String("{radius}"), QString::number(s.radius));
  return sheet;
}

int ApplySkin(QApplication& application, int skin) {
  skin = ValidSkin(skin);
  // Switching skins at run time keeps the one style object: replacing it would re-polish every
  // widget once more for nothing. Someone may have set another style in between, though.
  if (installedStyle.isNull() || QApplication::style()->styleHint(kSkinStyleMarker) != 1) {
    installedStyle = new SkinStyle;
    application.setStyle(installedStyle);
  }
  installedStyle->SetRadius(kSkins[skin].radius);
  // Colours the program gives single widgets through their palettes (coloured captions, the
  // status panel) must survive a change of style sheet; without propagation, Qt restores the
  // palette each widget had when the first style sheet reached it.
  if (!QCoreApplication::testAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles)) {
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
  }
  appliedSkin = skin;
  QApplication::setPalette(SkinPalette(skin));
  application.setStyleSheet(SkinStyleSheet(skin));
  return skin;
}

int AppliedSkin() { return appliedSkin; }

QColor ButtonFaceColor() { return QColor(kSkins[appliedSkin].button); }

QColor StatusTextColor(bool busy) {
  const SkinColours& s = kSkins[appliedSkin];
  if (busy) return QColor(s.busy);
  return s.dark ? QColor(s.text) : QColor(Qt::black);
}

}  // namespace tessarik::gui
