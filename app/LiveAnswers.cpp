#include "app/LiveAnswers.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/LineBreaks.h"
#include "document/AnswerExplanation.h"
#include "document/ExplanationText.h"
#include "document/RunCommand.h"
#include "engine/Syntax.h"

namespace mirvak {

namespace {

// The margin left of the line numbers' right that carries the verdicts.
constexpr int kVerdictMargin = 2;
// The editor's styles the margin writes in: one per kind of verdict, and the separator. High
// enough to stay clear of the highlighters' own styles.
constexpr int kYesStyle = 120;
constexpr int kSometimesStyle = 121;
constexpr int kMaybeStyle = 122;
constexpr int kCutShortStyle = 123;
constexpr int kSeparatorStyle = 124;
constexpr int kFirstStyle = kYesStyle;
constexpr int kStyleCount = 5;
// After this long without the new answers, the verdicts in view are dimmed: they are those of
// the text before the edits since.
constexpr int kDimMilliseconds = 150;

const QColor kStyleColours[kStyleCount] = {
    QColor(0x1A, 0x7F, 0x37),  // yes: green
    QColor(0x05, 0x50, 0xAE),  // sometimes: blue
    QColor(0x6E, 0x77, 0x81),  // maybe: grey
    QColor(0xBC, 0x4C, 0x00),  // maybe, cut short: the orange of the cut-short marks
    QColor(0x6E, 0x77, 0x81),  // ", " between two verdicts
};
const QColor kDimmedColour(0xB8, 0xBD, 0xC2);

// A colour as the editor holds it: red in the low byte, then green, then blue.
long ScintillaColour(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

int StyleOf(const QuestionAnswer& answer) {
  if (answer.CutShort) return kCutShortStyle;
  switch (answer.Verdict) {
    case Verdict::Yes:
      return kYesStyle;
    case Verdict::Sometimes:
      return kSometimesStyle;
    case Verdict::Maybe:
      break;
  }
  return kMaybeStyle;
}

QString WordsOf(const QuestionAnswer& answer) {
  const std::string_view word = VerdictWord(answer.Verdict);
  QString text = QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
  if (answer.CutShort) text += QStringLiteral(" (cut short)");
  return text;
}

}  // namespace

LiveAnswers::LiveAnswers(QsciScintilla& editor, QObject* parent)
    : QObject(parent), editor_(editor) {
  dimTimer_ = new QTimer(this);
  dimTimer_->setSingleShot(true);
  dimTimer_->setInterval(kDimMilliseconds);
  connect(dimTimer_, &QTimer::timeout, this, [this] { SetDimmed(true); });
  // The editor tells of an edit before it makes it (the only modification it reports while no
  // assistive technology listens): where, and how many bytes. The edit goes to the thread as it
  // is, in the run's coordinates: the editor's line feeds are the run's CR LF. An insertion's
  // bytes are read once they are in, at the next edit or when the event loop comes round,
  // whichever is first. Where the coordinates do not hold (a CR in the text), the whole text goes
  // instead, once the event loop comes round.
  sendTimer_ = new QTimer(this);
  sendTimer_->setSingleShot(true);
  sendTimer_->setInterval(0);
  connect(sendTimer_, &QTimer::timeout, this, &LiveAnswers::SendText);
  insertTimer_ = new QTimer(this);
  insertTimer_->setSingleShot(true);
  insertTimer_->setInterval(0);
  connect(insertTimer_, &QTimer::timeout, this, &LiveAnswers::SendInsertion);
  connect(&editor_, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            if ((type & QsciScintillaBase::SC_MOD_BEFOREINSERT) != 0) {
              EditComing(position, 0, length);
            } else if ((type & QsciScintillaBase::SC_MOD_BEFOREDELETE) != 0) {
              EditComing(position, length, 0);
            }
          });
  connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if ((updated & QsciScintillaBase::SC_UPDATE_V_SCROLL) != 0 && IsCurrent()) PaintVisibleLines();
  });
  connect(&editor_, &QsciScintillaBase::SCN_PAINTED, this, [this] {
    // A resize or a change of zoom brings more lines into view without a scroll.
    if (!IsCurrent()) return;
    const long first = editor_.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long shown = editor_.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long last = editor_.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                            static_cast<unsigned long>(first + shown));
    if (editor_.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                              static_cast<unsigned long>(first)) < firstPainted_ ||
        last > lastPainted_) {
      PaintVisibleLines();
    }
  });
}

LiveAnswers::~LiveAnswers() { StopThread(); }

void LiveAnswers::StopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    cancel_ = true;
  }
  wake_.notify_one();
  thread_.join();
  stop_ = false;
  cancel_ = false;
  pendingEdits_.clear();
  pendingExplain_.reset();
}

