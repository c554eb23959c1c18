// The word-completion list of the editor: the words the engine has read, offered on Ctrl+Space.
//
// ItemList holds each word once, in the order it was first offered; never the "?" that the
// engine's words hold besides them. Ctrl+Space takes the current
// word (the characters before the caret back to the nearest space, tab or one of "()[].") and
// opens the list just below the caret's line with the items that begin with it, the letters A to
// Z compared without regard to case, in ItemList order; when no item fits, nothing opens. While
// the list is open the keyboard stays with the editor: letters and digits are typed and narrow
// the list, the arrow, page, Home and End keys move the selection, Escape closes it. Enter, Tab,
// a space, a double click or one of "()[]." puts the selected item in place of the current word;
// a space or one of "()[]." is then typed after it, and a "." opens the list again.
//
// A list that opened again by itself after such a "." takes nothing until the user has typed a
// letter or digit or moved the selection: until then Enter, Tab, a space and "()[]." close it and
// keep their ordinary meaning, so "owls are bi", Ctrl+Space, ".", Enter ends the line after
// "birds." instead of adding the list's first item. With no words at all (before the first run),
// Ctrl+Space opens nothing and says in the window's status bar where the words come from.
//
// The list is its own popup rather than QCompleter or the editor's user list. The editor's user
// list shows every item and only moves the selection as the user types; it cannot narrow the list
// to the items that begin with the word. QCompleter's popup takes the keyboard and hands each key
// to its widget through QWidget::event, past event filters, so the editor would have to become a
// subclass that knows the list's state to tell a key that takes a word from one that does not.
// Filtering is one pass over the words without copies, and a longer word looks only at the items
// already on show, so the list stays fast with 100,000 words.
#pragma once

#include <QObject>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class QKeyEvent;
class QListView;
class QModelIndex;
class QsciScintilla;

namespace mirvak {

class ShownItemsModel;

class CompletionList : public QObject {
  Q_OBJECT

 public:
  // The popup is a window of `owner`, `width` pixels wide and eight rows high.
  CompletionList(QsciScintilla& editor, QWidget* owner, int width);
  ~CompletionList() override;

  // Appends, in order, the words from position `from` on that are not offered yet. `words` is any
  // list with size() and [] giving text: strings, or the engine's vocabulary read in place.
  template <typename WordList>
  void AddItems(const WordList& words, std::size_t from = 0) {
    for (std::size_t i = from; i < words.size(); ++i) AddItem(std::string_view(words[i]));
  }
  const std::deque<std::string>& ItemList() const { return items_; }

  // Opens the list on the current word, as Ctrl+Space does.
  void Activate();
  // Called as Activate begins, so that the owner can bring the words up to date before they are
  // offered.
  std::function<void()> BeforeActivate;
  void Close();
  bool IsOpen() const;

  // The items on show, in order, and the selected one's row (-1 when closed).
  QStringList ShownItems() const;
  int SelectedRow() const;
  QListView* Popup() const { return popup_; }

  // Puts the selected item in place of the current word and closes the list.
  void Accept();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddItem(std::string_view word);

  struct CurrentWord {
    long Start = 0;  // byte position where the word begins
    long Caret = 0;  // byte position of the caret, where it ends
    int Line = 0;
    std::string Text;
  };

  CurrentWord ReadCurrentWord() const;
  // Shows the items that begin with `word`; false when none does. With `keepSelection`, the same
  // word as before leaves the list and its selection as they are.
  bool Filter(std::string_view word, bool keepSelection = false);
  void Refresh();
  void Place(const CurrentWord& word);
  void MoveSelection(int rows);
  bool HandleKey(QKeyEvent& key);

  QsciScintilla& editor_;
  QListView* popup_;
  std::unique_ptr<ShownItemsModel> model_;
  // A deque, so the views of offered_ stay valid as items are appended.
  std::deque<std::string> items_;
  std::unordered_set<std::string_view> offered_;
  std::vector<int> shown_;  // positions in items_ of the items on show
  std::string filtered_;    // the word shown_ was chosen by, valid while filterValid_
  bool filterValid_ = false;
  long openStart_ = 0;  // where the current word began when the list opened
  int openLine_ = 0;
  bool forwarding_ = false;  // a key is being passed on to the editor by this list
  bool reopened_ = false;    // opened by itself after a "." and not touched since
};

}  // namespace mirvak
