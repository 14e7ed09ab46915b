#include "LibraryPanels.h"
#include "ui/LibraryMaintenance.h"
#include "MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <vector>

#include "AboutBox.h"
#include "ControlBinder.h"
#include "CropView.h"
#include "MacroWindow.h"
#include "MultiMaskWindow.h"
#include "PrintWindow.h"
#include "BlackWhiteWindow.h"
#include "PictureView.h"
#include "PostProcessView.h"
#include "ResultViewer.h"
#include "Skins.h"
#include "SourceThumbnail.h"
#include "WheelGuard.h"
#include "WizardPanel.h"
#include "job/Progress.h"
#include "persistence/OwnTexts.h"
#include "imaging/MaskPictures.h"
#include "imaging/SourcePicture.h"
#include "imaging/Textures.h"
#include "job/Processing.h"
#include "job/TileEditing.h"
#include "job/AdaptivePatterns.h"
#include "job/PatternTab.h"
#include "ui/StartLists.h"
#include "ui/MainProgram.h"
#include "ui/ProjectFiles.h"
#include "ui/SaveResult.h"
#include "job/Program.h"
#include "job/SourceHandlers.h"
#include "job/PatternTab.h"
#include "job/ResultView.h"
#include "job/TextureHandlers.h"

namespace tessarik::gui {

namespace {

// The option tabs as they are laid out: groups of rows; a row's first control takes the left,
// wide column and the others sit beside it (a slider's label, a check box's colour button); a row
// of one control spans both columns.
using OptionRow = std::vector<const char*>;
struct OptionGroup {
  const char* panel;  // the group box's model, whose caption the language sets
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
       {{"QualSizeBox", QT_TRANSLATE_NOOP("MainWindow", "Quality and size"),
         {{"AmountBar", "AmountLbl"},
          {"CellsizeBar", "CellsizeLbl"},
          {"DistBar", "DistLbl"},
          {"QBar", "QLbl"},
          {"MaskSizeBar", "Label51"},
          {"MethodBox"},
          {"PaperBox"},
          {"HighQBox"}}}}},
      {"TabColor",
       {{"ColCorrBox", QT_TRANSLATE_NOOP("MainWindow", "Color correction"),
         {{"ColBox"},
          {"ColzBar", "Label6"},
          {"LumBox"},
          {"BlendBox"},
          {"BlendBar", "Label11"},
          {"BlurBox"},
          {"GridBox", "GridColorBtn", "GridShape"},
          {"BackgroundBox", "BackColorBtn", "BackShape"}}},
        {"EditBox", QT_TRANSLATE_NOOP("MainWindow", "Edit tiles"), {{"Label33"}}}}},
      {"TabMasks",
       {{"MasksGroup", QT_TRANSLATE_NOOP("MainWindow", "Masks and overlays"),
         {{"MaskBox", "OverBox"}, {"MskCombo"}, {"MultiChk", "MultiMaskBtn"}}},
        {nullptr, QT_TRANSLATE_NOOP("MainWindow", "Resize and rotate"),
         {{"ResMaskBox"},
          {"RotMaskBox"},
          {"AlsoBox"},
          {"AngBar1", "AngLbl1"},
          {"AngBar2", "AngLbl2"},
          {"AngBar3", "AngLbl3"},
          {"AltBox"},
          {"QuartBox", "HalfBox"}}},
        {"TextureBox", QT_TRANSLATE_NOOP("MainWindow", "Texture"),
         {{"TxtBox"}, {"TxtCombo"}, {"TransBar3", "TxtTransLbl"}, {"SizeBar3", "TxtSizeLbl"}}},
        {"ShadeBox", QT_TRANSLATE_NOOP("MainWindow", "Shadow"),
         {{"ShadBox"}, {"ShadeSizeBar", "Label2"}, {"ShadeDepthBar", "Label1"}}}}},
      {"TabPattern",
       {{"PatternBox", QT_TRANSLATE_NOOP("MainWindow", "Pattern"),
         {{"Radio1", "Radio2"}, {"Radio3", "Radio4"}, {"ShapeBar", "ShapeLbl"}, {"ShiftBar"}, {"TransShow"},
          {"CircTransBar", "Label49"}}},
        {"RandomBox", QT_TRANSLATE_NOOP("MainWindow", "Random grid"),
         {{"RandBox"}, {"DensityBar", "AmountRLbl"}, {"RandomBar", "RandomLbl"}, {"RandSeqBox"}}},
        {"IrregularBox", QT_TRANSLATE_NOOP("MainWindow", "Adaptive patterns"),
         {{"SmartRB"}, {"NestBar", "NestLbl"}, {"AccuBar", "AccuLbl"}, {"RedrawBox", "AdaptiveBtn"}}},
        {"CircularsBox", QT_TRANSLATE_NOOP("MainWindow", "Circular patterns"),
         {{"CircAmountBar", "Label42"},
          {"CircDensityBar", "Label44"},
          {"CircBalanceBar", "Label46"},
          {"CircAngleBar", "Label48"}}}}},
      {"TabSpecial",
       {{nullptr, QT_TRANSLATE_NOOP("MainWindow", "Tiles from the source"),
         {{"MosaCkBox"}, {"MosBar", "MosSizeLbl"}, {"MosNumberLbl"}}},
        {"SingleCellBox", QT_TRANSLATE_NOOP("MainWindow", "Single cell"), {{"SingleBox"}, {"AutoBox"}}},
        {"SMaskBox", QT_TRANSLATE_NOOP("MainWindow", "Source mask"),
         {{"SourceBox", "Button1"}, {"ThresholdBar", "ThresholdLbl", "Shape1"}}},
        {"GenuineBox", QT_TRANSLATE_NOOP("MainWindow", "Genuine paintbrush"),
         {{"PaintBox"},
          {"MaskBoxPnt", "OverBoxPnt"},
          {"ResizeBoxPnt", "RotateBoxPnt"},
          {"ShadBoxPnt", "ColBoxPnt"},
          {"BlendBoxPnt"}}}}},
  };
  return layout;
}