void LiveAnswers::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (!on) {
    StopThread();
    dimTimer_->stop();
    sendTimer_->stop();
    insertTimer_->stop();
    insertion_.reset();
    shown_.clear();
    shownVersion_ = 0;
    pauseNote_.clear();
    editor_.clearMarginText();
    editor_.setMarginWidth(kVerdictMargin, 0);
    editor_.SendScintilla(QsciScintillaBase::SCI_SETMARGINLEFT, 0UL, textGap_);
    emit Updated();
    return;
  }
  editor_.setMarginType(kVerdictMargin, QsciScintilla::TextMarginRightJustified);
  const QByteArray widest = QByteArrayLiteral("maybe (cut short) ");
  DefineStyles();
  editor_.setMarginWidth(kVerdictMargin,
                         static_cast<int>(editor_.SendScintilla(
                             QsciScintillaBase::SCI_TEXTWIDTH,
                             static_cast<unsigned long>(kCutShortStyle), widest.constData())));
  // A verdict stands right against its margin's edge: a gap keeps it off the question's words.
  textGap_ = editor_.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT);
  editor_.SendScintilla(
      QsciScintillaBase::SCI_SETMARGINLEFT, 0UL,
      std::max(textGap_, editor_.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                               static_cast<unsigned long>(kMaybeStyle), "  ")));
  thread_ = std::thread([this] { Work(); });
  TextChanged();
}

void LiveAnswers::SetBudget(std::uint64_t budget) {
  {
    std::lock_guard lock(mutex_);
    if (budget_ == budget) return;
    budget_ = budget;
  }
  // Answers worked out under another budget may differ: the text is answered again.
  if (enabled_) TextChanged();
}

bool LiveAnswers::IsCurrent() const { return enabled_ && shownVersion_ == version_; }

std::vector<LiveAnswers::ShownQuestion> LiveAnswers::QuestionsOnLine(int line) const {
  if (!IsCurrent()) return {};
  const auto first = std::lower_bound(
      shown_.begin(), shown_.end(), line,
      [](const ShownQuestion& question, int wanted) { return question.Line < wanted; });
  auto last = first;
  while (last != shown_.end() && last->Line == line) ++last;
  return {first, last};
}

QString LiveAnswers::MarginText(const std::vector<ShownQuestion>& questions) {
  QStringList words;
  for (const ShownQuestion& question : questions) words.append(WordsOf(question.Answer));
  return words.join(QStringLiteral(", "));
}

void LiveAnswers::EditComing(long position, long removed, long inserted) {
  if (!enabled_) return;
  // The insertion before this edit is complete now.
  SendInsertion();
  CountLineShift();
  ++version_;
  // The edited line's verdict is of the text before the edit.
  int line = 0;
  int index = 0;
  editor_.getCursorPosition(&line, &index);
  editor_.clearMarginText(line);
  if (!dimTimer_->isActive()) dimTimer_->start();
  // The whole text is on its way, and holds this edit too.
  if (sendTimer_->isActive()) return;
  if (textHasCr_) {
    sendTimer_->start();
    return;
  }
  // Every line before `position` ends in one line feed here and in CR LF in the run's text.
  const auto lineOf = [this](long at) {
    return editor_.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                 static_cast<unsigned long>(at));
  };
  const long firstLine = lineOf(position);
  PendingEdit edit;
  edit.Offset = static_cast<std::size_t>(position + firstLine);
  if (inserted > 0) {
    insertion_ = Insertion{position, inserted, edit.Offset};
    insertTimer_->start();
    return;
  }
  edit.Removed = static_cast<std::size_t>(removed + (lineOf(position + removed) - firstLine));
  Queue(std::move(edit));
}

void LiveAnswers::SendInsertion() {
  if (!insertion_) return;
  const Insertion insertion = *insertion_;
  insertion_.reset();
  insertTimer_->stop();
  if (sendTimer_->isActive()) return;
  // The bytes announced are in the text, since nothing has changed it since; should that ever
  // not hold, the whole text goes instead.
  if (insertion.Position + insertion.Length >
      editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) {
    sendTimer_->start();
    return;
  }
  const auto* bytes = reinterpret_cast<const char*>(static_cast<std::intptr_t>(
      editor_.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                            static_cast<unsigned long>(insertion.Position), insertion.Length)));
  const std::string_view text(bytes, static_cast<std::size_t>(insertion.Length));
  if (text.find('\r') != std::string_view::npos) {
    textHasCr_ = true;
    sendTimer_->start();
    return;
  }
  PendingEdit edit;
  edit.Offset = insertion.Offset;
  edit.Text = ConvertLineBreaks(text, kCrLf);
  Queue(std::move(edit));
}

