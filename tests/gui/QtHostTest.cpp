// The Qt host: message boxes as the core asks for them, the throttled event passes, the progress
// window and its stop button.

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

#include "GuiFixture.h"
#include "ProgressDialog.h"
#include "job/Progress.h"

using namespace tessarik;
using namespace tessarik::gui;
using namespace tessarik::gui::testing;

// Exercises the Qt host's user-facing parts. It covers message boxes built from the core's icon
// and button requests, the modal ShowMessage and AskChoice calls, and the start folder and
// proposed name of file and folder dialogs. It also covers the time throttle on event processing
// and the progress window driven through the core's Progress functions. Modal dialogs are answered
// by QTimers that poll QApplication::activeModalWidget every 10 or 20 ms and click, type or reject
// from inside the dialog's own event loop, because the call under test returns only once the
// dialog closes. The three metatype declarations let the core's enums serve as data-table columns.
Q_DECLARE_METATYPE(tessarik::MessageIcon)
Q_DECLARE_METATYPE(tessarik::MessageButtons)
Q_DECLARE_METATYPE(tessarik::MessageAnswer)

class QtHostTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxFollowsTheRequest_data() {
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QMessageBox::Icon>("boxIcon");
    QTest::addColumn<QMessageBox::StandardButtons>("boxButtons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::StandardButton>("escapeButton");
    // Each row maps a core request to the box it must build: the Qt icon, the set of standard
    // buttons, and which button takes Enter (default) and which takes Escape.
    QTest::newRow("error, OK") << MessageIcon::Error << MessageButtons::Ok << QMessageBox::Critical
                               << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok << QMessageBox::Ok;
    QTest::newRow("information, OK") << MessageIcon::Information << MessageButtons::Ok << QMessageBox::Information
                                     << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok
                                     << QMessageBox::Ok;
    // For yes/no the default is Yes and Escape means No; the next row moves the default to No as
    // well.
    QTest::newRow("warning, yes/no") << MessageIcon::Warning << MessageButtons::YesNo << QMessageBox::Warning
                                     << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::Yes << QMessageBox::No;
    QTest::newRow("warning, yes/no, no by default")
        << MessageIcon::Warning << MessageButtons::YesNoDefaultNo << QMessageBox::Warning
        << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::No << QMessageBox::No;
    QTest::newRow("confirmation, OK/cancel")
        << MessageIcon::Confirmation << MessageButtons::OkCancel << QMessageBox::Question
        << (QMessageBox::Ok | QMessageBox::Cancel) << QMessageBox::Ok << QMessageBox::Cancel;
    // With no/OK the default is OK while Escape still picks No.
    QTest::newRow("information, no/OK") << MessageIcon::Information << MessageButtons::NoOk
                                        << QMessageBox::Information << (QMessageBox::No | QMessageBox::Ok)
                                        << QMessageBox::Ok << QMessageBox::No;
  }
  void messageBoxFollowsTheRequest() {
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(QMessageBox::Icon, boxIcon);
    QFETCH(QMessageBox::StandardButtons, boxButtons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::StandardButton, escapeButton);
    // CRLF line ends from the core must come out as plain LF in the box text.
    const auto box = CreateMessageBox("First line\r\nsecond line", icon, buttons, nullptr);
    QCOMPARE(box->icon(), boxIcon);
    QCOMPARE(box->standardButtons(), boxButtons);
    QCOMPARE(box->defaultButton(), box->button(defaultButton));
    QCOMPARE(box->escapeButton(), box->button(escapeButton));
    QCOMPARE(box->text(), QString("First line\nsecond line"));
    QCOMPARE(box->windowTitle(), QString("Tessarik Pro"));
  }