// Value labels beside sliders keep this width at least, so that a slider does not change its
// length when its value gains a digit.
constexpr int kValueLabelMinWidth = 64;
// The left column: the option tabs and their groups.
constexpr int kLeftColumnMinWidth = 320;
constexpr int kLeftColumnWidth = 330;
constexpr int kThumbnailHeight = 150;
constexpr int kSourceChartSize = 150;
constexpr int kMaskPreviewSize = 64;
constexpr int kFirstActivationDelayMs = 0;

const char* const kPictureFilter = QT_TRANSLATE_NOOP(
    "MainWindow", "Pictures (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.gif *.webp);;All files (*)");

// The status bar's panels, left to right, with their widths (0: takes the remaining width) and
// whether their text is centred.
struct StatusPanelLayout {
  const char* name;
  int width;
  bool centred;
};
constexpr StatusPanelLayout kStatusPanels[] = {
    {"RAMPanel", 81, false},  {"StatusPanel", 64, false}, {"PosPanel", 128, false}, {"LibPanel", 0, false},
    {"InsPanel", 28, true},   {"SizePanel", 90, true},    {"DatePanel", 168, true}};

}  // namespace

MainWindow::MainWindow(Program& program, QtHost& host, QWidget* parent)
    : QMainWindow(parent), program_(program), host_(host), binder_(new ControlBinder(program, this)) {
  setObjectName("Form1");
  connect(binder_, &ControlBinder::Dispatched, this, &MainWindow::AfterDispatch);

  BuildMenus();
  auto* form = new QSplitter(Qt::Horizontal);
  form->setObjectName("FormPanel");
  form->setChildrenCollapsible(false);
  form->addWidget(BuildLeftColumn());
  form->addWidget(BuildWorkTabs());
  form->setStretchFactor(0, 0);
  form->setStretchFactor(1, 1);
  form->setSizes({kLeftColumnWidth, kDesignedClientWidth - kLeftColumnWidth});
  setCentralWidget(form);
  BuildStatusBar();
  BuildPanels();
  aboutBox_ = new AboutBox(program_, this);
  // A window of its own (not a child), so that its controls' names stay apart from the main window's.
  printWindow_ = new PrintWindow(program_, nullptr);
  printWindow_->SetChangeCallback([this] { SyncFromProgram(false); });

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  auto tick = [this] {
    Timer1Timer(program_);
    if (auto* date = qobject_cast<QLabel*>(binder_->Bound("DatePanel"))) {
      // The designed width per character fits the designed font; a wider font widens the panel.
      const QString text = QString::fromStdString(program_.controls.info.DatePanel.caption);
      const int needed = date->fontMetrics().horizontalAdvance(text) + 2 * date->frameWidth() + 12;
      date->setFixedWidth(std::max(program_.window.datePanelWidth, needed));
    }
    binder_->Refresh(ControlKind::Panel);
  };
  connect(timer1_, &QTimer::timeout, this, tick);
  timer1_->start(program_.status.timerInterval);

  // The wheel over the option tabs and the wizard scrolls them rather than moving their sliders.
  auto* wheelGuard = new WheelGuard(this);
  wheelGuard->Guard(optionTabs_);
  wheelGuard->Guard(wizardPanel_);

  // Every key passes the window first (the insert switch of the paintbrush).
  qApp->installEventFilter(this);
  setAcceptDrops(true);
  resize(kDesignedClientWidth, kDesignedClientHeight);
  host_.SetView(this);
  ApplyViewColours();
  SyncFromProgram(true);
  tick();
}

MainWindow::~MainWindow() {
  delete printWindow_;
  qApp->removeEventFilter(this);
  host_.SetView(nullptr);
}

QMenu* MainWindow::AddMenu(const char* name, const QString& title) {
  QMenu* menu = menuBar()->addMenu(title);
  menu->setObjectName(name);
  // The language sets the menu's title through the menu item model of the same name.
  if (const auto* item = dynamic_cast<const MenuItem*>(program_.registry.Find(name))) {
    if (!item->caption.empty()) menu->setTitle(QString::fromStdString(item->caption));
  }
  return menu;
}

QMenu* MainWindow::AddListMenu(QMenu* parent, const char* itemName, MenuList& list) {
  QMenu* menu = parent->addMenu(QString());
  menu->setObjectName(itemName);
  menu->menuAction()->setObjectName(QString(itemName) + "Menu");
  connect(menu, &QMenu::aboutToShow, this, [this, menu, &list] {
    // The libraries follow the folder: one made meanwhile (by the command line) is listed.
    MenuControls& lists = program_.controls.menu;
    if (&list == &lists.LibraryOpenMenu || &list == &lists.LibraryDeleteMenu) RefreshLibraryMenus(program_);
    menu->clear();
    for (int position = 1; position <= list.Count(); ++position) {
      MenuItem& item = list.Item(position);
      QAction* action = menu->addAction(QString::fromStdString(item.caption));
      action->setObjectName(QString::fromStdString(item.name));
      action->setCheckable(list.radioItems);
      action->setChecked(item.checked);
      action->setEnabled(program_.registry.MenuHandler(list) != nullptr);
      connect(action, &QAction::triggered, this, [this, &list, &item] {
        Handler handler = program_.registry.MenuHandler(list);
        if (handler == nullptr) return;
        RunCommand([this, handler, &item] { handler(program_, &item); }, true);
      });
    }
    if (list.Count() == 0) {
      menu->addAction(QString::fromStdString(OwnWordIn(program_.texts.Language(), "(none)")))->setEnabled(false);
    }
  });
  return menu;
}

