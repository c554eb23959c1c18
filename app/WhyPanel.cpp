/*
 * Builds a dock widget that shows either a lone note or an explanation with a collapsible list of
 * rows. Both ways of filling it, ShowNote and ShowRows, set explains_, replace the old texts and
 * rows, and end in ShowDetails, which works out from that flag and the toggle button what is
 * visible. A row's line number travels inside its list item and comes back out through LineChosen
 * when the row is clicked or activated.
 */
#include "app/WhyPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>

#include "app/ShownText.h"

namespace mirvak {

namespace {

// The row's line, kept with the row.
constexpr int kLineRole = Qt::UserRole;
// The rows the panel has room for at first.
constexpr int kShownRows = 6;

}  // namespace

std::vector<WhyRow> WhyRows(const std::vector<ExplanationRow>& rows) {
  std::vector<WhyRow> whyRows;
  whyRows.reserve(rows.size());
  for (const ExplanationRow& row : rows) whyRows.push_back({FromUtf8(row.Text), row.Line});
  return whyRows;
}

// The ellipsis counts towards the limit: with a limit of 10, a row of 12 characters becomes its
// first 9 plus the ellipsis, while a row of exactly 10 stays whole. The limit has to be at least
// 1. No rows give an empty text.
QString ExplanationText(const std::vector<WhyRow>& rows, qsizetype maxRowLength) {
  QStringList lines;
  for (const WhyRow& row : rows) {
    lines.append(row.Text.size() <= maxRowLength ? row.Text
                                                 : row.Text.left(maxRowLength - 1) + QChar(0x2026));
  }
  return lines.join(QLatin1Char('\n'));
}

WhyPanel::WhyPanel(QWidget* parent) : QDockWidget(QStringLiteral("Why"), parent) {
  // QMainWindow's saveState and restoreState recognise a dock by its object name.
  setObjectName(QStringLiteral("WhyPanel"));
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 2, 4, 4);
  heading_ = new QLabel(content);
  heading_->setObjectName(QStringLiteral("WhyHeading"));
  heading_->setWordWrap(true);
  // Without this a QLabel guesses the format, and text that looks like HTML would be rendered as
  // markup.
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
  // Connected to toggled rather than clicked, so that checking the button from code through
  // DetailsButton also updates the list.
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

// The button's checked state is left alone, so details opened once are open again for the next
// explanation after a note.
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
    // Passing the list as parent appends the item and makes the list its owner, so clear() deletes
    // it.
    auto* item = new QListWidgetItem(row.Text, rows_);
    item->setData(kLineRole, row.Line);
    if (row.Line > 0) item->setToolTip(QStringLiteral("Click to go to line %1").arg(row.Line));
  }
  ShowDetails();
}

QSize WhyPanel::sizeHint() const {
  const QSize full = QDockWidget::sizeHint();
  const int rowHeight = rows_->fontMetrics().height() + 2;
  // Caps the height at nine rows: a font height of 18 gives rows of 20 and a cap of 180, so a full
  // height of 260 is cut to 180 and one of 150 stays.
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

// Runs for calls of close() too, whereas hide() sends no close event and so emits no Closed.
void WhyPanel::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  emit Closed();
}

}  // namespace mirvak
