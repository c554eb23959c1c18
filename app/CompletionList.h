// The word-completion list of the editor: the words the engine has read, offered on Ctrl+Space.
//
// ItemList holds each word once, in the order it was first offered. Ctrl+Space takes the current
// word (the characters before the caret back to the nearest space, tab or one of "()[].") and
// opens the list just below the caret's line with the items that begin with it, the letters A to
// Z compared without regard to case, in ItemList order; when no item fits, nothing opens. While
// the list is open the keyboard stays with the editor: letters and digits are typed and narrow
// the list, the arrow, page, Home and End keys move the selection, Escape closes it. Enter, Tab,
// a space, a double click or one of "()[]." puts the selected item in place of the current word;
// a space or one of "()[]." is then typed after it, and a "." opens the list again.
#pragma once

#include <QObject>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class QKeyEvent;
class QListView;
class QModelIndex;
class QsciScintilla;
class ShownItemsModel;

class CompletionList : public QObject {
  Q_OBJECT

 public:
  // The popup is a window of `owner`, `width` pixels wide and eight rows high.
  CompletionList(QsciScintilla& editor, QWidget* owner, int width);
  ~CompletionList() override;

  // Appends, in order, the words from position `from` on that are not offered yet.
  void AddItems(const std::vector<std::string>& words, std::size_t from = 0);
  const std::deque<std::string>& ItemList() const { return items_; }

  // Opens the list on the current word, as Ctrl+Space does.
  void Activate();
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
  struct CurrentWord {
    long Start = 0;  // byte position where the word begins
    long Caret = 0;  // byte position of the caret, where it ends
    int Line = 0;
    std::string Text;
  };

  CurrentWord ReadCurrentWord() const;
  bool Filter(std::string_view word);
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
  long openStart_ = 0;      // where the current word began when the list opened
  int openLine_ = 0;
  bool forwarding_ = false;  // a key is being passed on to the editor by this list
};