void MainWindow::BuildMenus() {
  auto command = [this](QMenu* menu, const char* name) {
    QAction* action = binder_->Action(name, menu, false);
    menu->addAction(action);
    return action;
  };
  auto toggle = [this](QMenu* menu, const char* name) { menu->addAction(binder_->Action(name, menu, true)); };
  MainControls& c = program_.controls;

  QMenu* file = AddMenu("File1", tr("&File"));
  // New asks for a picture that is not among the recent ones.
  command(file, "New1")->setShortcut(QKeySequence::Open);
  AddListMenu(file, "Open1", c.menu.FileOpenMenu);
  file->addSeparator();
  command(file, "Savemosaic1")->setShortcut(QKeySequence::Save);
  command(file, "Savepaintbrush1");
  command(file, "Printmosaic1")->setShortcut(QKeySequence::Print);
  command(file, "ExportWebpage1");
  file->addSeparator();
  command(file, "Exit1")->setShortcut(QKeySequence::Quit);

  // Edits of a finished mosaic, undone and redone back to the finished run.
  QMenu* editMenu = AddMenu("Edit1", tr("&Edit"));
  command(editMenu, "Undo1")->setShortcut(QKeySequence::Undo);
  command(editMenu, "Redo1")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  editMenu->addSeparator();
  command(editMenu, "Changeselected1");
  command(editMenu, "Changeall1");
  command(editMenu, "Rebuildfullmosaic1");

  QMenu* library = AddMenu("Library1", tr("&Library"));
  AddListMenu(library, "Load2", c.menu.LibraryOpenMenu);
  command(library, "Create1");
  AddListMenu(library, "Delete1", c.menu.LibraryDeleteMenu);
  library->addSeparator();
  command(library, "Mergelibraries1");
  command(library, "Libraryinfo1");

  QMenu* view = AddMenu("View1", tr("&View"));
  for (const char* name : {"Patterns1", "Specials1", "Colors1", "Masks1", "Postprocess1"}) toggle(view, name);

  QMenu* projects = AddMenu("Projects1", tr("&Projects"));
  AddListMenu(projects, "OpenProject1", c.menu.ProjectOpenMenu);
  command(projects, "Saveproject1");
  command(projects, "Resettodefault1");

  QMenu* special = AddMenu("Specialfunctions1", tr("&Special functions"));
  toggle(special, "Savestonedata1");
  toggle(special, "Savemosaicdata1");
  special->addSeparator();
  command(special, "Showdefaults1");
  command(special, "StartWizard1");
  command(special, "Showmacrocontrols1");
  command(special, "Showblackandwhiteanalysis1");
  command(special, "Showlogfile1");

  QMenu* tools = AddMenu("Tools1", tr("&Tools"));
  command(tools, "Help1")->setShortcut(QKeySequence::HelpContents);
  command(tools, "Aboutus1");
  command(tools, "Webupdate1");
  command(tools, "Visitwebsite1");
  command(tools, "Sendemail1");
  tools->addSeparator();
  AddListMenu(tools, "Language1", c.menu.LanguageMenu);
  AddListMenu(tools, "Skin1", c.window.SkinMenu);
}

