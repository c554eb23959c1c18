/*
 * Offers the stored words that begin with the word before the editor's caret in a popup window,
 * and puts the chosen one in its place. Ctrl+Space, caught by the event filter, starts Activate,
 * which reads the current word, filters the items and places the popup. While it is open, key
 * presses go through HandleKey first, and the editor's update signal leads to Refresh, which
 * filters again or closes. The filter's result is a vector of positions in the item storage that
 * the model reads directly, so that vector may change only inside a model reset.
 */
#include "app/CompletionList.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/ShownText.h"
#include "document/DocumentWords.h"

namespace mirvak {

namespace {

constexpr int kRowsInWindow = 8;
constexpr const char* kEmptyVocabularyNote =
    "Run (F9) first: the list offers the words the last run read.";
constexpr int kNoteMilliseconds = 10000;

QString ItemText(const std::string& item) { return FromUtf8(item); }

}  // namespace

// The items on show, read straight from the list's own storage, so narrowing a long list copies
// no strings; an item becomes a QString only when its row is drawn.
class ShownItemsModel : public QAbstractListModel {
 public:
  // Only binds the references: CompletionList declares model_ before items_ and shown_, so neither
  // is constructed yet when this runs.
  ShownItemsModel(const std::deque<std::string>& items, const std::vector<int>& shown)
      : items_(items), shown_(shown) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount({})) return {};
    return ItemText(
        items_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(index.row())])]);
  }

  // Filter must change shown_ only between these two calls. The reset also drops the view's
  // current index, so a row has to be selected again afterwards.
  void BeginChange() { beginResetModel(); }
  void EndChange() { endResetModel(); }

 private:
  const std::deque<std::string>& items_;
  const std::vector<int>& shown_;
};

CompletionList::CompletionList(QsciScintilla& editor, QWidget* owner, int width)
    : QObject(owner),
      editor_(editor),
      popup_(new QListView(owner)),
      model_(std::make_unique<ShownItemsModel>(items_, shown_)) {
  // A tool-tip window never takes the focus, so the keyboard stays with the editor.
  popup_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  popup_->setAttribute(Qt::WA_ShowWithoutActivating);
  popup_->setFocusPolicy(Qt::NoFocus);
  popup_->setObjectName(QStringLiteral("CompletionPopup"));
  popup_->setModel(model_.get());
  popup_->setUniformItemSizes(true);
  // A long list is laid out a batch at a time, so the first rows show at once.
  popup_->setLayoutMode(QListView::Batched);
  popup_->setBatchSize(256);
  popup_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  popup_->setSelectionMode(QAbstractItemView::SingleSelection);
  popup_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  popup_->setFixedWidth(width);
  popup_->hide();

  connect(popup_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    popup_->setCurrentIndex(index);
    Accept();
  });
  // Catches changes that no key handled here has made, such as a caret moved by other code;
  // Refresh returns at once while the list is closed.
  connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { Refresh(); });

  // Three objects are watched: the editor for keys and focus, its viewport for mouse presses and
  // the wheel, and the owner for moves, resizes and deactivation.
  editor_.installEventFilter(this);
  editor_.viewport()->installEventFilter(this);
  if (owner != nullptr) owner->installEventFilter(this);
}

// Members are destroyed in reverse order, so shown_ and items_ go before model_; the view has to
// let go of the model before any of them.
CompletionList::~CompletionList() {
  // The popup shows the model, so it must not outlive it.
  popup_->setModel(nullptr);
}

void CompletionList::AddItem(std::string_view word) {
  if (!OffersWord(word)) return;
  if (offered_.count(word) != 0) return;
  // The set keeps a view of the deque's own copy, not of the caller's text, which may be gone
  // after this call.
  offered_.insert(items_.emplace_back(word));
  // shown_ does not know the new item, so narrowing it would miss the word; the next Filter has to
  // go through all items.
  filterValid_ = false;
}

bool CompletionList::IsOpen() const { return popup_->isVisible(); }

QStringList CompletionList::ShownItems() const {
  QStringList shown;
  if (!IsOpen()) return shown;
  for (int position : shown_) shown.append(ItemText(items_[static_cast<std::size_t>(position)]));
  return shown;
}

int CompletionList::SelectedRow() const { return IsOpen() ? popup_->currentIndex().row() : -1; }