void LiveAnswers::Queue(PendingEdit edit) {
  {
    std::lock_guard lock(mutex_);
    pendingEdits_.push_back(std::move(edit));
    pendingVersion_ = version_;
    pendingExplain_.reset();
    // Under the lock, so that the thread never takes this edit and then sees the stop meant for
    // the text before it.
    cancel_ = true;
  }
  wake_.notify_one();
}

void LiveAnswers::TextChanged() {
  if (!enabled_) return;
  ++version_;
  if (!sendTimer_->isActive()) sendTimer_->start();
}

void LiveAnswers::SendText() {
  insertion_.reset();
  insertTimer_->stop();
  if (!enabled_) return;
  const auto length =
      static_cast<std::size_t>(editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  const auto* bytes = reinterpret_cast<const char*>(
      editor_.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  const std::string_view editorText(bytes, length);
  textHasCr_ = editorText.find('\r') != std::string_view::npos;
  PendingEdit whole;
  whole.Whole = true;
  whole.Text = ConvertLineBreaks(editorText, kCrLf);
  {
    std::lock_guard lock(mutex_);
    // The whole text holds every edit before it.
    pendingEdits_.clear();
    pendingEdits_.push_back(std::move(whole));
    pendingVersion_ = version_;
    pendingExplain_.reset();
    // Under the lock, so that the thread never takes this text and then sees the stop meant for
    // the text before it.
    cancel_ = true;
  }
  wake_.notify_one();
}

void LiveAnswers::RequestExplanation(std::size_t question, std::size_t maxSteps,
                                     std::size_t maxStatements) {
  if (!IsCurrent()) return;
  {
    std::lock_guard lock(mutex_);
    pendingExplain_ = ExplainRequest{version_, question, maxSteps, maxStatements};
  }
  wake_.notify_one();
}

void LiveAnswers::Work() {
  LiveDocument live;
  std::uint64_t liveVersion = 0;
  bool retry = false;
  for (;;) {
    std::vector<PendingEdit> edits;
    std::optional<ExplainRequest> explain;
    std::uint64_t budget = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !pendingEdits_.empty() || pendingExplain_ || retry; });
      if (stop_) return;
      if (!pendingEdits_.empty()) {
        edits.swap(pendingEdits_);
        liveVersion = pendingVersion_;
      } else if (pendingExplain_ && !retry) {
        explain = pendingExplain_;
        pendingExplain_.reset();
      }
      cancel_ = false;
      budget = budget_;
    }
    if (explain) {
      if (explain->Version == liveVersion) Explain(live, *explain);
      continue;
    }
    for (PendingEdit& edit : edits) {
      if (edit.Whole) {
        // Only the part that differs is an edit: the rest keeps its answers.
        live.EditTo(edit.Text);
      } else {
        live.Edit(edit.Offset, edit.Removed, edit.Text);
      }
    }
    live.SetRunOptions(0, budget);
    if (!live.Update(&cancel_)) {
      // Stopped for a newer edit, or for the end: the loop takes whichever came.
      retry = true;
      continue;
    }
    retry = false;
    Answer(live, liveVersion);
  }
}

void LiveAnswers::Answer(const LiveDocument& live, std::uint64_t version) {
  Result result;
  result.Version = version;
  result.Searched = live.LastSearched();
  result.BudgetSpent = live.BudgetSpent();
  const std::string_view text = live.Text();
  const std::span<const LiveQuestion> questions = live.Questions();
  result.Questions.reserve(questions.size());
  // The questions come in the order of the text, so one walk counts the lines of all of them.
  // The live text's line breaks are CR LF, so its LFs count its lines.
  std::size_t at = 0;
  int line = 0;
  for (std::size_t q = 0; q < questions.size(); ++q) {
    const std::size_t end = std::min(text.size(), questions[q].Offset + questions[q].Length);
    // The question's words start at its first byte above the blanks.
    const std::size_t start = SkipBlanks(text.substr(0, end), questions[q].Offset);
    line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                        text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    at = start;
    result.Questions.push_back(ShownQuestion{q, line, questions[q].Answer});
  }
  QMetaObject::invokeMethod(
      this, [this, result = std::move(result)]() mutable { Show(std::move(result)); },
      Qt::QueuedConnection);
}

void LiveAnswers::Explain(const LiveDocument& live, const ExplainRequest& request) {
  const std::span<const LiveQuestion> questions = live.Questions();
  if (request.Question >= questions.size()) return;
  const Reasoner& engine = live.Engine();
  std::vector<Explanation> explanations;
  explanations.push_back(live.Explain(request.Question));
  const ExplainedRun run = DescribeExplanations(engine, live.Text(), std::move(explanations));
  QuestionOutcome outcome;
  outcome.Number = static_cast<int>(request.Question) + 1;
  outcome.Text = TrimSentence(engine.QuestionTexts[request.Question].Text);
  outcome.Answer = questions[request.Question].Answer;
  const QString plain =
      QString::fromStdString(PlainExplanation(outcome, run, 0, request.MaxStatements));
  const std::vector<WhyRow> rows = WhyRows(ExplanationRows(outcome, run, 0, request.MaxSteps));
  const std::uint64_t version = request.Version;
  const std::size_t question = request.Question;
  QMetaObject::invokeMethod(
      this,
      [this, version, question, plain, rows] {
        if (version == version_ && enabled_) emit Explained(question, plain, rows);
      },
      Qt::QueuedConnection);
}