QWidget* MainWindow::BuildLeftColumn() {
  auto* column = new QWidget;
  column->setObjectName("Panel1");
  // Wide enough for the five option tabs' titles (in German too) and the mask preview beside its list.
  column->setMinimumWidth(kLeftColumnMinWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(6, 6, 3, 6);

  auto* start = static_cast<QPushButton*>(binder_->Widget("StartBtn"));
  start->setMinimumHeight(34);
  QFont bold = start->font();
  bold.setBold(true);
  start->setFont(bold);
  start->setShortcut(QKeySequence(Qt::Key_F9));
  layout->addWidget(start);

  thumbnail_ = new SourceThumbnail(program_.window.thumbnail);
  thumbnail_->setObjectName("ImgSource32");
  thumbnail_->setFixedHeight(kThumbnailHeight);
  connect(thumbnail_, &SourceThumbnail::Resized, this, [this] {
    if (program_.window.thumbnail.locatorVisible) UpdateLocator(program_);
    thumbnail_->Refresh();
  });
  layout->addWidget(thumbnail_);

  auto* info = new QGroupBox(tr("Information"));
  info->setObjectName("InfoBox");
  groupTitles_.push_back({info, "InfoBox"});
  auto* infoLayout = new QVBoxLayout(info);
  infoLayout->setSpacing(2);
  // Ratio library/cells, library coverage, mosaic size, time of the last run, print size.
  for (const char* name : {"Label7", "Label17", "Label15", "RenderLbl", "PaperLbl"}) {
    infoLayout->addWidget(binder_->Widget(name));
  }
  layout->addWidget(info);
  layout->addWidget(binder_->Widget("Button3"));  // the hidden self-test

  layout->addWidget(BuildOptionTabs(), 1);
  wizardPanel_ = new WizardPanel(program_, *binder_, [this](const std::string& section) {
    RunCommand([this, section] { Dispatch(program_, section, Event::Click); }, false);
  });
  // Open steps keep their text whole and the panel scrolls, as the option tabs do: squeezed into
  // the column, two open steps clipped their wrapped questions.
  wizardScroll_ = new QScrollArea;
  wizardScroll_->setObjectName("WizPanelScroll");
  wizardScroll_->setFrameShape(QFrame::NoFrame);
  wizardScroll_->setWidgetResizable(true);
  wizardScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wizardScroll_->setWidget(wizardPanel_);
  wizardScroll_->hide();
  layout->addWidget(wizardScroll_, 1);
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
      if (group.panel != nullptr) {
        box->setObjectName(group.panel);
        groupTitles_.push_back({box, group.panel});
      } else {
        ownCaptions_.push_back({box, group.title, false});
      }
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
  connect(optionTabs_, &QTabWidget::currentChanged, this, [this] {
    if (QWidget* page = optionTabs_->currentWidget()) program_.activeOptionPage = page->objectName().toStdString();
  });

  // The current mask or overlay as loaded, beside its list.
  if (auto* masks = optionTabs_->findChild<QGroupBox*>("MasksGroup")) {
    maskPreview_ = new PictureView(program_.window.maskPreview);
    maskPreview_->setObjectName("MaskImage");
    maskPreview_->setFixedSize(kMaskPreviewSize, kMaskPreviewSize);
    static_cast<QGridLayout*>(masks->layout())->addWidget(maskPreview_, 0, 2, 3, 1, Qt::AlignTop);
  }
  // Tile editing: the selected cell's tile ("Old"), its best substitutes and the one picked ("New").
  if (auto* editBox = optionTabs_->findChild<QGroupBox*>("EditBox")) {
    auto* grid = static_cast<QGridLayout*>(editBox->layout());
    auto picture = [this](const Bitmap32& bitmap, const char* name, QSize size) {
      auto* view = new PictureView(bitmap);
      view->setObjectName(name);
      view->setFixedSize(size);
      return view;
    };
    oldImage_ = picture(program_.editing.oldImage, "OldImage", {64, 64});
    editImage_ = picture(program_.editing.editImage, "EditImage", {kEditImageWidth, kEditImageHeight});
    newImage_ = picture(program_.editing.newImage, "NewImage", {64, 64});
    // Its moves reach the window's event filter, which watches the whole application.
    editImage_->setMouseTracking(true);
    ownCaptions_.push_back(
        {editImage_, "Hold Shift and move over the substitutes to pick one; right-click the mosaic to use it.", true});
    auto* row = new QHBoxLayout;
    auto column = [](QWidget* label, QWidget* view) {
      auto* box = new QVBoxLayout;
      box->addWidget(label);
      box->addWidget(view);
      box->addStretch(1);
      return box;
    };
    row->addLayout(column(binder_->Widget("Label31"), oldImage_));
    row->addWidget(editImage_, 0, Qt::AlignBottom);
    row->addLayout(column(binder_->Widget("Label32"), newImage_));
    row->addStretch(1);
    grid->addLayout(row, grid->rowCount(), 0, 1, 2);
  }
  // The resize and rotate options show only with a single mask or overlay in use.
  for (QGroupBox* box : optionTabs_->findChildren<QGroupBox*>()) {
    if (box->title() == tr("Resize and rotate")) maskRotationGroup_ = box;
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
  BuildPreprocessTab(binder_->Page("TabPreproc", workTabs_));
  BuildResultTab(binder_->Page("TabResult", workTabs_));
  BuildPostprocessTab(binder_->Page("TabPostproc", workTabs_));
  BuildPaintTab(binder_->Page("TabPaint", workTabs_));

  connect(workTabs_, &QTabWidget::currentChanged, this, [this] {
    QWidget* page = workTabs_->currentWidget();
    if (page == nullptr) return;
    ChangePageControl(program_, page->objectName().toStdString());
    thumbnail_->Refresh();
    resultView_->viewport()->update();
  });
  layout->addWidget(workTabs_);
  return area;
}

QWidget* MainWindow::BuildPreprocessTab(QWidget* page) {
  cropView_ = new CropView(program_.window.crop);
  cropView_->setObjectName("ImgEnCrop");
  ownCaptions_.push_back(
      {cropView_, "Drag a rectangle to use only that part of the picture; click to use all of it.", true});
  connect(cropView_, &CropView::Resized, this, [this] {
    Guarded([this] {
      CropViewState& crop = program_.window.crop;
      const int oldWidth = crop.picture.Width();
      MakeCropViewPicture(program_);
      // A selection keeps covering the same part of the picture at the new size.
      if (crop.hasSelection && oldWidth > 0 && crop.picture.Width() > 0) {
        const double k = static_cast<double>(crop.picture.Width()) / oldWidth;
        crop.selection = {static_cast<int>(crop.selection.left * k), static_cast<int>(crop.selection.top * k),
                          static_cast<int>(crop.selection.width * k), static_cast<int>(crop.selection.height * k)};
      }
      StoreIdealCropZoom(program_);
      PreProcessChange(program_, nullptr);
      TxtBarChange(program_, &program_.controls.masks.SizeBar3);
      // The pattern layer follows the picture's new size.
      if (program_.settings.adaptiveFlag) {
        ShowAdaptiveOutlines(program_);
      } else {
        GaugeBarChange(program_, nullptr);
      }
    });
    cropView_->Refresh();
  });
  auto cropMove = [this] {
    // The crop changes the working source: not while a run uses it.
    if (program_.status.busy) return;
    Guarded([this] { ImgEnCropMouseMove(program_); });
    binder_->Refresh(ControlKind::Panel);
    binder_->Refresh(ControlKind::Label);
    thumbnail_->Refresh();
  };
  connect(cropView_, &CropView::SelectionMoved, this, cropMove);
  connect(cropView_, &CropView::MovedWithoutSelection, this, cropMove);
  // Any press sets the centre of circles, spirals and hexagons and redraws the pattern preview.
  connect(cropView_, &CropView::Pressed, this, [this](int x, int y) {
    if (program_.status.busy) return;
    Guarded([this, x, y] { ImgEnCropMouseDown(program_, x, y); });
    cropView_->Refresh();
  });
  connect(cropView_, &CropView::Released, this, [this] {
    RunCommand([this] { ImgEnCropMouseUp(program_); }, false);
    thumbnail_->Refresh();
    sourceChart_->PictureChanged();
  });

  sourceChart_ = new PictureView(program_.window.sourceChart);
  sourceChart_->setObjectName("ImgSrc32");
  sourceChart_->setFixedSize(kSourceChartSize, kSourceChartSize);
  ownCaptions_.push_back({sourceChart_, "The colours of the cells: hue around the centre, saturation outwards.", true});
  program_.window.sourceChartSize = kSourceChartSize;
  libraryChart_ = new PictureView(program_.window.libraryChart);
  libraryChart_->setObjectName("ImgLib32");
  libraryChart_->setFixedSize(kSourceChartSize, kSourceChartSize);
  ownCaptions_.push_back({libraryChart_,
                          "The colours of the library's tiles, drawn the same way: where the two charts differ, the "
                          "library lacks the picture's colours.",
                          true});
  auto* side = new QVBoxLayout;
  side->addWidget(binder_->Widget("Label28"));  // "Source colors"
  side->addWidget(sourceChart_);
  side->addSpacing(8);
  side->addWidget(binder_->Widget("Label29"));  // "Library colors"
  side->addWidget(libraryChart_);
  side->addStretch(1);

  // Brightness, contrast and saturation under the picture, each with its caption and value.
  auto* bars = new QGridLayout;
  bars->setHorizontalSpacing(10);
  const char* const rows[][3] = {{"Label35", "BrightBar", "BrightLbl"},
                                 {"Label36", "ContrastBar", "ContrastLbl"},
                                 {"Label37", "SatBar", "SatLbl"}};
  for (int column = 0; column < 3; ++column) {
    bars->addWidget(binder_->Widget(rows[column][0]), 0, column);
    auto* line = new QHBoxLayout;
    auto* slider = static_cast<QSlider*>(binder_->Widget(rows[column][1]));
    line->addWidget(slider, 1);
    QWidget* value = binder_->Widget(rows[column][2]);
    value->setMinimumWidth(32);
    line->addWidget(value);
    bars->addLayout(line, 1, column);
    bars->setColumnStretch(column, 1);
    // Letting go of a bar redraws the colour chart with the new colours.
    Control* control = program_.registry.Find(rows[column][1]);
    connect(slider, &QSlider::sliderReleased, this, [this, control] {
      RunCommand([this, control] { PreProcessMouseUp(program_, control); }, false);
    });
  }
  bars->addWidget(binder_->Widget("ResetPreBtn"), 1, 3);

  auto* left = new QVBoxLayout;
  left->addWidget(cropView_, 1);
  left->addLayout(bars);
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(left, 1);
  layout->addLayout(side);
  return page;
}

QWidget* MainWindow::BuildResultTab(QWidget* page) {
  resultView_ = new ResultViewer(program_.status.resultView, program_.window.result);
  resultView_->setObjectName("Viewer32");
  resultView_->SetMarker(&program_.job.editPosImage);
  ownCaptions_.push_back({resultView_, "Use 'Shift' key to select and Right-click for pop-up menu", true});
  connect(resultView_, &ResultViewer::ShiftMove, this, [this](int x, int y) {
    if (program_.status.busy) return;
    Guarded([this, x, y] { SelectCellAt(program_, x, y); });
    RefreshEditing();
  });
  resultView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(resultView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (program_.status.busy || !program_.editing.builtWith) return;
    QMenu popup(this);
    popup.setObjectName("PopupEdit");
    for (const char* name : {"Changeall1", "Changeselected1", "Rebuildfullmosaic1"}) {
      popup.addAction(binder_->Action(name, this, false));
    }
    popup.exec(resultView_->mapToGlobal(at));
  });
  connect(resultView_, &ResultViewer::Resized, this, [this] {
    // A result shown whole stays whole when the view changes size.
    const bool fitted = program_.window.result.scale == program_.window.fitScale;
    if (fitted) SetZoomBar(program_);
    FitResultIfNeeded();
    {
      binder_->Refresh(ControlKind::ScrollBar);
      binder_->Refresh(ControlKind::Label);
    }
  });
  // The locator follows the user's panning; on the other tabs it stays hidden.
  connect(resultView_, &ResultViewer::Scrolled, this, [this] {
    if (workTabs_->currentWidget() != resultView_->parentWidget()) return;
    UpdateLocator(program_);
    thumbnail_->Refresh();
  });

  auto* zoomRow = new QHBoxLayout;
  zoomRow->setSpacing(6);
  zoomRow->addWidget(binder_->Widget("Label10"));
  for (const char* name : {"ZoomBtn0", "ZoomBtn1", "ZoomBtn2"}) {
    QWidget* button = binder_->Widget(name);
    button->setMinimumWidth(44);
    zoomRow->addWidget(button);
  }
  QWidget* bar = binder_->Widget("ZoomBar");
  bar->setMinimumWidth(200);
  bar->setMaximumWidth(320);
  zoomRow->addWidget(bar);
  QWidget* label = binder_->Widget("ZoomLbl");
  label->setMinimumWidth(48);
  zoomRow->addWidget(label);
  zoomRow->addStretch(1);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(zoomRow);
  layout->addWidget(resultView_, 1);
  return page;
}

QWidget* MainWindow::BuildPaintTab(QWidget* page) {
  painter_ = new PictureView(program_.window.paintView);
  painter_->setObjectName("Painter32");
  // Its mouse events reach eventFilter through the application-wide filter.
  painter_->setCursor(Qt::CrossCursor);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  for (const char* name : {"PaintBtn1", "PaintBtn2"}) {
    auto* button = qobject_cast<QAbstractButton*>(binder_->Widget(name));
    if (button != nullptr) button->setCheckable(true);
    controls->addWidget(binder_->Widget(name));
  }
  auto* brushes = new QButtonGroup(page);
  brushes->setExclusive(true);
  for (const char* name : {"PaintBtn1", "PaintBtn2"}) {
    if (auto* button = qobject_cast<QAbstractButton*>(binder_->Widget(name))) brushes->addButton(button);
  }
  if (auto* brush = qobject_cast<QAbstractButton*>(binder_->Widget("PaintBtn1"))) brush->setChecked(true);
  ownCaptions_.push_back(
      {binder_->Widget("PaintBtn1"), "Use the 'INS' or 'OVR' keys to set the overwrite of existing cells.", true});
  ownCaptions_.push_back({binder_->Widget("PaintBtn2"), "Set the eraser thickness with the slider on the right.", true});
  QWidget* eraser = binder_->Widget("EraserBar");
  eraser->setMinimumWidth(120);
  eraser->setMaximumWidth(200);
  controls->addWidget(eraser);
  QWidget* value = binder_->Widget("Label30");
  value->setMinimumWidth(24);
  controls->addWidget(value);
  controls->addSpacing(16);
  controls->addWidget(binder_->Widget("Button2"));
  controls->addWidget(binder_->Widget("Label20"), 1);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(controls);
  layout->addWidget(painter_, 1);
  return page;
}

QWidget* MainWindow::BuildPostprocessTab(QWidget* page) {
  postView_ = new PostProcessView(program_.window.post);
  postView_->setObjectName("PostImgView");
  connect(postView_, &PostProcessView::Resized, this, [this] {
    if (program_.status.busy) return;
    Guarded([this] { PostProcess(program_); });
    postView_->Refresh();
  });

  // Colorize, blend and (with a single cell) contrast, as they would look; Apply runs them.
  auto* controls = new QGridLayout;
  controls->setHorizontalSpacing(10);
  const char* const rows[][3] = {{"Label38", "ColzBar2", "ColzLbl2"},
                                 {"Label39", "BlendBar2", "BlendLbl2"},
                                 {"Label40", "ContrastBar2", "ContrastLbl2"}};
  for (int column = 0; column < 3; ++column) {
    controls->addWidget(binder_->Widget(rows[column][0]), 0, column);
    auto* line = new QHBoxLayout;
    line->addWidget(binder_->Widget(rows[column][1]), 1);
    QWidget* value = binder_->Widget(rows[column][2]);
    value->setMinimumWidth(32);
    line->addWidget(value);
    controls->addLayout(line, 1, column);
    controls->setColumnStretch(column, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(binder_->Widget("ApplyPostBtn"));
  buttons->addWidget(binder_->Widget("Button5"));
  controls->addLayout(buttons, 1, 3);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(postView_, 1);
  layout->addLayout(controls);
  return page;
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  for (const StatusPanelLayout& panel : kStatusPanels) {
    auto* label = static_cast<QLabel*>(binder_->Widget(panel.name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    if (panel.centred) label->setAlignment(Qt::AlignCenter);
    if (panel.width == 0) {
      bar->addWidget(label, 1);
      continue;
    }
    label->setMinimumWidth(panel.width);
    bar->addWidget(label);
  }
}

void MainWindow::BuildPanels() {
  // "Show defaults": the folders the dialogs start in.
  auto* defaults = new QWidget(this);
  defaults->setObjectName("DefaultPanelWidget");
  auto* layout = new QVBoxLayout(defaults);
  layout->setContentsMargins(12, 12, 12, 12);
  for (const char* name : {"SavePathLbl", "LibPathLbl", "NewSourceLbl", "StonePathLbl"}) {
    auto* label = static_cast<QLabel*>(binder_->Widget(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(binder_->Widget("DefaultCancelBtn"));
  layout->addLayout(buttons);
  defaults->hide();
  panels_["DefaultPanel"] = defaults;

  // The mask set: two thumbnail lists with OK and Cancel.
  multiMask_ = new MultiMaskWindow(program_, this);
  multiMask_->SetChangeCallback([this] { SyncFromProgram(false); });
  multiMask_->hide();
  panels_["MultiPanel"] = multiMask_;

  // Special functions > Show macro controls.
  macro_ = new MacroWindow(program_, *binder_, this);
  macro_->hide();
  panels_["MacroPanel"] = macro_;

  // Special functions > Show black and white analysis.
  blackWhite_ = new BlackWhiteWindow(program_, *binder_, this);
  blackWhite_->hide();
  panels_["BlackPanel"] = blackWhite_;

  // Library > New and Library > Merge libraries.
  libraryPanels_ = new LibraryPanels(program_, *binder_, this,
                                     [this](const std::function<void()>& command) { RunCommand(command, false); });
  panels_["BasicPanel"] = libraryPanels_->Creation();
  panels_["MergePanel"] = libraryPanels_->Merge();
}

QDialog* MainWindow::PanelWindow(const std::string& panel) const {
  auto found = panelWindows_.find(panel);
  return found == panelWindows_.end() ? nullptr : found->second.data();
}

bool MainWindow::ShowPanelWindow(const PanelWindowRequest& request, bool open) {
  auto panel = panels_.find(request.panel);
  if (panel == panels_.end()) return false;
  QWidget* content = panel->second;
  if (!open) {
    if (QDialog* window = PanelWindow(request.panel)) window->close();
    return false;
  }
  // A panel lives in one window at a time.
  if (QDialog* shown = PanelWindow(request.panel)) {
    shown->raise();
    shown->activateWindow();
    return true;
  }
  if (content == multiMask_) multiMask_->Refresh();
  if (content == macro_) macro_->Refresh();
  // The black-and-white panel has no Exit button of its own: its window keeps the close button.
  const bool closable = content == blackWhite_;
  auto* window = new QDialog(this, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                                       (closable ? Qt::WindowCloseButtonHint : Qt::WindowType(0)));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QString::fromStdString(request.panel) + "Window");
  window->setWindowTitle(QString::fromStdString(request.caption));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  content->setParent(window);
  layout->addWidget(content);
  content->show();
  window->setFixedWidth(request.clientWidth);
  window->adjustSize();
  window->setFixedSize(window->size());
  window->move(geometry().center() - window->rect().center());
  if (content == blackWhite_) {
    // Over the right-hand part of the main window, beside the option tabs.
    const QWidget* left = findChild<QWidget*>("Panel1");
    const QWidget* right = findChild<QWidget*>("Panel2");
    if (left != nullptr && right != nullptr) {
      window->move(geometry().left() + left->width() + (right->width() - window->width()) / 2, window->y());
    }
  }
  // Closing the window any way (its Exit button, Escape) puts the panel back.
  connect(window, &QDialog::finished, this, [this, content, name = request.panel] {
    content->hide();
    content->setParent(this);
    panelWindows_.erase(name);
    CloseEmptyForm(program_);
  });
  panelWindows_[request.panel] = window;
  window->show();
  return true;
}

void MainWindow::RunStateChanged(bool running) {
  // The progress window's stop button stays usable: it is a window of its own.
  menuBar()->setEnabled(!running);
  centralWidget()->setEnabled(!running);
}

template <typename Handler>
void MainWindow::Guarded(Handler handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    // A handler that fails has already put the program back into a usable state; the user is told
    // what went wrong.
    program_.host.ShowMessage(failure.what(), MessageIcon::Error, MessageButtons::Ok);
  }
}

template <typename Handler>
void MainWindow::RunCommand(Handler handler, bool picturesChanged) {
  // A run lets events through for its stop button; other commands wait for its end.
  if (program_.status.busy) return;
  Guarded(handler);
  SyncFromProgram(picturesChanged);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  OpenGivenFile(urls.front().toLocalFile());
}

void MainWindow::OpenGivenFile(const QString& path) {
  // A picture becomes the source and the first recent picture, as one chosen in File > New; a
  // project is applied as from Projects > Open. What cannot be opened is reported by the core.
  const std::string file = path.toStdString();
  RunCommand([this, file] { tessarik::OpenGivenFile(program_, file); }, true);
}

void MainWindow::SyncFromProgram(bool picturesChanged) {
  binder_->Refresh();
  if (libraryPanels_ != nullptr) libraryPanels_->Refresh();
  if (printWindow_ != nullptr) printWindow_->Sync();
  if (blackWhite_ != nullptr) blackWhite_->Refresh();
  for (const auto& [box, panel] : groupTitles_) {
    const auto* model = dynamic_cast<const Panel*>(program_.registry.Find(panel));
    if (model != nullptr && !model->caption.empty()) box->setTitle(QString::fromStdString(model->caption).trimmed());
    // The pattern tab shows the adaptive or the circular group as the pattern asks.
    if (model != nullptr) box->setVisible(model->visible);
  }
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
    const auto* item = dynamic_cast<const MenuItem*>(program_.registry.Find(menu->objectName().toStdString()));
    if (item != nullptr && !item->caption.empty()) menu->setTitle(QString::fromStdString(item->caption));
  }
  if (auto* start = qobject_cast<QPushButton*>(binder_->Bound("StartBtn"))) {
    start->setToolTip(QString::fromStdString(program_.controls.info.StartBtn.caption).trimmed() + " (F9)");
  }
  for (const OwnCaption& own : ownCaptions_) {
    const QString text = QString::fromStdString(OwnWordIn(program_.texts.Language(), own.english));
    if (own.tooltip) {
      own.widget->setToolTip(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(own.widget)) {
      box->setTitle(text);
    }
  }
  setWindowTitle(QString::fromStdString(program_.caption));
  auto showPage = [this](QTabWidget* tabs, const std::string& name) {
    auto* page = qobject_cast<QWidget*>(binder_->Bound(name));
    if (page == nullptr || tabs->indexOf(page) < 0 || tabs->currentWidget() == page) return;
    const QSignalBlocker blocker(tabs);
    tabs->setCurrentWidget(page);
  };
  showPage(workTabs_, program_.activeWorkPage);
  showPage(optionTabs_, program_.activeOptionPage);
  optionTabs_->setVisible(program_.window.wizard.optionTabsVisible);
  wizardScroll_->setVisible(program_.controls.wizard.WizPanel.visible);
  wizardPanel_->Refresh();
  aboutBox_->Refresh();
  if (maskRotationGroup_ != nullptr) {
    maskRotationGroup_->setVisible(program_.controls.masks.MasksGroup.height != kMasksGroupClosedHeight);
  }
  // The small pictures follow every change (the option handlers redraw previews and charts).
  cropView_->Refresh();
  sourceChart_->PictureChanged();
  libraryChart_->PictureChanged();
  maskPreview_->PictureChanged();
  if (oldImage_ != nullptr) {
    oldImage_->PictureChanged();
    editImage_->PictureChanged();
    newImage_->PictureChanged();
  }
  postView_->Refresh();
  if (picturesChanged) {
    FitResultIfNeeded();
    ResultChanged();
  }
  thumbnail_->Refresh();
}

void MainWindow::FitResultIfNeeded() {
  const QSize size(program_.status.resultView.Width(), program_.status.resultView.Height());
  // A new result is fitted once the view has a size.
  if (size == lastResultSize_ || program_.window.result.clientWidth <= 0) return;
  lastResultSize_ = size;
  SetZoomBar(program_);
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
    ShowError(host_, opened.error());
    return false;
  }
  SyncFromProgram(true);
  return true;
}

void MainWindow::ShowStatus(const QString& text, bool busy) {
  auto* panel = qobject_cast<QLabel*>(binder_->Bound("StatusPanel"));
  if (panel == nullptr) return;
  busyStatus_ = busy;
  panel->setText(ControlBinder::DisplayCaption(text.toStdString(), {}));
  QPalette palette = panel->palette();
  palette.setColor(QPalette::WindowText, StatusTextColor(busy));
  panel->setPalette(palette);
  // Paint now: during a run the event loop only turns now and then.
  panel->repaint();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!program_.status.busy && !KeepEditsOrGoOn(program_)) {
    event->ignore();
    return;
  }
  if (program_.status.running) ProgressStopClick(program_);
  for (auto& [name, window] : panelWindows_) {
    if (window) window->close();
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (program_.window.activated) return;
  // The first activation runs once the window is on screen, so that its messages sit above it.
  QTimer::singleShot(kFirstActivationDelayMs, this, [this] {
    if (program_.window.activated) return;
    RunCommand([this] { FormActivate(program_); }, false);
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == painter_ && painter_ != nullptr && !program_.status.busy) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
      // The core locates cells from where the canvas lies in the view and its scale.
      const QRect shown = painter_->PictureRect();
      const QSize size = painter_->PictureSize();
      PaintState& paint = program_.paint;
      paint.left = shown.left();
      paint.top = shown.top();
      paint.scale = size.width() > 0 && shown.width() > 0 ? static_cast<double>(shown.width()) / size.width() : 1.0;
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      Guarded([this, type, at] {
        if (type == QEvent::MouseButtonPress) {
          PainterMouseDown(program_);
          PainterMouseMove(program_, at.x(), at.y());
        } else if (type == QEvent::MouseMove) {
          PainterMouseMove(program_, at.x(), at.y());
        } else {
          PainterMouseUp(program_);
          binder_->Refresh(ControlKind::MenuItem);
        }
      });
    }
  }
  if (watched == editImage_ && event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    if (move->modifiers() == Qt::ShiftModifier && !program_.status.busy) {
      const QPoint at = move->position().toPoint();
      Guarded([this, at] { PickSubstituteAt(program_, at.x(), at.y()); });
      RefreshEditing();
    }
  }
  // A key goes to the focus widget first and then up its parents: it counts once, at the first.
  // The panel windows (the multi-mask window among them) hand their keys to this window too.
  QWidget* first = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this;
  const QWidget* window = first->window();
  const bool ours = window == this || (window != nullptr && window->parentWidget() == this);
  if (event->type() == QEvent::KeyPress && watched == first && ours) {
    const int key = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert ? kInsertKey : 0;
    EscapePressed(program_, key);
    if (auto* panel = qobject_cast<QLabel*>(binder_->Bound("InsPanel"))) {
      panel->setText(QString::fromStdString(program_.controls.window.InsPanel.caption));
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::RefreshEditing() {
  if (oldImage_ != nullptr) {
    oldImage_->PictureChanged();
    editImage_->PictureChanged();
    newImage_->PictureChanged();
  }
  binder_->Refresh(ControlKind::Label);
  binder_->Refresh(ControlKind::Panel);
  binder_->Refresh(ControlKind::MenuItem);
  resultView_->viewport()->update();
}

void MainWindow::PainterChanged() {
  if (painter_ != nullptr) {
    painter_->PictureChanged();
    painter_->update();
  }
}

void MainWindow::ResultChanged() {
  // The view writes its own geometry into the state as it lays out: take the core's scale first.
  const double scale = program_.window.result.scale;
  const ViewCursor cursor = program_.window.result.cursor;
  resultView_->PictureChanged();
  resultView_->SetScale(scale);
  resultView_->SetViewCursor(cursor);
}

void MainWindow::TimerIntervalChanged(int milliseconds) { timer1_->setInterval(milliseconds); }

void MainWindow::ApplyViewColours() {
  const QColor face = ButtonFaceColor();
  const Color faceColour = MakeColor(face.red(), face.green(), face.blue());
  program_.window.crop.background = faceColour;
  const QColor resultBackground = face.darker(108);
  program_.window.blackWhite.background =
      MakeColor(resultBackground.red(), resultBackground.green(), resultBackground.blue());
  cropView_->Refresh();
  thumbnail_->SetBackground(face);
  resultView_->SetBackground(resultBackground);
  const bool dark = qApp->palette().color(QPalette::Window).lightnessF() < 0.5;
  sourceChart_->SetDarkChart(dark);
  libraryChart_->SetDarkChart(dark);
  ShowStatus(QString::fromStdString(program_.controls.info.StatusPanel.caption), busyStatus_);
}

void MainWindow::SkinChanged() {
  // The designed size first; the skin's own frame sizes then lay the window out again.
  resize(program_.window.startClientWidth, program_.window.startClientHeight);
  binder_->Refresh();
  ApplyViewColours();
}

void MainWindow::QuitRequested() { close(); }

}  // namespace tessarik::gui
