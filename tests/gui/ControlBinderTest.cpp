// The binding of control models to widgets on its own: captions as shown, refreshes that never
// fire an event, and a user's change that reaches the model and its handler exactly once.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <stdexcept>

#include "ControlBinder.h"
#include "GuiFixture.h"

using namespace tessarik;
using namespace tessarik::gui;
using namespace tessarik::gui::testing;

class ControlBinderTest : public QObject {
  Q_OBJECT

 private slots:
  void captionsAsShown_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("designed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("value without its word") << ": 36" << "" << "36";
    QTest::newRow("word and value") << "Cell size: 36" << "" << "Cell size: 36";
    QTest::newRow("size panel without its word") << " : 2.1 MB" << "" << "2.1 MB";
    QTest::newRow("leading blank of a check box") << " Keep" << " Keep" << "Keep";
    QTest::newRow("emptied caption falls back") << "" << " Blend" << "Blend";
    QTest::newRow("inner blanks stay") << "7 x 5 cm  (A5)" << "" << "7 x 5 cm  (A5)";
    QTest::newRow("a colon later on stays") << "Ratio library/cells: 2.5x" << "" << "Ratio library/cells: 2.5x";
    QTest::newRow("nothing at all") << "" << "" << "";
  }
  void captionsAsShown() {
    QFETCH(QString, caption);
    QFETCH(QString, designed);
    QFETCH(QString, shown);
    QCOMPARE(ControlBinder::DisplayCaption(caption.toStdString(), designed.toStdString()), shown);
  }

  void refreshFiresNoEvent() {
    GuiProgram gui;
    Program& program = *gui.program;
    ControlBinder binder(program);
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    for (const char* name : {"CellsizeBar", "MethodBox", "HighQBox", "CellsizeLbl"}) layout->addWidget(binder.Widget(name));
    QSignalSpy dispatched(&binder, &ControlBinder::Dispatched);
    QSignalSpy moved(qobject_cast<QSlider*>(binder.Widget("CellsizeBar")), &QSlider::valueChanged);

    // Changes a handler could make: a range that pushes the position, new list entries, a check.
    program.controls.quality.CellsizeBar.SetRange(10, 30);
    program.controls.quality.MethodBox.SetItems({"One", "Two"});
    program.controls.quality.MethodBox.SetItemIndex(1);
    program.controls.quality.HighQBox.checked = true;
    binder.Refresh();

    auto* slider = qobject_cast<QSlider*>(binder.Widget("CellsizeBar"));
    QCOMPARE(slider->minimum(), 10);
    QCOMPARE(slider->maximum(), 30);
    QCOMPARE(slider->value(), 30);
    auto* combo = qobject_cast<QComboBox*>(binder.Widget("MethodBox"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QString("Two"));
    QVERIFY(qobject_cast<QCheckBox*>(binder.Widget("HighQBox"))->isChecked());
    QCOMPARE(dispatched.count(), 0);
    QCOMPARE(moved.count(), 0);
  }

  void aUserChangeRunsItsHandlerOnce() {
    GuiProgram gui;
    Program& program = *gui.program;
    MessageWatcher watcher;  // the start may tell the user about the default project it writes
    QVERIFY(FormCreate(program));
    ControlBinder binder(program);
    auto* slider = qobject_cast<QSlider*>(binder.Widget("CellsizeBar"));
    QSignalSpy dispatched(&binder, &ControlBinder::Dispatched);
    int moves = 0;
    connect(slider, &QSlider::valueChanged, [&moves] { ++moves; });

    slider->setValue(44);
    QCOMPARE(dispatched.count(), 1);
    QCOMPARE(dispatched[0][0].value<Control*>(), static_cast<Control*>(&program.controls.quality.CellsizeBar));
    QCOMPARE(moves, 1);  // the refresh after the handler did not move it again
    QCOMPARE(program.controls.quality.CellsizeBar.position, 44);
    QCOMPARE(program.settings.grid.cellW, 44);
    QCOMPARE(program.controls.quality.CellsizeLbl.caption, program.Txt(33) + ": 44");
  }

  void unknownNamesAndWrongKindsFailAtOnce() {
    GuiProgram gui;
    ControlBinder binder(*gui.program);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, binder.Widget("CellSizeBarr"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, binder.Widget("Savestonedata1"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, binder.Action("CellsizeBar", &binder));
    QCOMPARE(binder.Bound("CellsizeBar"), static_cast<QObject*>(nullptr));
    // Names are matched as the registry matches them, without regard to case.
    QCOMPARE(binder.Widget("cellsizebar"), binder.Widget("CellsizeBar"));
  }
};

QTEST_MAIN(ControlBinderTest)
#include "ControlBinderTest.moc"