  void showMessageReturnsTheButtonPressed_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("pressed");  // NoButton: Escape
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("OK") << MessageButtons::Ok << QMessageBox::Ok << MessageAnswer::Ok;
    // An OK-only box answers Ok even on Escape, matching the first table where OK is also its
    // escape button.
    QTest::newRow("OK box, escape") << MessageButtons::Ok << QMessageBox::NoButton << MessageAnswer::Ok;
    QTest::newRow("cancel") << MessageButtons::OkCancel << QMessageBox::Cancel << MessageAnswer::Cancel;
    QTest::newRow("OK/cancel, escape") << MessageButtons::OkCancel << QMessageBox::NoButton << MessageAnswer::Cancel;
    QTest::newRow("yes") << MessageButtons::YesNo << QMessageBox::Yes << MessageAnswer::Yes;
    QTest::newRow("no") << MessageButtons::YesNo << QMessageBox::No << MessageAnswer::No;
    QTest::newRow("yes/no, escape") << MessageButtons::YesNo << QMessageBox::NoButton << MessageAnswer::No;
    QTest::newRow("no/OK, no") << MessageButtons::NoOk << QMessageBox::No << MessageAnswer::No;
    QTest::newRow("no/OK, escape") << MessageButtons::NoOk << QMessageBox::NoButton << MessageAnswer::No;
    QTest::newRow("yes/no by default no, yes") << MessageButtons::YesNoDefaultNo << QMessageBox::Yes << MessageAnswer::Yes;
  }
  void showMessageReturnsTheButtonPressed() {
    QFETCH(MessageButtons, buttons);
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(MessageAnswer, answer);
    QtHost host;
    MessageWatcher watcher;
    // The watcher is told which button to press; afterwards it must have recorded exactly one
    // message, carrying the given text.
    watcher.answer = pressed;
    QCOMPARE(host.ShowMessage("Go on?", MessageIcon::Confirmation, buttons), answer);
    QCOMPARE(watcher.seen.size(), size_t{1});
    QCOMPARE(watcher.seen[0].text, QString("Go on?"));
  }

  void askChoiceReturnsThePositionOfTheButtonPressed_data() {
    QTest::addColumn<QString>("pressed");  // empty: Escape
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<int>("answer");        // -1: cancelled
    QTest::newRow("first") << QString("Library") << false << 0;
    QTest::newRow("last") << QString("Textures") << false << 2;
    QTest::newRow("escape") << QString() << false << -1;
    // Unattended, no box is shown and the default choice, index 1, is returned.
    QTest::newRow("unattended: the default") << QString() << true << 1;
  }
  void askChoiceReturnsThePositionOfTheButtonPressed() {
    QFETCH(QString, pressed);
    QFETCH(bool, unattended);
    QFETCH(int, answer);
    QtHost host;
    host.unattended = unattended;
    QStringList shownButtons;
    QString defaultButton;
    QTimer press;
    press.setInterval(10);
    // Runs inside the modal box's event loop and returns early until a visible message box is the
    // active modal widget. It then records the box's buttons and default, and clicks the button
    // named `pressed` or sends Escape when no button matches.
    connect(&press, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      for (QAbstractButton* button : box->buttons()) shownButtons << button->text();
      if (box->defaultButton() != nullptr) defaultButton = box->defaultButton()->text();
      for (QAbstractButton* button : box->buttons()) {
        // Returning right after the click keeps the Escape below from also being sent.
        if (!pressed.isEmpty() && button->text() == pressed) return button->click();
      }
      QTest::keyClick(box, Qt::Key_Escape);
    });
    press.start();
    ChoiceRequest request;
    request.text = "Where from?";
    request.choices = {"Library", "Picture", "Textures"};
    request.defaultChoice = 1;
    const std::optional<int> chosen = host.AskChoice(request);
    // An empty optional is a cancelled choice and is read as -1 to compare with the data column.
    QCOMPARE(chosen.value_or(-1), answer);
    if (unattended) {
      QVERIFY(shownButtons.isEmpty());
      return;
    }
    shownButtons.sort();
    QCOMPARE(shownButtons.size(), 4);  // the three choices and Cancel
    QVERIFY(shownButtons.contains("Library") && shownButtons.contains("Textures"));
    // Default choice 1 of {Library, Picture, Textures} is Picture, so that button must be the
    // box's default.
    QCOMPARE(defaultButton, QString("Picture"));
  }

  void dialogsStartInTheNearestExistingFolder() {
    QTemporaryDir home;
    // canonicalPath resolves links in the temporary path, so the expected strings match canonical
    // paths reported by the dialog code.
    const QString root = QDir(home.path()).canonicalPath();
    QDir(root).mkpath("Pictures/Holiday");
    // Each case walks up to the nearest existing ancestor. Holiday exists and is kept; Missing
    // falls back to Pictures; three missing levels with a trailing slash fall back to the root; an
    // empty path falls back to the user's home folder.
    struct Case { std::string asked; QString expected; } cases[] = {
        {(root + "/Pictures/Holiday").toStdString(), root + "/Pictures/Holiday"},
        {(root + "/Pictures/Missing").toStdString(), root + "/Pictures"},
        {(root + "/Nothing/Below/Here/").toStdString(), root},
        {"", QDir::homePath()},
    };
    for (const Case& c : cases) QCOMPARE(DialogStartFolder(c.asked), c.expected);
  }

  // On an account without a pictures folder the save dialog opened in the home folder with the
  // file name "Pictures" filled in; it opens in the nearest existing folder with the proposed name
  // alone, and a dialog without one proposes nothing.
  void saveDialogProposesOnlyTheGivenName_data() {
    QTest::addColumn<QString>("proposed");
    QTest::newRow("no name") << QString();
    QTest::newRow("a name") << QString("TessarikPro.zip");
  }
  void saveDialogProposesOnlyTheGivenName() {
    QFETCH(QString, proposed);
    QTemporaryDir home;
    const QString root = QDir(home.path()).canonicalPath();
    QtHost host;
    QString shownFolder, shownName;
    QTimer look;
    look.setInterval(10);
    // Reads the open dialog's folder and the text of its fileNameEdit, then rejects the dialog so
    // ChooseSaveFile returns with no value.
    connect(&look, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      shownFolder = QDir(dialog->directory()).canonicalPath();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) shownName = name->text();
      dialog->reject();
    });
    look.start();
    FileDialogRequest request;
    request.title = "Save file";
    request.filter = "All files|*.*";
    // Pictures is never created under this root, so the dialog must open at the root itself.
    request.initialFolder = (root + "/Pictures").toStdString();
    request.fileName = proposed.toStdString();
    QVERIFY(!host.ChooseSaveFile(request).has_value());
    QCOMPARE(shownFolder, root);
    QCOMPARE(shownName, proposed);
  }

  // A folder made with the chooser's New Folder button, its path typed into the name field and
  // Enter pressed: the chooser answers that folder, not the one it was made in.
  void folderChooserAnswersTheFolderMadeAndTyped() {
    QTemporaryDir home;
    const QString root = QDir(home.path()).canonicalPath();
    QDir(root).mkpath("Pictures");
    QtHost host;
    int stage = 0;
    QString made;
    QTimer drive;
    drive.setInterval(20);
    // Works in three stages across timer ticks. It clicks the dialog's New Folder button, waits
    // until the new folder appears on disk, then types its full path and presses Return. A dialog
    // still open on a later tick is rejected, which leaves `chosen` empty and fails the test.
    connect(&drive, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      if (stage == 0) {
        auto* newFolder = dialog->findChild<QToolButton*>("newFolderButton");
        // Without a New Folder button the dialog is rejected at once, so the modal call returns
        // instead of waiting.
        if (newFolder == nullptr) return dialog->reject();
        newFolder->click();
        stage = 1;
        return;
      }
      if (stage == 1) {
        // Pictures was created empty, so its first subfolder entry is the one just made.
        const QStringList made_ = QDir(root + "/Pictures").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (made_.isEmpty()) return;
        made = root + "/Pictures/" + made_.front();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setFocus();
        name->setText(made);
        QTest::keyClick(name, Qt::Key_Return);
        stage = 2;
        return;
      }
      dialog->reject();  // still open after Enter
    });
    drive.start();
    FolderDialogRequest request;
    request.title = "Folder for the copies";
    request.initialFolder = (root + "/Pictures").toStdString();
    const std::optional<std::string> chosen = host.ChooseFolder(request);
    QVERIFY(!made.isEmpty());
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), made);
  }

  void processMessagesRunsAtMostOnePassPer15ms() {
    qint64 now = 1000;
    // The host reads time through the given function, so the test moves `now` by hand instead of
    // sleeping.
    QtHost host([&now] { return now; });
    int delivered = 0;
    struct Step {
      qint64 time;
      bool passRuns;
    };
    // The first call always runs; the next pass comes 15 ms after the last one that ran.
    const Step steps[] = {{1000, true}, {1000, false}, {1014, false}, {1015, true}, {1016, false}, {1100, true}};
    // Trace: 1000 runs and marks the pass. 1000 and 1014 are 0 and 14 ms after it and skip. 1015
    // is 15 ms after and runs, moving the mark. 1016 is 1 ms later and skips, and 1100 runs.
    for (const Step& step : steps) {
      now = step.time;
      const int before = delivered;
      // A queued call counts as delivered only if ProcessMessages actually pumps the event queue.
      QMetaObject::invokeMethod(qApp, [&delivered] { ++delivered; }, Qt::QueuedConnection);
      host.ProcessMessages();
      QVERIFY2((delivered > before) == step.passRuns, qPrintable(QString("at %1 ms").arg(step.time)));
      QCoreApplication::processEvents();  // a skipped pass leaves its event for the next test step
    }
  }

  void progressWindowShowsTheModel_data() {
    QTest::addColumn<QString>("stopText");  // text table entry 350
    QTest::addColumn<QString>("stopCaption");
    // An empty table entry gives the caption Stop; a non-empty one is used as the caption
    // unchanged.
    QTest::newRow("empty text table") << QString() << QString("Stop");
    QTest::newRow("language text") << QString("Halt") << QString("Halt");
  }
  void progressWindowShowsTheModel() {
    QFETCH(QString, stopText);
    QFETCH(QString, stopCaption);
    GuiProgram gui;
    Program& program = *gui.program;
    // Entry 352 becomes the window title, as checked below.
    program.texts.Set(350, stopText.toStdString());
    program.texts.Set(352, "Working");

    // Opens the window with a maximum of 40; position 12 and the step text then appear in the
    // gauge and the second label.
    ProgressOpen(program, "Building the mosaic", 40);
    ProgressSetPosition(program, 12);
    ProgressSetStepText(program, "Matching...");
    ProgressDialog* dialog = gui.host.Progress();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QVERIFY(program.status.running);
    QCOMPARE(dialog->windowTitle(), QString("Working"));
    QCOMPARE(dialog->size(), QSize(450, 110));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // The title bar offers no close, minimise or maximise button, and the window stays above
    // others.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));

    auto* first = dialog->findChild<QLabel*>("ProgressFirstLine");
    auto* step = dialog->findChild<QLabel*>("ProgressStepLine");
    auto* gauge = dialog->findChild<QProgressBar*>("ProgressGauge");
    QPushButton* stop = dialog->StopButton();
    QVERIFY(first && step && gauge && stop);
    QCOMPARE(first->text(), QString("Building the mosaic"));
    QCOMPARE(first->pos(), QPoint(8, 16));
    QCOMPARE(step->text(), QString("Matching..."));
    QCOMPARE(step->pos(), QPoint(8, 72));
    QCOMPARE(gauge->geometry(), QRect(8, 48, 430, 16));
    QCOMPARE(gauge->maximum(), 40);
    QCOMPARE(gauge->value(), 12);
    QCOMPARE(stop->geometry(), QRect(360, 12, 75, 25));
    QCOMPARE(stop->text(), stopCaption);

    // A real mouse press and release on the button, not a programmatic click().
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!program.status.running);
    QVERIFY(!program.status.progress.visible);
    QVERIFY(!dialog->isVisible());
  }

  void escapeOnTheProgressWindowStopsLikeItsButton() {
    GuiProgram gui;
    ProgressOpen(*gui.program, "Building", 10);
    ProgressDialog* dialog = gui.host.Progress();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    // Escape must stop the run the way the Stop button does, not merely close the window as a
    // dialog's usual Escape would.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!gui.program->status.running);
    QVERIFY(!dialog->isVisible());
  }

  void progressWindowIsReusedAndReopened() {
    GuiProgram gui;
    ProgressOpen(*gui.program, "First run", 10);
    ProgressDialog* dialog = gui.host.Progress();
    ProgressClose(*gui.program);
    QVERIFY(!dialog->isVisible());
    QVERIFY(gui.program->status.running);  // closing is not stopping
    ProgressOpen(*gui.program, "Second run", 5);
    // Reopening reuses the same window object, shows the new first line and resets the gauge to 0.
    QCOMPARE(gui.host.Progress(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLabel*>("ProgressFirstLine")->text(), QString("Second run"));
    QCOMPARE(dialog->findChild<QProgressBar*>("ProgressGauge")->value(), 0);
  }
};

QTEST_MAIN(QtHostTest)
#include "QtHostTest.moc"
