#include "app/WhyPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>

#include "engine/Explanation.h"

namespace mirvak {

namespace {

// The row's line, kept with the row.
constexpr int kLineRole = Qt::UserRole;
// The rows the panel has room for at first.
constexpr int kShownRows = 6;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// (cats, animals)
QString RuleText(const ExplainedRun& run, const std::vector<WordIndex>& rule) {
  QString text = QStringLiteral("(");
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (i > 0) text += QStringLiteral(", ");
    text += FromUtf8(run.Word(rule[i]));
  }
  return text + QLatin1Char(')');
}

// line 2 "mammals are animals."
QString StatementText(const ExplainedStatement& statement) {
  return QStringLiteral("line %1 \u201C%2\u201D")
      .arg(statement.Line)
      .arg(FromUtf8(statement.Sentence));
}

// "mammals are animals (line 4)"
QString PlainStatement(const ExplainedStatement& statement) {
  QString sentence = FromUtf8(statement.Sentence);
  if (sentence.endsWith(QLatin1Char('.'))) sentence.chop(1);
  return QStringLiteral("%1 (line %2)").arg(sentence).arg(statement.Line);
}

}  // namespace

QString PlainExplanation(const QuestionOutcome& outcome, const ExplainedRun& run,
                         std::size_t answer, std::size_t maxStatements) {
  assert(maxStatements >= 1 && answer < run.Answers.size());
  const Explanation& explanation = run.Answers[answer];
  // The statements in the order the search used them, each once; the deciding one last.
  std::vector<const ExplainedStatement*> used;
  bool more = false;
  const auto use = [&](const ExplainedStatement& statement) {
    if (std::find(used.begin(), used.end(), &statement) != used.end()) return;
    if (used.size() == maxStatements) {
      more = true;
      return;
    }
    used.push_back(&statement);
  };
  for (const ExplanationStep& step : explanation.Steps) {
    if (more) break;
    use(run.StatementOf(step.Statement));
  }
  const ExplainedStatement* deciding = explanation.DecidingStatement >= 0
                                           ? &run.StatementOf(explanation.DecidingStatement)
                                           : nullptr;
  if (deciding != nullptr) {
    used.erase(std::remove(used.begin(), used.end(), deciding), used.end());
    // The deciding statement is always named, in place of the last of the others if need be.
    if (used.size() == maxStatements) {
      used.pop_back();
      more = true;
    }
    used.push_back(deciding);
  }
  QStringList named;
  for (const ExplainedStatement* statement : used) named.append(PlainStatement(*statement));
  if (more) named.insert(named.size() - (deciding != nullptr ? 1 : 0), QStringLiteral("…"));
  QString because;
  if (named.size() == 1) {
    because = named.front();
  } else if (named.size() > 1) {
    because = QStringList(named.begin(), named.end() - 1).join(QStringLiteral(", ")) +
              QStringLiteral(", and ") + named.back();
  }
  QString gap;
  if (deciding == nullptr) {
    if (explanation.CutShortBy == SearchBound::RunBudget) {
      gap = QStringLiteral("the run's work budget was spent before its search");
    } else if (explanation.CutShortBy != SearchBound::None) {
      gap = QStringLiteral("the search was cut short");
    } else {
      gap = QStringLiteral("no statement decides it");
    }
    because = because.isEmpty() ? gap : because + QStringLiteral(", but ") + gap;
  }
  return QStringLiteral("%1, so: %2").arg(because, FromUtf8(VerdictWord(outcome.Answer.Verdict)));
}

std::vector<WhyRow> ExplanationRows(const QuestionOutcome& outcome, const ExplainedRun& run,
                                    std::size_t answer, std::size_t maxSteps) {
  assert(maxSteps >= 1 && answer < run.Answers.size());
  const Explanation& explanation = run.Answers[answer];
  const std::size_t steps = explanation.Steps.size();
  std::vector<WhyRow> rows;
  rows.reserve(std::min(steps, maxSteps) + 4);
  rows.push_back({QStringLiteral("line %1 \u201C%2\u201D is answered %3")
                      .arg(outcome.Line)
                      .arg(FromUtf8(outcome.Text), FromUtf8(VerdictWord(outcome.Answer.Verdict))),
                  outcome.Line});
  rows.push_back({QStringLiteral("its rule: %1").arg(RuleText(run, explanation.Rule)), 0});
  // One rule at a time, spelt out only for the rows shown.
  StepReplay replay(run.Engine->Facts, explanation);
  for (std::size_t i = 0; i < steps; ++i) {
    if (steps > maxSteps && i == maxSteps - 1) {
      rows.push_back({QStringLiteral("\u2026 %1 more steps \u2026").arg(steps - maxSteps), 0});
      while (replay.StepsDone() < steps - 1) replay.Next();
      i = steps - 1;
    }
    replay.Next();
    const ExplanationStep& step = explanation.Steps[i];
    const ExplainedStatement& statement = run.StatementOf(step.Statement);
    rows.push_back({QStringLiteral("%1 rewrites %2 at position %3: %4")
                        .arg(StatementText(statement), FromUtf8(run.Word(step.Word)))
                        .arg(step.Position)
                        .arg(RuleText(run, replay.Rule())),
                    statement.Line});
  }
  if (explanation.DecidingStatement >= 0) {
    const ExplainedStatement& statement = run.StatementOf(explanation.DecidingStatement);
    QString how;
    switch (explanation.How) {
      case Decision::States:
        how = QStringLiteral("states it");
        break;
      case Decision::StatesBackwards:
        how = QStringLiteral("states it backwards");
        break;
      default:
        how = FromUtf8(DecisionText(explanation.How));
        break;
    }
    rows.push_back({QStringLiteral("%1 %2").arg(StatementText(statement), how), statement.Line});
  } else if (explanation.CutShortBy == SearchBound::RunBudget) {
    rows.push_back(
        {QStringLiteral("no statement decides it: the run's work budget was spent before its "
                        "search"),
         0});
  } else if (explanation.CutShortBy != SearchBound::None) {
    // The replay stands at the rule the search reached.
    rows.push_back(
        {QStringLiteral("no statement decides it: the search was cut short by its %1 bound at %2")
             .arg(FromUtf8(BoundText(explanation.CutShortBy)), RuleText(run, replay.Rule())),
         0});
  } else {
    rows.push_back({QStringLiteral("no statement decides it"), 0});
  }
  return rows;
}

