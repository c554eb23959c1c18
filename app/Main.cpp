#include "app/Main.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "app/CompletionList.h"
#include "app/EditorLineList.h"
#include "app/Highlighting.h"
#include "app/MenuBar.h"
#include "app/MessageBox.h"

TForm1* Form1 = nullptr;

namespace {

// The form's sizes are given in pixels at this many pixels per inch.
constexpr double kDesignDpi = 120.0;
constexpr int kClientWidth = 1059;
constexpr int kClientHeight = 635;
constexpr int kPanelBottomGap = 50;
constexpr int kButtonLeft = 16;
constexpr int kButtonBottomGap = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kFontPixelHeight = 13;
constexpr int kCompletionWidth = 260;
constexpr int kEditorFontPoints = 10;
constexpr int kRightMarginColumn = 80;
constexpr int kTabWidth = 8;

// Keeps one undo action open for its lifetime, so everything done within it undoes in one step.
class UndoAction {
 public:
  explicit UndoAction(QsciScintilla& editor) : editor_(editor) { editor_.beginUndoAction(); }
  ~UndoAction() { editor_.endUndoAction(); }
  UndoAction(const UndoAction&) = delete;
  UndoAction& operator=(const UndoAction&) = delete;

 private:
  QsciScintilla& editor_;
};

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString CountOf(std::size_t count, const char* singular, const char* plural) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

QString Milliseconds(std::chrono::nanoseconds elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  return ms < 10.0 ? QString::number(ms, 'f', 1) : QString::number(std::lround(ms));
}

}  // namespace

TForm1::TForm1(std::string fileName, QWidget* parent)
    : QMainWindow(parent), fileName_(std::move(fileName)) {
  Form1 = this;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    scale_ = screen->logicalDotsPerInch() / kDesignDpi;
  }

  // The components of the form description.
  setWindowTitle(QStringLiteral("Mirvak[*]"));
  QFont formFont(QStringLiteral("Tahoma"));
  formFont.setPixelSize(Scaled(kFontPixelHeight));
  setFont(formFont);

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client_);

  Panel1 = new QFrame(client_);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);

  Button1 = new QPushButton(QStringLiteral("Run"), client_);
  Button1->setObjectName(QStringLiteral("Button1"));
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  ActionManager1 = new QObject(this);
  ActionManager1->setObjectName(QStringLiteral("ActionManager1"));
  Action1 = new QAction(QStringLiteral("Action1"), ActionManager1);
  Action1->setObjectName(QStringLiteral("Action1"));
  Action1->setShortcut(QKeySequence(Qt::Key_F9));
  // A window shortcut reaches the form before the focused editor sees the key.
  Action1->setShortcutContext(Qt::WindowShortcut);
  addAction(Action1);
  connect(Action1, &QAction::triggered, this, [this] { Button1Click(); });

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(status_, 1);

  client_->installEventFilter(this);
  client_->resize(Scaled(kClientWidth), Scaled(kClientHeight));
  LayOut();
  resize(Scaled(kClientWidth), Scaled(kClientHeight) + statusBar()->sizeHint().height());
  move(0, 0);

  try {
    FormCreate();
  } catch (...) {
    ShowCurrentFailure();
  }
  if (Editor != nullptr) Menus = new MenuBar(*this);
}

TForm1::~TForm1() {
  // The completion list watches the editor, so it goes first.
  delete Proposal;
  Proposal = nullptr;
  if (Form1 == this) Form1 = nullptr;
}

int TForm1::Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

QString TForm1::StatusText() const { return status_->text(); }

void TForm1::FormCreate() {
  Engine = std::make_unique<TMirvak2>();

  Editor = new QsciScintilla(Panel1);
  Editor->setObjectName(QStringLiteral("Editor"));
  Panel1->layout()->addWidget(Editor);
  // Tab moves the focus on from the editor; the form sees the key first.
  Editor->installEventFilter(this);

  SetUpEditor();

  Proposal = new CompletionList(*Editor, this, Scaled(kCompletionWidth));

  setTabOrder(Editor, Button1);
  Editor->setFocus();

  LoadDocumentFile();
}

void TForm1::SetUpEditor() {
  Editor->setUtf8(true);
  Editor->setEolMode(QsciScintilla::EolUnix);

  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(kEditorFontPoints);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  const QColor background = palette().color(QPalette::Button);

  ApplyHighlighting(*Editor, StoredHighlighting(), font, background);

  Editor->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 1UL);
  Editor->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 1UL);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setEdgeMode(QsciScintilla::EdgeLine);
  Editor->setEdgeColumn(kRightMarginColumn);
  Editor->setTabWidth(kTabWidth);
  Editor->setOverwriteMode(false);

  connect(Editor, &QsciScintilla::modificationChanged, this, &QWidget::setWindowModified);
}

