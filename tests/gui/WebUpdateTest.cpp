// Tools > Web update against a small HTTP server on the loopback address: a newer version is
// downloaded to the chosen file, the same version offers nothing, a broken page and a download cut
// off half way are reported and leave no file.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "ControlBinder.h"
#include "GuiFixture.h"
#include "UpdateDialog.h"
#include "core/Sha256.h"
#include "core/Version.h"
#include "dialogs/UpdateWindow.h"

using namespace tessarik;
using namespace tessarik::gui;
using namespace tessarik::gui::testing;

namespace {

// Answers GET requests from a table of paths. A response may announce more bytes than it sends
// and then close the connection, as a server that goes away half way.
class TestServer : public QObject {
 public:
  struct Response {
    int status = 200;
    QByteArray body;
    qint64 announced = -1;  // the Content-Length sent; -1: the body's size
  };

  // Each accepted connection gets its own readyRead handler; `nextPendingConnection` returns null
  // once the queue is empty, which ends the loop. Using the socket as the context object drops
  // both connections when the socket is deleted after it disconnects.
  TestServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  // Port 0 lets the system pick a free port on the loopback address, and `Url` reads it back
  // through `serverPort`, so the URLs are only valid after `Listen` succeeded.
  bool Listen() { return server_.listen(QHostAddress::LocalHost, 0); }
  QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

  std::map<QByteArray, Response> responses;
  QList<QByteArray> requested;

 private:
  // A request may arrive over several reads, so bytes collect in `pending_` until the blank line
  // that ends the head; only then is it answered once. For "GET /files/TP-new.zip HTTP/1.1", the
  // second space-separated field is "/files/TP-new.zip".
  void Answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    const QByteArray path = request.split(' ').value(1);
    pending_.erase(socket);
    requested << path;
    auto found = responses.find(path);
    // An unlisted path gets a 404 with the body "not here".
    const Response response = found != responses.end() ? found->second : Response{404, "not here", -1};
    // With `announced` at -1, the Content-Length is the body's real size; with 204800 and a
    // 102400-byte body, the client is promised twice what arrives.
    const qint64 length = response.announced >= 0 ? response.announced : response.body.size();
    // Any status other than 200 goes out with the reason phrase "Not Found", which the 404 row of
    // the broken-page test looks for in the status line.
    QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(response.status) +
                      (response.status == 200 ? " OK" : " Not Found") + "\r\nContent-Type: application/octet-stream" +
                      "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + response.body);
    // The connection closes after the written bytes, so a short body ends at the close rather than
    // at the announced length.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> pending_;
};

QByteArray Page(const QString& version) {
  return QStringLiteral("<html><body><h1>Tessarik Pro</h1><mxProduct>Tessarik Pro</mxProduct>\n"
                        "<mxVersion>%1</mxVersion>\n<mxDownload>/files/TP-new.zip</mxDownload>\n"
                        "<mxClientSideName>TessarikPro-new.zip</mxClientSideName></body></html>")
      .arg(version)
      .toUtf8();
}

}  // namespace

class WebUpdateTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestServer> server_;
  std::unique_ptr<GuiProgram> gui_;
  std::unique_ptr<MessageWatcher> watcher_;
  std::unique_ptr<QTemporaryDir> downloads_;
  QString chosenFile_;

  Program& P() { return *gui_->program; }
  const UpdateWindow& Model() { return P().updateWindow; }
  // Null until the dialog has been opened, which `OpenWebUpdate` checks.
  UpdateDialog* Dialog() { return gui_->host.Update(); }

  // Web update from the menu, as a user chooses it; returns once the page has been read.
  void OpenWebUpdate() {
    auto* action = qobject_cast<QAction*>(gui_->window->Binder().Bound("Webupdate1"));
    QVERIFY(action != nullptr && action->isEnabled());
    action->trigger();
    QVERIFY(Dialog() != nullptr);
    QVERIFY(Dialog()->isVisible());
  }
  // Hidden files count too, so a partial or temporary file left beside the download still shows
  // up.
  QStringList Downloaded() { return QDir(downloads_->path()).entryList(QDir::Files | QDir::Hidden); }

 private slots:
  void init() {
    server_ = std::make_unique<TestServer>();
    QVERIFY(server_->Listen());
    watcher_ = std::make_unique<MessageWatcher>();
    downloads_ = std::make_unique<QTemporaryDir>();
    gui_ = std::make_unique<GuiProgram>();
    QVERIFY2(gui_->installError.empty(), gui_->installError.c_str());
    // Points the program's update page at this test's server, so no real network is used.
    gui_->SetStoredValue("UpdatePage", server_->Url("/Updates/TessarikProUpdate.htm").toStdString());
    chosenFile_ = downloads_->filePath("TessarikPro-new.zip");
    // Only a save request proposing the page's client-side name gets `chosenFile_`; every other
    // file dialog request gets no choice.
    gui_->host.fileDialogAnswer = [this](const FileDialogRequest& request, bool save) -> std::optional<FileChoice> {
      if (!save || request.fileName != "TessarikPro-new.zip") return std::nullopt;
      return FileChoice{chosenFile_.toStdString(), 1};
    };
    QVERIFY(gui_->StartWindow());
    // Waits through the event loop until the main window reports itself activated, before any test
    // touches the menu.
    QTRY_VERIFY(P().window.activated);
  }
  // The program goes first, so its window and dialog are gone before the server, the watcher and
  // the download folder they used.
  void cleanup() {
    gui_.reset();
    watcher_.reset();
    server_.reset();
    downloads_.reset();
  }

  void aNewerVersionIsDownloadedToTheChosenFile() {
    QByteArray update(256 * 1024, '\0');
    // The bytes vary along the file, so a reordered, shifted or truncated copy compares unequal.
    for (int i = 0; i < update.size(); ++i) update[i] = static_cast<char>(i * 31 % 253);
    server_->responses["/Updates/TessarikProUpdate.htm"] = {200, Page("99.0.0.1")};
    server_->responses["/files/TP-new.zip"] = {200, update};
    OpenWebUpdate();
    QCOMPARE(Dialog()->StatusLine(1)->text(), QString::fromStdString(P().texts.DialogText(21)));
    QVERIFY(Dialog()->DownloadButton()->isEnabled());
    // The label named "UpdateValue4" shows the page's version and "UpdateValue3" the running
    // program's.
    QCOMPARE(Dialog()->findChild<QLabel*>("UpdateValue4")->text(), QString("99.0.0.1"));
    QCOMPARE(Dialog()->findChild<QLabel*>("UpdateValue3")->text(), QString(ProgramVersion()));

    Dialog()->DownloadButton()->click();
    QCOMPARE(Downloaded(), QStringList{"TessarikPro-new.zip"});
    QFile saved(chosenFile_);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), update);
    const std::string digest = Sha256Hex(std::string_view(update.constData(), static_cast<size_t>(update.size())));
    QVERIFY2(Dialog()->StatusLine(2)->text().contains(QString::fromStdString(digest)),
             qPrintable(Dialog()->StatusLine(2)->text()));
    QVERIFY(Dialog()->StatusLine(2)->text().contains("262144 bytes"));
    // Exactly two requests, in order: the page, then the file at the page's mxDownload path,
    // resolved against the same server.
    QCOMPARE(server_->requested, (QList<QByteArray>{"/Updates/TessarikProUpdate.htm", "/files/TP-new.zip"}));

    Dialog()->CloseButton()->click();
    QVERIFY(!Dialog()->isVisible());
    QVERIFY(!Model().visible);
  }

  void theSameVersionOffersNoDownload() {
    // A page announcing the running version must leave nothing to download.
    server_->responses["/Updates/TessarikProUpdate.htm"] = {200, Page(ProgramVersion())};
    OpenWebUpdate();
    QCOMPARE(Dialog()->StatusLine(1)->text(), QString::fromStdString(P().texts.DialogText(19)));
    QCOMPARE(Dialog()->StatusLine(2)->text(), QString::fromStdString(P().texts.DialogText(20)));
    QVERIFY(!Dialog()->DownloadButton()->isEnabled());
  }

  // Rows pair a server status and page with a word the reason must contain: a missing mxVersion
  // field is named, an unreadable version is quoted, and a 404 shows the server's reason phrase.
  void aBrokenOrMissingPageIsReported_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no fields") << 200 << QByteArray("<html><body>Under construction</body></html>") << "mxVersion";
    QTest::newRow("no version number") << 200 << Page("tomorrow") << "tomorrow";
    QTest::newRow("not found") << 404 << QByteArray("gone") << "Not Found";
  }
  void aBrokenOrMissingPageIsReported() {
    QFETCH(int, status);
    QFETCH(QByteArray, page);
    QFETCH(QString, reason);
    // `announced` keeps its default of -1, so each page is sent whole.
    server_->responses["/Updates/TessarikProUpdate.htm"] = {status, page};
    OpenWebUpdate();
    QCOMPARE(Dialog()->StatusLine(1)->text(), QString("The update information could not be read."));
    QVERIFY2(Dialog()->StatusLine(2)->text().contains(reason), qPrintable(Dialog()->StatusLine(2)->text()));
    QVERIFY(!Dialog()->DownloadButton()->isEnabled());
    QVERIFY(Downloaded().isEmpty());
  }

  void aDownloadCutOffHalfWayLeavesNoFile() {
    server_->responses["/Updates/TessarikProUpdate.htm"] = {200, Page("99.0.0.1")};
    // 100 KiB of data under a Content-Length of 200 KiB, with the connection closing after the 100
    // KiB.
    server_->responses["/files/TP-new.zip"] = {200, QByteArray(100 * 1024, 'x'), 200 * 1024};
    OpenWebUpdate();
    QVERIFY(Dialog()->DownloadButton()->isEnabled());
    Dialog()->DownloadButton()->click();
    QCOMPARE(Dialog()->StatusLine(1)->text(), QString("The download failed; no file was saved."));
    // Neither the file nor a temporary file beside it.
    QVERIFY2(Downloaded().isEmpty(), qPrintable(Downloaded().join(", ")));
    // After the failure the download can still be started again.
    QVERIFY(Dialog()->DownloadButton()->isEnabled());
  }
};

QTEST_MAIN(WebUpdateTest)
#include "WebUpdateTest.moc"
