// mirvak-gui's command line, run as a real process: --help and --version answer without a
// display, bad usage is refused, and a display that cannot be opened ends the program with its
// own status and one line that says why, instead of Qt's abort.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace mirvak {

namespace {

struct Outcome {
  int ExitCode = -1;
  bool Crashed = false;
  QByteArray Out;
  QByteArray Err;
};

// Runs mirvak-gui with `arguments` in a temporary working directory; `environment` is applied on
// top of the test's own, an empty value taking the variable away.
Outcome RunGui(const QStringList& arguments, const QList<QPair<QString, QString>>& environment) {
  QTemporaryDir folder;
  QProcess process;
  process.setWorkingDirectory(folder.path());
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) {
    if (value.isEmpty()) {
      variables.remove(name);
    } else {
      variables.insert(name, value);
    }
  }
  process.setProcessEnvironment(variables);
  process.start(MIRVAK_GUI_BINARY, arguments);
  Outcome outcome;
  if (!process.waitForFinished(60000)) return outcome;
  outcome.Crashed = process.exitStatus() == QProcess::CrashExit;
  outcome.ExitCode = process.exitCode();
  outcome.Out = process.readAllStandardOutput();
  outcome.Err = process.readAllStandardError();
  return outcome;
}

// No display at all: whatever the test runs under, mirvak-gui must not reach one.
const QList<QPair<QString, QString>> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void VersionAndHelpNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("--version") << QStringList{"--version"}
                               << QByteArray("mirvak-gui " MIRVAK_VERSION "\n");
    QTest::newRow("-v") << QStringList{"-v"} << QByteArray("mirvak-gui " MIRVAK_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: ");
    QTest::newRow("-h after a file") << QStringList{"notes.txt", "-h"} << QByteArray("Usage: ");
  }
  void VersionAndHelpNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    const Outcome outcome = RunGui(arguments, kNoDisplay);
    QVERIFY(!outcome.Crashed);
    QCOMPARE(outcome.ExitCode, 0);
    QVERIFY2(outcome.Out.startsWith(output), outcome.Out.constData());
    QCOMPARE(outcome.Err, QByteArray());
  }

  void HelpNamesTheFileArgument() {
    const Outcome outcome = RunGui({"--help"}, kNoDisplay);
    QVERIFY2(outcome.Out.contains("[FILE]"), outcome.Out.constData());
    QVERIFY2(outcome.Out.contains("--version"), outcome.Out.constData());
  }

  void BadUsageIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown option") << QStringList{"--bogus"}
                                    << QByteArray("mirvak-gui: Unknown option 'bogus'.\n");
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"}
                               << QByteArray("mirvak-gui: Too many arguments.\n");
  }
  void BadUsageIsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Outcome outcome = RunGui(arguments, {{"QT_QPA_PLATFORM", "offscreen"}});
    QVERIFY(!outcome.Crashed);
    QCOMPARE(outcome.ExitCode, 2);
    QVERIFY2(outcome.Err.contains(message), outcome.Err.constData());
    QCOMPARE(outcome.Out, QByteArray());
  }

  void DisplayThatCannotBeOpenedEndsWithStatusThree_data() {
    QTest::addColumn<QString>("display");
    QTest::newRow("no DISPLAY") << QString();
    // A display number no server listens on: the connection is refused at once.
    QTest::newRow("DISPLAY that does not answer") << QString(":32765");
  }
  void DisplayThatCannotBeOpenedEndsWithStatusThree() {
    QFETCH(QString, display);
    const Outcome outcome = RunGui(
        {"notes.txt"},
        {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
    QVERIFY2(!outcome.Crashed, outcome.Err.constData());
    QCOMPARE(outcome.ExitCode, 3);
    QVERIFY2(outcome.Err.startsWith("mirvak-gui: cannot open a display ("), outcome.Err.constData());
    QCOMPARE(outcome.Err.count('\n'), 1);
    QCOMPARE(outcome.Out, QByteArray());
  }
};

}  // namespace mirvak

QTEST_GUILESS_MAIN(mirvak::TestCommandLine)
#include "CommandLineTest.moc"
