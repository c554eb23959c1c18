// The program entry: the application object, the main form, the message loop.
//
// The document file is the one optional argument, else "codes.txt" in the working directory.
#include <QApplication>
#include <string>

#include "app/Main.h"
#include "app/MessageBox.h"

namespace {

// Any failure that escapes an event handler is shown in the failure box, and the program goes on
// with its next event.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ShowCurrentFailure(Form1);
      return false;
    }
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  SetApplicationNames();
  // The application object has taken its own options out of argv by now; the file name is kept
  // as the bytes it was given in.
  const std::string fileName = argc > 1 ? std::string(argv[1]) : std::string("codes.txt");

  auto* form = new TForm1(fileName);
  form->show();
  const int result = QApplication::exec();
  delete form;
  return result;
}