void TForm1::LoadDocumentFile() {
  Document document;
  std::string error;
  if (!LoadDocument(fileName_, document, error)) {
    ShowFailure(error);
    return;
  }
  SetEditorLines(*Editor, document.Lines);
  Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  Editor->setModified(false);
  file_.Encoding = document.Encoding;
  file_.LineBreak = document.LineBreak;
}

void TForm1::Button1Click() {
  try {
    const auto start = std::chrono::steady_clock::now();
    Proposal->Close();
    EditorLineList lines(*Editor);
    RunSummary summary;
    {
      UndoAction undo(*Editor);
      try {
        summary = RunCommand(*Engine, lines);
      } catch (...) {
        // The document keeps what the command did before the engine failed: the user's lines
        // and one marker line.
        lines.Flush();
        throw;
      }
    }
    OfferVocabulary();
    ShowCutShortAnswers(*Editor, summary);
    ShowRunSummary(summary, std::chrono::steady_clock::now() - start);
  } catch (...) {
    ShowCurrentFailure(this);
  }
}

void TForm1::OfferVocabulary() {
  const std::vector<std::string>& words = Engine->Words.Strings();
  if (wordsOffered_ >= words.size()) return;
  Proposal->AddItems(words, wordsOffered_);
  wordsOffered_ = words.size();
}

void TForm1::ShowRunSummary(const RunSummary& summary, std::chrono::nanoseconds elapsed) {
  QString text =
      QStringLiteral("Read %1 and %2 in %3 ms.")
          .arg(CountOf(summary.Statements, "statement", "statements"),
               CountOf(summary.Questions, "question", "questions"), Milliseconds(elapsed));
  std::vector<const QuestionOutcome*> cutShort;
  for (const QuestionOutcome& outcome : summary.Outcomes) {
    if (outcome.Answer.CutShort) cutShort.push_back(&outcome);
  }
  // A search that met its bound answered "maybe" without knowing; the user should know which.
  constexpr std::size_t kNamed = 3;
  for (std::size_t i = 0; i < cutShort.size() && i < kNamed; ++i) {
    const QuestionOutcome& outcome = *cutShort[i];
    text += QStringLiteral(" Search cut short for question %1 on line %2: \"%3\".")
                .arg(outcome.Number)
                .arg(outcome.Line)
                .arg(FromUtf8(outcome.Text));
  }
  if (cutShort.size() > kNamed) {
    text += QStringLiteral(" %1 more cut short.").arg(cutShort.size() - kNamed);
  }
  status_->setText(text);
}

bool TForm1::Save() {
  Document document;
  document.Lines = EditorLines(*Editor);
  document.Encoding = file_.Encoding;
  document.LineBreak = file_.LineBreak;
  std::string bytes;
  std::string error;
  // The lines hold the file's final line break as an empty last line, so none is added.
  if (!EncodeDocument(document, false, bytes, error) ||
      !WriteFileAtomically(fileName_, bytes, error)) {
    ShowFailure(error, this);
    return false;
  }
  Editor->setModified(false);
  status_->setText(QStringLiteral("Saved \"%1\".").arg(FromUtf8(FullPath(fileName_))));
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (Editor == nullptr || !Editor->isModified()) {
    event->accept();
    return;
  }
  try {
    switch (AskToSave(FromUtf8(fileName_), this)) {
      case SaveChoice::Save:
        if (Save()) {
          event->accept();
        } else {
          event->ignore();
        }
        return;
      case SaveChoice::Discard:
        event->accept();
        return;
      case SaveChoice::Cancel:
        event->ignore();
        return;
    }
  } catch (...) {
    ShowCurrentFailure(this);
  }
  event->ignore();
}

void TForm1::LayOut() {
  const int width = client_->width();
  const int height = client_->height();
  Panel1->setGeometry(0, 0, width, std::max(0, height - Scaled(kPanelBottomGap)));
  Button1->setGeometry(Scaled(kButtonLeft),
                       height - Scaled(kButtonBottomGap) - Scaled(kButtonHeight),
                       Scaled(kButtonWidth), Scaled(kButtonHeight));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    LayOut();
  } else if (watched == Editor && event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier) return focusNextPrevChild(true);
    if (key.key() == Qt::Key_Backtab) return focusNextPrevChild(false);
  }
  return QMainWindow::eventFilter(watched, event);
}