void LiveAnswers::Show(Result result) {
  // Answers of a text the user has changed since are never shown.
  if (!enabled_ || result.Version != version_) return;
  dimTimer_->stop();
  SetDimmed(false);
  shownVersion_ = result.Version;
  lastSearched_ = result.Searched;
  if (result.BudgetSpent) {
    shown_.clear();
    pauseNote_ = QStringLiteral(
        "Live answers paused: answering this text would pass the run's work budget. "
        "F9 still runs the document.");
  } else {
    shown_ = std::move(result.Questions);
    pauseNote_.clear();
  }
  PaintVisibleLines();
  emit Updated();
}

void LiveAnswers::DefineStyles() {
  const long base =
      editor_.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE,
                            static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER));
  const long back =
      editor_.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK,
                            static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER));
  for (int i = 0; i < kStyleCount; ++i) {
    const auto style = static_cast<unsigned long>(kFirstStyle + i);
    editor_.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style,
                          dimmed_ ? kDimmedColour : kStyleColours[i]);
    editor_.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, style, back);
    if (base > 0) editor_.SendScintilla(QsciScintillaBase::SCI_STYLESETSIZE, style, base);
    editor_.SendScintilla(QsciScintillaBase::SCI_STYLESETITALIC, style,
                          static_cast<long>(kFirstStyle + i == kCutShortStyle));
  }
}

void LiveAnswers::SetDimmed(bool dimmed) {
  if (dimmed == dimmed_) return;
  dimmed_ = dimmed;
  DefineStyles();
  editor_.SendScintilla(QsciScintillaBase::SCI_SETMARGINWIDTHN,
                        static_cast<unsigned long>(kVerdictMargin),
                        editor_.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN,
                                              static_cast<unsigned long>(kVerdictMargin)));
  editor_.viewport()->update();
}

void LiveAnswers::CountLineShift() {
  const int lines = editor_.lines();
  shifted_ += std::abs(lines - lineCount_);
  lineCount_ = lines;
}

void LiveAnswers::PaintVisibleLines() {
  // The highlighter may have set every style anew since the last time (a style set again costs
  // the editor a new layout of every line in view, so only then).
  const QColor& yes = dimmed_ ? kDimmedColour : kStyleColours[0];
  if (editor_.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE,
                            static_cast<unsigned long>(kYesStyle)) != ScintillaColour(yes)) {
    DefineStyles();
  }
  // The margin holds text only on the lines painted last time, moved since by at most the lines
  // that edits added or took away: only those are cleared, not every line of a large document.
  CountLineShift();
  const int lastLine = editor_.lines() - 1;
  for (int line = std::max(0, firstPainted_ - shifted_);
       line <= std::min(lastLine, lastPainted_ + shifted_); ++line) {
    editor_.clearMarginText(line);
  }
  shifted_ = 0;
  const long firstVisible = editor_.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long shown = editor_.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  firstPainted_ = static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                                         static_cast<unsigned long>(firstVisible)));
  lastPainted_ = static_cast<int>(editor_.SendScintilla(
      QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstVisible + shown)));
  auto question = std::lower_bound(
      shown_.begin(), shown_.end(), firstPainted_,
      [](const ShownQuestion& shownQuestion, int wanted) { return shownQuestion.Line < wanted; });
  while (question != shown_.end() && question->Line <= lastPainted_) {
    const int line = question->Line;
    QByteArray text;
    QByteArray styles;
    for (; question != shown_.end() && question->Line == line; ++question) {
      if (!text.isEmpty()) {
        text += ", ";
        styles += QByteArray(2, static_cast<char>(kSeparatorStyle));
      }
      const QByteArray words = WordsOf(question->Answer).toUtf8();
      text += words;
      styles += QByteArray(words.size(), static_cast<char>(StyleOf(question->Answer)));
    }
    editor_.SendScintilla(QsciScintillaBase::SCI_MARGINSETTEXT, static_cast<unsigned long>(line),
                          text.constData());
    editor_.SendScintilla(QsciScintillaBase::SCI_MARGINSETSTYLES, static_cast<unsigned long>(line),
                          styles.constData());
  }
}

}  // namespace mirvak