// Walks back from the caret to the nearest bounding character. With a line "owls are bi" that
// starts at byte 100 and the caret at 111, length is 11, begin stops at 9, and the result is Start
// 109 and Text "bi".
CompletionList::CurrentWord CompletionList::ReadCurrentWord() const {
  CurrentWord word;
  word.Caret = editor_.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  word.Line =
      static_cast<int>(editor_.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, word.Caret));
  const long lineStart = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, word.Line);
  const long length = word.Caret - lineStart;
  word.Start = word.Caret;
  if (length <= 0) return word;
  // The range pointer reads the line in place, without moving the editor's gap past it.
  const auto* line = reinterpret_cast<const char*>(static_cast<std::intptr_t>(editor_.SendScintilla(
      QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(lineStart), length)));
  long begin = length;
  while (begin > 0 && !BoundsCompletedWord(line[begin - 1])) --begin;
  word.Start = lineStart + begin;
  word.Text.assign(line + begin, static_cast<std::size_t>(length - begin));
  return word;
}

bool CompletionList::Filter(std::string_view word, bool keepSelection) {
  // Equal length plus a matching beginning means the same word under the comparison that the items
  // are matched with.
  const bool same = filterValid_ && word.size() == filtered_.size() && BeginsCompletedWord(word, filtered_);
  if (same && keepSelection) return !shown_.empty();
  model_->BeginChange();
  // Going from "b" to "bi" can only drop rows, so shown_ is thinned in place. Going back from "bi"
  // to "b" may add rows and takes the full pass below.
  if (filterValid_ && BeginsCompletedWord(word, filtered_)) {
    // A longer word keeps a part of the items on show: only those are looked at again.
    const auto kept = std::remove_if(shown_.begin(), shown_.end(), [&](int position) {
      return !BeginsCompletedWord(items_[static_cast<std::size_t>(position)], word);
    });
    shown_.erase(kept, shown_.end());
  } else {
    shown_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (BeginsCompletedWord(items_[i], word)) shown_.push_back(static_cast<int>(i));
    }
  }
  filtered_.assign(word);
  filterValid_ = true;
  model_->EndChange();
  if (shown_.empty()) return false;
  popup_->setCurrentIndex(model_->index(0));
  popup_->scrollToTop();
  return true;
}

void CompletionList::Activate() {
  // Has to come before the test for an empty list and before filtering, since the callback may add
  // items.
  if (BeforeActivate) BeforeActivate();
  reopened_ = false;
  if (items_.empty()) {
    // Before the first run there is nothing to offer; say where the words come from.
    if (auto* window = qobject_cast<QMainWindow*>(parent())) {
      window->statusBar()->showMessage(QString::fromUtf8(kEmptyVocabularyNote), kNoteMilliseconds);
    }
    return;
  }
  const CurrentWord word = ReadCurrentWord();
  if (!Filter(word.Text)) {
    Close();
    return;
  }
  if (auto* window = qobject_cast<QMainWindow*>(parent())) {
    // The text is compared so that only this list's own note is cleared and another message in the
    // status bar stays.
    if (window->statusBar()->currentMessage() == QString::fromUtf8(kEmptyVocabularyNote)) {
      window->statusBar()->clearMessage();
    }
  }
  openStart_ = word.Start;
  openLine_ = word.Line;
  Place(word);
  popup_->show();
}

void CompletionList::Close() {
  reopened_ = false;
  if (popup_->isVisible()) popup_->hide();
}

void CompletionList::Place(const CurrentWord& word) {
  // The left edge follows the word's start, so the popup lines up with the text it would replace.
  const long x = editor_.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, word.Start);
  const long y = editor_.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, word.Caret);
  const long lineHeight = editor_.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, word.Line);
  const int rowHeight = std::max(popup_->sizeHintForRow(0), popup_->fontMetrics().height());
  const int height = kRowsInWindow * rowHeight + 2 * popup_->frameWidth();
  popup_->setFixedHeight(height);

  QPoint topLeft = editor_.viewport()->mapToGlobal(
      QPoint(static_cast<int>(x), static_cast<int>(y + lineHeight)));
  // Below the caret's line; above it only when the screen ends first.
  if (const QScreen* screen = editor_.screen()) {
    const QRect area = screen->availableGeometry();
    // topLeft.y() already includes the line height, so both are taken off to clear the caret's
    // line. With y 900, line height 20, height 146 and a screen bottom of 1000, 1046 does not fit,
    // and the popup moves to 734 and ends at 880, where the line begins.
    if (topLeft.y() + height > area.bottom() && topLeft.y() - lineHeight - height >= area.top()) {
      topLeft.setY(topLeft.y() - static_cast<int>(lineHeight) - height);
    }
    if (topLeft.x() + popup_->width() > area.right()) {
      topLeft.setX(std::max(area.left(), area.right() - popup_->width()));
    }
  }
  popup_->move(topLeft);
}

void CompletionList::Refresh() {
  if (!IsOpen()) return;
  const CurrentWord word = ReadCurrentWord();
  // The word may shrink back to where it began but not beyond: opened with a start of 109, the
  // list passes this test with the caret at 109 and closes at 108.
  if (word.Line != openLine_ || word.Caret < openStart_ || !Filter(word.Text, true)) Close();
}

