#include "MainWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ControlBinder.h"
#include "PictureView.h"
#include "dialogs/ProgressWindow.h"
#include "imaging/SourcePicture.h"
#include "ui/Program.h"

namespace tessarik::gui {

namespace {

// The option tabs as they are laid out: groups of rows; a row's first control takes the left,
// wide column and the others sit beside it (a slider's label, a check box's colour button); a row
// of one control spans both columns.
using OptionRow = std::vector<const char*>;
struct OptionGroup {
  const char* title;
  std::vector<OptionRow> rows;
};
struct OptionTab {
  const char* sheet;
  std::vector<OptionGroup> groups;
};

const std::vector<OptionTab>& OptionTabLayout() {
  static const std::vector<OptionTab> layout = {
      {"TabQuality",
       {{QT_TRANSLATE_NOOP("MainWindow", "Quality and size"),
         {{"AmountBar", "AmountLbl"},
          {"CellsizeBar", "CellsizeLbl"},
          {"DistBar", "DistLbl"},
          {"QBar", "QLbl"},
          {"MaskSizeBar", "Label51"},
          {"MethodBox"},
          {"PaperBox"},
          {"HighQBox"}}}}},
      {"TabColor",
       {{QT_TRANSLATE_NOOP("MainWindow", "Color correction"),
         {{"ColBox"},
          {"ColzBar", "Label6"},
          {"LumBox"},
          {"BlendBox"},
          {"BlendBar", "Label11"},
          {"BlurBox"},
          {"GridBox", "GridColorBtn"},
          {"BackgroundBox", "BackColorBtn"}}}}},
      {"TabMasks",
       {{QT_TRANSLATE_NOOP("MainWindow", "Masks and overlays"),
         {{"MaskBox"}, {"OverBox"}, {"MskCombo"}, {"MultiChk"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Resize and rotate"),
         {{"ResMaskBox"},
          {"RotMaskBox"},
          {"AlsoBox"},
          {"AngBar1", "AngLbl1"},
          {"AngBar2", "AngLbl2"},
          {"AngBar3", "AngLbl3"},
          {"AltBox"},
          {"QuartBox", "HalfBox"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Texture"), {{"TxtBox"}, {"TxtCombo"}, {"TransBar3"}, {"SizeBar3"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Shadow"),
         {{"ShadBox"}, {"ShadeSizeBar", "Label2"}, {"ShadeDepthBar", "Label1"}}}}},
      {"TabPattern",
       {{QT_TRANSLATE_NOOP("MainWindow", "Pattern"),
         {{"Radio1", "Radio2"}, {"Radio3", "Radio4"}, {"ShapeBar"}, {"ShiftBar"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Random grid"),
         {{"RandBox"}, {"DensityBar", "AmountRLbl"}, {"RandomBar", "RandomLbl"}, {"RandSeqBox"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Adaptive patterns"),
         {{"SmartRB"}, {"NestBar", "NestLbl"}, {"AccuBar", "AccuLbl"}, {"RedrawBox"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Circular patterns"),
         {{"CircAmountBar", "Label42"},
          {"CircDensityBar", "Label44"},
          {"CircBalanceBar", "Label46"},
          {"CircAngleBar", "Label48"}}}}},
      {"TabSpecial",
       {{QT_TRANSLATE_NOOP("MainWindow", "Tiles from the source"),
         {{"MosaCkBox"}, {"MosBar", "MosSizeLbl"}, {"MosNumberLbl"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Single cell"), {{"SingleBox"}, {"AutoBox"}}},
        {QT_TRANSLATE_NOOP("MainWindow", "Source mask"),
         {{"SourceBox"}, {"ThresholdBar", "ThresholdLbl", "Shape1"}}}}},
  };
  return layout;
}

// Value labels beside sliders keep this width at least, so that a slider does not change its
// length when its value gains a digit.
constexpr int kValueLabelMinWidth = 64;
constexpr int kLeftColumnWidth = 330;
constexpr int kThumbnailHeight = 150;
constexpr int kBusyGreen = 128;  // the status text's green while busy: RGB (0, 128, 0)

const char* const kPictureFilter = QT_TRANSLATE_NOOP(
    "MainWindow", "Pictures (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.gif *.webp);;All files (*)");

}  // namespace

MainWindow::MainWindow(Program& program, QtHost& host, QWidget* parent)
    : QMainWindow(parent), program_(program), host_(host), binder_(new ControlBinder(program, this)) {
  setObjectName("Form1");
  connect(binder_, &ControlBinder::Dispatched, this, &MainWindow::AfterDispatch);

  BuildMenus();
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName("MainSplitter");
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(BuildLeftColumn());
  splitter->addWidget(BuildWorkTabs());
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kLeftColumnWidth, kDesignedClientWidth - kLeftColumnWidth});
  setCentralWidget(splitter);
  BuildStatusBar();

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  // The status bar follows the models between the user's own changes (during a run, above all).
  connect(timer1_, &QTimer::timeout, this, [this] { binder_->Refresh(ControlKind::Panel); });
  timer1_->start(program_.job.timerInterval);

  resize(kDesignedClientWidth, kDesignedClientHeight);
  host_.SetView(this);
  SyncFromProgram(true);
}

MainWindow::~MainWindow() { host_.SetView(nullptr); }

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName("File1");
  QAction* open = file->addAction(tr("&Open source picture..."), this, &MainWindow::ChooseSourceFile);
  open->setObjectName("OpenSourceAction");
  open->setShortcut(QKeySequence::Open);
  file->addSeparator();
  QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
  exit->setObjectName("Exit1");
  exit->setShortcut(QKeySequence::Quit);

  QMenu* special = menuBar()->addMenu(tr("&Special functions"));
  special->setObjectName("Specialfunctions1");
  special->addAction(binder_->Action("Savestonedata1", special));
  special->addAction(binder_->Action("Savemosaicdata1", special));
}

QWidget* MainWindow::BuildLeftColumn() {
  auto* column = new QWidget;
  column->setObjectName("Panel1");
  column->setMinimumWidth(280);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(6, 6, 3, 6);

  auto* start = static_cast<QPushButton*>(binder_->Widget("StartBtn"));
  start->setMinimumHeight(34);
  QFont bold = start->font();
  bold.setBold(true);
  start->setFont(bold);
  layout->addWidget(start);

  sourceThumbnail_ = new PictureView(program_.source.picture);
  sourceThumbnail_->setObjectName("ImgSource32");
  sourceThumbnail_->setBackgroundRole(QPalette::Window);
  sourceThumbnail_->setFixedHeight(kThumbnailHeight);
  layout->addWidget(sourceThumbnail_);

  auto* info = new QGroupBox(tr("Information"));
  info->setObjectName("InfoBox");
  auto* infoLayout = new QVBoxLayout(info);
  infoLayout->setSpacing(2);
  // Ratio library/cells, library coverage, mosaic size, time of the last run, print size.
  for (const char* name : {"Label7", "Label17", "Label15", "RenderLbl", "PaperLbl"}) {
    infoLayout->addWidget(binder_->Widget(name));
  }
  layout->addWidget(info);

  layout->addWidget(BuildOptionTabs(), 1);
  return column;
}

QWidget* MainWindow::BuildOptionTabs() {
  optionTabs_ = new QTabWidget;
  optionTabs_->setObjectName("PageControl2");
  optionTabs_->setUsesScrollButtons(false);
  optionTabs_->setElideMode(Qt::ElideRight);
  // Five tabs share the narrow column: a compact tab keeps every caption whole.
  optionTabs_->tabBar()->setStyleSheet("QTabBar::tab { padding: 4px 7px; }");
  for (const OptionTab& tab : OptionTabLayout()) {
    QWidget* page = binder_->Page(tab.sheet, optionTabs_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    // Tall tabs scroll rather than squeeze their controls when the window is short.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(6, 6, 6, 6);

    for (const OptionGroup& group : tab.groups) {
      auto* box = new QGroupBox(tr(group.title));
      auto* grid = new QGridLayout(box);
      grid->setColumnStretch(0, 1);
      grid->setColumnMinimumWidth(1, kValueLabelMinWidth);
      grid->setVerticalSpacing(4);
      int row = 0;
      for (const OptionRow& controls : group.rows) {
        QWidget* first = binder_->Widget(controls.front());
        const bool choices = std::all_of(controls.begin(), controls.end(), [this](const char* name) {
          const Control* control = program_.registry.Find(name);
          return control != nullptr && control->Kind() == ControlKind::RadioButton;
        });
        if (choices && controls.size() > 1) {
          // Radio buttons side by side in equal columns, so that rows of them line up.
          auto* line = new QGridLayout;
          for (size_t i = 0; i < controls.size(); ++i) {
            line->addWidget(binder_->Widget(controls[i]), 0, static_cast<int>(i));
            line->setColumnStretch(static_cast<int>(i), 1);
          }
          grid->addLayout(line, row, 0, 1, 2);
        } else if (controls.size() == 1 && qobject_cast<QSlider*>(first) != nullptr) {
          // A slider without a label keeps the length of the labelled ones.
          grid->addWidget(first, row, 0);
        } else if (controls.size() == 1) {
          grid->addWidget(first, row, 0, 1, 2);
        } else {
          grid->addWidget(first, row, 0);
          auto* beside = new QHBoxLayout;
          beside->setSpacing(6);
          for (size_t i = 1; i < controls.size(); ++i) beside->addWidget(binder_->Widget(controls[i]));
          beside->addStretch(1);
          grid->addLayout(beside, row, 1);
        }
        ++row;
      }
      contentLayout->addWidget(box);
    }
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
  }
  return optionTabs_;
}

QWidget* MainWindow::BuildWorkTabs() {
  auto* area = new QWidget;
  area->setObjectName("Panel2");
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(3, 6, 6, 6);

  workTabs_ = new QTabWidget;
  workTabs_->setObjectName("PageControl1");
  QWidget* preprocess = binder_->Page("TabPreproc", workTabs_);
  sourceView_ = new PictureView(program_.source.picture);
  sourceView_->setObjectName("ImgEnCrop");
  auto* preprocessLayout = new QVBoxLayout(preprocess);
  preprocessLayout->setContentsMargins(4, 4, 4, 4);
  preprocessLayout->addWidget(sourceView_);

  QWidget* result = binder_->Page("TabResult", workTabs_);
  resultView_ = new PictureView(program_.job.resultView);
  resultView_->setObjectName("Viewer32");
  resultScroll_ = new QScrollArea;
  resultScroll_->setObjectName("ResultScroll");
  resultScroll_->setAlignment(Qt::AlignCenter);
  resultScroll_->setBackgroundRole(QPalette::Dark);
  resultScroll_->setWidget(resultView_);
  // Fit shows the whole mosaic; 1x shows it pixel for pixel, scrolled.
  auto* fit = new QToolButton;
  fit->setObjectName("FitBtn");
  fit->setText(tr("Fit"));
  auto* actual = new QToolButton;
  actual->setObjectName("OneToOneBtn");
  actual->setText(tr("1x"));
  for (QToolButton* button : {fit, actual}) button->setCheckable(true);
  auto* zoomGroup = new QButtonGroup(result);
  zoomGroup->addButton(fit);
  zoomGroup->addButton(actual);
  fit->setChecked(true);
  connect(fit, &QToolButton::toggled, this, [this](bool on) { SetResultFit(on); });
  auto* zoomRow = new QHBoxLayout;
  zoomRow->addWidget(fit);
  zoomRow->addWidget(actual);
  zoomRow->addStretch(1);
  auto* resultLayout = new QVBoxLayout(result);
  resultLayout->setContentsMargins(4, 4, 4, 4);
  resultLayout->addLayout(zoomRow);
  resultLayout->addWidget(resultScroll_, 1);
  SetResultFit(true);

  connect(workTabs_, &QTabWidget::currentChanged, this, [this] {
    if (QWidget* page = workTabs_->currentWidget()) program_.activeWorkPage = page->objectName().toStdString();
  });
  layout->addWidget(workTabs_);
  return area;
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  QWidget* status = binder_->Widget("StatusPanel");
  status->setMinimumWidth(180);
  bar->addWidget(status);
  QWidget* position = binder_->Widget("PosPanel");
  position->setMinimumWidth(128);
  bar->addWidget(position);
  bar->addWidget(binder_->Widget("LibPanel"), 1);
  auto* size = static_cast<QLabel*>(binder_->Widget("SizePanel"));
  size->setMinimumWidth(90);
  size->setAlignment(Qt::AlignCenter);
  bar->addPermanentWidget(size);
}

void MainWindow::SyncFromProgram(bool picturesChanged) {
  binder_->Refresh();
  setWindowTitle(QString::fromStdString(program_.caption));
  if (auto* page = qobject_cast<QWidget*>(binder_->Bound(program_.activeWorkPage))) {
    if (workTabs_->indexOf(page) >= 0 && workTabs_->currentWidget() != page) {
      const QSignalBlocker blocker(workTabs_);
      workTabs_->setCurrentWidget(page);
    }
  }
  if (picturesChanged) {
    sourceView_->PictureChanged();
    sourceThumbnail_->PictureChanged();
    ResultChanged();
  }
}

void MainWindow::AfterDispatch(Control* control) {
  // Option handlers only change models and numbers; commands (buttons, menu items) may replace
  // pictures as well.
  const ControlKind kind = control->Kind();
  SyncFromProgram(kind == ControlKind::Button || kind == ControlKind::MenuItem);
}

bool MainWindow::OpenSourceFile(const QString& path) {
  const Status opened = OpenSource(program_, std::filesystem::path(path.toStdString()));
  if (!opened) {
    host_.ShowMessage(opened.error().Describe(), MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  SyncFromProgram(true);
  return true;
}

void MainWindow::ChooseSourceFile() {
  if (lastFolder_.isEmpty()) lastFolder_ = QString::fromStdString(program_.folders.pictures.string());
  const QString path =
      QFileDialog::getOpenFileName(this, tr("Open source picture"), lastFolder_, tr(kPictureFilter));
  if (path.isEmpty()) return;
  lastFolder_ = QFileInfo(path).absolutePath();
  OpenSourceFile(path);
}

void MainWindow::ShowStatus(const QString& text, bool busy) {
  auto* panel = qobject_cast<QLabel*>(binder_->Bound("StatusPanel"));
  if (panel == nullptr) return;
  panel->setText(ControlBinder::DisplayCaption(text.toStdString(), {}));
  QPalette palette = panel->palette();
  palette.setColor(QPalette::WindowText, busy ? QColor(0, kBusyGreen, 0) : QColor(Qt::black));
  panel->setPalette(palette);
  // Paint now: during a run the event loop only turns now and then.
  panel->repaint();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (program_.job.running) ProgressStopClick(program_);
  QMainWindow::closeEvent(event);
}

void MainWindow::ResultChanged() {
  resultView_->PictureChanged();
  SetResultFit(resultFit_);
}

void MainWindow::SetResultFit(bool fit) {
  resultFit_ = fit;
  resultScroll_->setWidgetResizable(fit);
  if (!fit) resultView_->resize(resultView_->PictureSize().expandedTo(QSize(1, 1)));
}

void MainWindow::TimerIntervalChanged(int milliseconds) { timer1_->setInterval(milliseconds); }

}  // namespace tessarik::gui
