/*
 * Lays out the wizard's three steps as collapsible sections built from controls the binder already
 * holds, followed by the bold ready label and the start-mode boxes. A click on a section title
 * reports the section's name through the click callback. Refresh reads the rolled-up flags from
 * the program's window state and the section captions from its controls. From these it sets each
 * title's text and arrow and shows or hides each body. It runs once at construction, and must run
 * again after those values change.
 */
#include "WizardPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ControlBinder.h"
#include "job/Program.h"

namespace tessarik::gui {

namespace {

// The controls of each step: a question label spans the width; a slider has its value beside it.
struct StepLayout {
  // This is the title button's object name, and with "Body" appended, the body widget's name.
  const char* section;
  // Each row holds one or two control names looked up in the binder. The first is the wide widget;
  // a second is the value shown beside it.
  std::vector<std::vector<const char*>> rows;
};
const StepLayout kSteps[] = {
    {"Step1Panel", {{"Label9"}, {"WizSourceBtn"}}},
    {"Step2Panel", {{"Label3"}, {"WizCellsizeBar", "WizSizeLbl"}, {"Label5"}, {"WizAmountBar", "WizAmountLbl"}}},
    {"Step3Panel", {{"Label12"}, {"WizBlendBar", "WizBlendLbl"}, {"Label13"}, {"WizColBar", "WizColLbl"}}},
};
// Each value label gets at least this width, so the values form an even column across rows.
constexpr int kValueWidth = 72;

}  // namespace

WizardPanel::WizardPanel(Program& program, ControlBinder& binder, std::function<void(const std::string&)> click,
                         QWidget* parent)
    : QWidget(parent), program_(program) {
  setObjectName("WizPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  for (size_t step = 0; step < 3; ++step) {
    const StepLayout& steps = kSteps[step];
    // The section is its title button and its body, one under the other.
    auto* title = new QToolButton;
    title->setObjectName(steps.section);
    title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setAutoRaise(false);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The lambda copies the callback and the section name, so a click does not depend on the loop
    // variables.
    connect(title, &QToolButton::clicked, this, [click, name = std::string(steps.section)] { click(name); });
    layout->addWidget(title);

    auto* body = new QWidget;
    body->setObjectName(QString(steps.section) + "Body");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 4, 4, 8);
    for (const auto& row : steps.rows) {
      QWidget* first = binder.Widget(row.front());
      if (auto* label = qobject_cast<QLabel*>(first)) label->setWordWrap(true);
      if (row.size() == 1) {
        // A single label fills the row so it can wrap. Any other single widget, such as the source
        // button, keeps its own size at the left.
        bodyLayout->addWidget(first, 0, qobject_cast<QLabel*>(first) ? Qt::Alignment() : Qt::AlignLeft);
        continue;
      }
      auto* line = new QHBoxLayout;
      // The slider takes the row's spare width, and the value keeps its own.
      line->addWidget(first, 1);
      QWidget* value = binder.Widget(row[1]);
      value->setMinimumWidth(kValueWidth);
      line->addWidget(value);
      bodyLayout->addLayout(line);
    }
    layout->addWidget(body);
    // Index step matches state.rolledUp[step] and the section order used in Refresh.
    titles_[step] = title;
    bodies_[step] = body;
  }

  auto* ready = qobject_cast<QLabel*>(binder.Widget("Step4Lbl"));
  ready->setWordWrap(true);
  ready->setAlignment(Qt::AlignCenter);
  QFont bold = ready->font();
  bold.setBold(true);
  ready->setFont(bold);
  layout->addSpacing(6);
  layout->addWidget(ready);
  // The stretch takes spare height, so the start-mode boxes sit at the bottom of the panel.
  layout->addStretch(1);

  // The start mode: the wizard or the option tabs at the next start.
  auto* mode = new QHBoxLayout;
  mode->addWidget(binder.Widget("WizBox"));
  mode->addWidget(binder.Widget("NormalBox"));
  mode->addStretch(1);
  layout->addLayout(mode);
  Refresh();
}

void WizardPanel::Refresh() {
  const WizardState& state = program_.window.wizard;
  const WizardControls& w = program_.controls.wizard;
  const Panel* sections[3] = {&w.Step1Panel, &w.Step2Panel, &w.Step3Panel};
  for (size_t step = 0; step < 3; ++step) {
    const bool rolledUp = state.rolledUp[step];
    titles_[step]->setText(QString::fromStdString(sections[step]->caption).trimmed());
    // A right arrow marks a rolled-up section and a down arrow an open one.
    titles_[step]->setArrowType(rolledUp ? Qt::RightArrow : Qt::DownArrow);
    bodies_[step]->setVisible(!rolledUp);
  }
}

}  // namespace tessarik::gui