void CompletionList::MoveSelection(int rows) {
  reopened_ = false;
  const int last = static_cast<int>(shown_.size()) - 1;
  // Needs at least one row, because clamp is undefined when the upper bound is below the lower.
  // Filter's callers close the list when nothing matches, so an open one has a row. Steps past
  // either end stop there: row 2 of 5 plus 7 gives 4.
  const int row = std::clamp(popup_->currentIndex().row() + rows, 0, last);
  popup_->setCurrentIndex(model_->index(row));
}

void CompletionList::Accept() {
  // Read before Close, because SelectedRow gives -1 once the popup is hidden.
  const int row = SelectedRow();
  Close();
  if (row < 0) return;
  const std::string& item = items_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
  const CurrentWord word = ReadCurrentWord();
  // The list is already closed here, so an update signal from these edits cannot refilter shown_.
  // Grouping them lets one undo restore the typed word.
  editor_.beginUndoAction();
  editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE,
                        static_cast<unsigned long>(word.Start), word.Caret);
  editor_.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                        static_cast<std::uintptr_t>(item.size()),
                        static_cast<const char*>(item.data()));
  editor_.SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                        static_cast<unsigned long>(word.Start + static_cast<long>(item.size())));
  editor_.endUndoAction();
}

bool CompletionList::HandleKey(QKeyEvent& key) {
  // The keypad flag is dropped so that the keypad's Enter and arrows count as plain keys.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  switch (key.key()) {
    case Qt::Key_Up:
      if (plain) MoveSelection(-1);
      // With a modifier such as Shift the key is not consumed, so the editor handles it and the
      // list follows through Refresh.
      return plain;
    case Qt::Key_Down:
      if (plain) MoveSelection(1);
      return plain;
    case Qt::Key_PageUp:
      // One row less than a full window, so a row of the previous page stays in view.
      if (plain) MoveSelection(-(kRowsInWindow - 1));
      return plain;
    case Qt::Key_PageDown:
      if (plain) MoveSelection(kRowsInWindow - 1);
      return plain;
    case Qt::Key_Home:
      if (plain) MoveSelection(-static_cast<int>(shown_.size()));
      return plain;
    case Qt::Key_End:
      if (plain) MoveSelection(static_cast<int>(shown_.size()));
      return plain;
    case Qt::Key_Escape:
      Close();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      if (!plain) break;
      if (reopened_) {
        // The user has not chosen anything in a list that opened by itself: the key keeps its
        // ordinary meaning (a new line, the next control).
        Close();
        return false;
      }
      Accept();
      return true;
    default:
      break;
  }

  const QString text = key.text();
  // Shift is allowed because many layouts need it for "(" and ")"; the limit of 128 keeps the cast
  // to char from turning another character into one of the set.
  const bool typesEndOfToken =
      (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && text.size() == 1 &&
      text[0].unicode() < 128 &&
      kCompletionEndOfTokenChars.find(static_cast<char>(text[0].unicode())) !=
          std::string_view::npos;
  if (typesEndOfToken) {
    if (reopened_) {
      Close();
      return false;
    }
    // Comes before the key is forwarded, so the typed character lands after the item: "bi" and "."
    // become "birds.".
    Accept();
  }

  // The key goes on to the editor now rather than after this filter returns, so the list can
  // follow the editor's new text and caret at once.
  forwarding_ = true;
  // This passes through eventFilter again; forwarding_ makes it let the key through instead of
  // calling HandleKey without end.
  QCoreApplication::sendEvent(&editor_, &key);
  forwarding_ = false;

  if (typesEndOfToken) {
    if (text == QStringLiteral(".")) {
      Activate();
      // Set after Activate, which clears the flag, and only if a list really opened.
      reopened_ = IsOpen();
    }
  } else {
    // A letter or digit typed is the user's own choice of what the list shows.
    if (!text.isEmpty() && text[0].isLetterOrNumber()) reopened_ = false;
    Refresh();
  }
  // The editor has already had the key, so returning false would deliver it a second time.
  return true;
}

bool CompletionList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &editor_) {
    if (event->type() == QEvent::KeyPress && !forwarding_) {
      auto& key = static_cast<QKeyEvent&>(*event);
      const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
      if (key.key() == Qt::Key_Space && modifiers == Qt::ControlModifier) {
        Activate();
        return true;
      }
      if (IsOpen()) return HandleKey(key);
    } else if (event->type() == QEvent::FocusOut) {
      Close();
    }
    return false;
  }
  if (watched == editor_.viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) Close();
    return false;
  }
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
      // The popup is placed in screen coordinates and would stay behind when the window moves or
      // changes size.
      Close();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace mirvak
