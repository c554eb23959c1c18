// The program entry: the command line, the application object, the main window, the message loop.
//
// mirvak-gui [-h | --help | -v | --version] [--] [FILE]
// The document file is the one optional argument; without it the window starts with an empty,
// untitled document.
// --help and --version need no display. Where no display can be opened the program says why on
// one line and ends with kNoDisplayExitCode, so that a script can fall back to `mirvak`; Qt would
// otherwise abort.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MainWindow.h"
#include "app/MessageBox.h"

namespace mirvak {

namespace {

constexpr int kUsageExitCode = 2;
constexpr int kNoDisplayExitCode = 3;

// Any failure that escapes an event handler is shown in the failure box, and the program goes on
// with its next event.
class Application : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ShowCurrentFailure(theMainWindow);
      return false;
    }
  }
};

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Mirvak answers the questions of a plain English document from its statements.\n"
      "Opens FILE in the editor (an empty, untitled document when none is given);\n"
      "F9 runs it.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("FILE", "The document to open.", "[FILE]");
}

// Writes `text` to standard output; false when the stream refuses it (a full disk, a closed pipe).
bool WriteOut(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                   stdout) == static_cast<std::size_t>(bytes.size());
  return std::fflush(stdout) == 0 && written;
}

// Messages that Qt gives while the application object starts are held back: when the start fails
// for want of a display, the first of them says why, and the program prints that one line instead
// of Qt's page of advice. When the start succeeds they are passed on as they came.
QtMessageHandler previousHandler = nullptr;
QStringList startupMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type != QtFatalMsg) {
    startupMessages.append(qFormatLogMessage(type, context, message));
    return;
  }
  const QString reason = startupMessages.isEmpty() ? message : startupMessages.first();
  std::fprintf(stderr, "mirvak-gui: cannot open a display (%s)\n",
               reason.trimmed().toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(kNoDisplayExitCode);
}

void EndStartup() {
  qInstallMessageHandler(previousHandler);
  for (const QString& message : startupMessages) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
  startupMessages.clear();
}

// The file argument as the bytes it was given in: the one argument after the options, or after
// "--". The parser has already refused any other option, and every option takes no value.
std::string FileArgument(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") return i + 1 < argc ? std::string(argv[i + 1]) : std::string();
    if (argument.size() > 1 && argument[0] == '-') continue;
    return argument;
  }
  return std::string();
}

}  // namespace

}  // namespace mirvak

int main(int argc, char* argv[]) {
  using namespace mirvak;
  QCoreApplication::setApplicationVersion(MIRVAK_VERSION);

  // --help and --version are answered before any display is opened.
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.parse(arguments);
    const bool help = parser.isSet("help") || parser.isSet("help-all");
    if (help || parser.isSet("version")) {
      const QCoreApplication application(argc, argv);
      const QString text =
          help ? parser.helpText() : QString("mirvak-gui %1\n").arg(MIRVAK_VERSION);
      return WriteOut(text) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
  }

  previousHandler = qInstallMessageHandler(StartupMessageHandler);
  Application application(argc, argv);
  EndStartup();
  SetApplicationNames();

  // The application object has taken its own options (-platform, -style, ...) out of argv by now.
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  if (!parser.parse(QCoreApplication::arguments()) || parser.positionalArguments().size() > 1) {
    const QString error =
        parser.errorText().isEmpty() ? QString("Too many arguments.") : parser.errorText();
    std::fprintf(stderr, "mirvak-gui: %s\nTry 'mirvak-gui --help' for more information.\n",
                 error.toLocal8Bit().constData());
    return kUsageExitCode;
  }
  auto* window = new MainWindow(FileArgument(argc, argv));
  window->show();
  const int result = QApplication::exec();
  delete window;
  return result;
}
