#include "app/WhyPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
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
QString RuleText(const ExplainedRun& run, const std::vector<TmWord>& rule) {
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

}  // namespace

std::vector<WhyRow> ExplanationRows(const QuestionOutcome& outcome, const ExplainedRun& run,
                                    std::size_t answer, std::size_t maxSteps) {
  assert(maxSteps >= 1 && answer < run.Answers.size());
  const TmExplanation& explanation = run.Answers[answer];
  const std::size_t steps = explanation.Steps.size();
  std::vector<WhyRow> rows;
  rows.reserve(std::min(steps, maxSteps) + 4);
  rows.push_back({QStringLiteral("line %1 \u201C%2\u201D is answered %3")
                      .arg(outcome.Line)
                      .arg(FromUtf8(outcome.Text), FromUtf8(VerdictWord(outcome.Answer.Verdict))),
                  outcome.Line});
  rows.push_back({QStringLiteral("its rule: %1").arg(RuleText(run, explanation.Rule)), 0});
  // One rule at a time, spelt out only for the rows shown.
  TmStepReplay replay(run.Engine->Facts, explanation);
  for (std::size_t i = 0; i < steps; ++i) {
    if (steps > maxSteps && i == maxSteps - 1) {
      rows.push_back({QStringLiteral("\u2026 %1 more steps \u2026").arg(steps - maxSteps), 0});
      while (replay.StepsDone() < steps - 1) replay.Next();
      i = steps - 1;
    }
    replay.Next();
    const TmExplanationStep& step = explanation.Steps[i];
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
      case TmDecision::States:
        how = QStringLiteral("states it");
        break;
      case TmDecision::StatesBackwards:
        how = QStringLiteral("states it backwards");
        break;
      default:
        how = FromUtf8(DecisionText(explanation.How));
        break;
    }
    rows.push_back({QStringLiteral("%1 %2").arg(StatementText(statement), how), statement.Line});
  } else if (explanation.CutShortBy == TmBound::RunBudget) {
    rows.push_back(
        {QStringLiteral("no statement decides it: the run's work budget was spent before its "
                        "search"),
         0});
  } else if (explanation.CutShortBy != TmBound::None) {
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
  rows_ = new QListWidget(content);
  rows_->setObjectName(QStringLiteral("WhyRows"));
  // A chain of thousands of steps stays quick to lay out.
  rows_->setUniformItemSizes(true);
  rows_->setFocusPolicy(Qt::ClickFocus);
  // The editor takes the window's room first; the panel keeps the height it is given.
  rows_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  layout->addWidget(heading_);
  layout->addWidget(rows_, 1);
  setWidget(content);

  const auto choose = [this](QListWidgetItem* item) {
    const int line = item->data(kLineRole).toInt();
    if (line > 0) emit LineChosen(line);
  };
  connect(rows_, &QListWidget::itemClicked, this, choose);
  connect(rows_, &QListWidget::itemActivated, this, choose);
  ShowNote(
      QStringLiteral("No run yet: run the document (F9), then put the caret on a question "
                     "or an answer to see why it got its answer."));
}

void WhyPanel::ShowNote(const QString& note) {
  heading_->setText(note);
  rows_->clear();
  rows_->hide();
}

void WhyPanel::ShowRows(const QString& heading, const std::vector<WhyRow>& rows) {
  heading_->setText(heading);
  rows_->clear();
  for (const WhyRow& row : rows) {
    auto* item = new QListWidgetItem(row.Text, rows_);
    item->setData(kLineRole, row.Line);
    if (row.Line > 0) item->setToolTip(QStringLiteral("Click to go to line %1").arg(row.Line));
  }
  rows_->show();
}

QSize WhyPanel::sizeHint() const {
  const QSize full = QDockWidget::sizeHint();
  const int rowHeight = rows_->fontMetrics().height() + 2;
  return {full.width(), std::min(full.height(), kShownRows * rowHeight + 3 * rowHeight)};
}

QString WhyPanel::Heading() const { return heading_->text(); }

QStringList WhyPanel::RowTexts() const {
  QStringList texts;
  if (rows_->isHidden()) return texts;
  for (int i = 0; i < rows_->count(); ++i) texts.append(rows_->item(i)->text());
  return texts;
}

void WhyPanel::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  emit Closed();
}

}  // namespace mirvak