QString ExplanationText(const std::vector<WhyRow>& rows, qsizetype maxRowLength) {
  QStringList lines;
  for (const WhyRow& row : rows) {
    lines.append(row.Text.size() <= maxRowLength ? row.Text
                                                 : row.Text.left(maxRowLength - 1) + QChar(0x2026));
  }
  return lines.join(QLatin1Char('\n'));
}

WhyPanel::WhyPanel(QWidget* parent) : QDockWidget(QStringLiteral("Why"), parent) {
  setObjectName(QStringLiteral("WhyPanel"));
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 2, 4, 4);
  heading_ = new QLabel(content);
  heading_->setObjectName(QStringLiteral("WhyHeading"));
  heading_->setWordWrap(true);
  heading_->setTextFormat(Qt::PlainText);
  plain_ = new QLabel(content);
  plain_->setObjectName(QStringLiteral("WhyPlain"));
  plain_->setWordWrap(true);
  plain_->setTextFormat(Qt::PlainText);
  plain_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details_ = new QToolButton(content);
  details_->setObjectName(QStringLiteral("WhyDetails"));
  details_->setText(QStringLiteral("Details: the rule and each step"));
  details_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  details_->setAutoRaise(true);
  details_->setCheckable(true);
  details_->setArrowType(Qt::RightArrow);
  rows_ = new QListWidget(content);
  rows_->setObjectName(QStringLiteral("WhyRows"));
  // A chain of thousands of steps stays quick to lay out.
  rows_->setUniformItemSizes(true);
  rows_->setFocusPolicy(Qt::ClickFocus);
  // The editor takes the window's room first; the panel keeps the height it is given.
  rows_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  layout->addWidget(heading_);
  layout->addWidget(plain_);
  layout->addWidget(details_, 0, Qt::AlignLeft);
  layout->addWidget(rows_, 1);
  setWidget(content);

  const auto choose = [this](QListWidgetItem* item) {
    const int line = item->data(kLineRole).toInt();
    if (line > 0) emit LineChosen(line);
  };
  connect(rows_, &QListWidget::itemClicked, this, choose);
  connect(rows_, &QListWidget::itemActivated, this, choose);
  connect(details_, &QToolButton::toggled, this, &WhyPanel::ShowDetails);
  ShowNote(
      QStringLiteral("No run yet: run the document (F9), then put the caret on a question "
                     "or an answer to see why it got its answer."));
}

void WhyPanel::ShowNote(const QString& note) {
  explains_ = false;
  heading_->setText(note);
  plain_->clear();
  rows_->clear();
  ShowDetails();
}

void WhyPanel::ShowDetails() {
  plain_->setVisible(explains_);
  details_->setVisible(explains_);
  details_->setArrowType(details_->isChecked() ? Qt::DownArrow : Qt::RightArrow);
  rows_->setVisible(explains_ && details_->isChecked());
}

void WhyPanel::ShowRows(const QString& heading, const QString& plain,
                        const std::vector<WhyRow>& rows) {
  explains_ = true;
  heading_->setText(heading);
  plain_->setText(plain);
  rows_->clear();
  for (const WhyRow& row : rows) {
    auto* item = new QListWidgetItem(row.Text, rows_);
    item->setData(kLineRole, row.Line);
    if (row.Line > 0) item->setToolTip(QStringLiteral("Click to go to line %1").arg(row.Line));
  }
  ShowDetails();
}

QSize WhyPanel::sizeHint() const {
  const QSize full = QDockWidget::sizeHint();
  const int rowHeight = rows_->fontMetrics().height() + 2;
  return {full.width(), std::min(full.height(), kShownRows * rowHeight + 3 * rowHeight)};
}

QString WhyPanel::Heading() const { return heading_->text(); }

QString WhyPanel::PlainText() const { return plain_->text(); }

QStringList WhyPanel::RowTexts() const {
  QStringList texts;
  if (!explains_) return texts;
  for (int i = 0; i < rows_->count(); ++i) texts.append(rows_->item(i)->text());
  return texts;
}

void WhyPanel::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  emit Closed();
}

}  // namespace mirvak
