// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/FileList.h"

#include <QStyledItemDelegate>

#include "app/PixelText.h"
#include "engine/LocalPath.h"
#include "library/FolderFollower.h"
#include "library/TrackListModel.h"

namespace library {

namespace {

// Draws entries without the dotted focus frame: the selection bar alone marks
// the entry.
class PlainDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // An entry in a bitmap face is drawn as at 1x and scaled by whole pixels.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        app::paintPixelExact(*painter, option.rect, option.font,
                             [&](QPainter& p) { QStyledItemDelegate::paint(&p, option, index); });
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Must follow the base call, which fills option->state from the view and would set the
        // focus bit again.
        option->state &= ~QStyle::State_HasFocus;
    }
};

void paintSelection(QListView& view) {
    QPalette p = view.palette();
    // Both groups get the same colours so that the bar looks the same when the window loses focus;
    // the disabled group keeps its own.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, QColor(0x00, 0xFF, 0x00));
        p.setColor(group, QPalette::HighlightedText, QColor(0x00, 0x00, 0x00));
    }
    view.setPalette(p);
}

// Holds a flag for the length of a scope.
class Flag {
  public:
    explicit Flag(bool& f) : f_(f) { f_ = true; }
    // The flag ends up false whatever it was before, so two of these on one bool must not nest.
    ~Flag() { f_ = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

  private:
    bool& f_;
};

}  // namespace

// pattern_ is declared before follower_ in the class, so it already holds "*.mp3" when the
// follower is built from it; swapping the two members would hand over an unconstructed string.
FileList::FileList(const app::ElementSpec& spec, QWidget* parent)
    : QListView(parent),
      app::Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width,
                   spec.height),
      model_(new TrackListModel(this)),
      follower_(new FolderFollower(pattern_, this)) {
    QListView::setVisible(spec.visible);
    setModel(model_);
    setItemDelegate(new PlainDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);  // lays 10,000 rows out without measuring each
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    paintSelection(*this);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileList::selectionMoved);
    connect(follower_, &FolderFollower::listed, this, &FileList::apply);
}

FileList::~FileList() = default;

// Empties the list at once, so that no name of the old folder can be picked while the new listing
// is on its way. Forgetting selected_ lets a file of the same name in the new folder raise Click
// again.
void FileList::setPath(const QString& folder) {
    path_ = folder;
    {
        const Flag updating(updating_);
        model_->reset({});
        selected_.clear();
    }
    // For an empty folder no listing comes back: the rows stay empty and listingApplied is not
    // raised.
    follower_->follow(folder);
}

QString FileList::FileName() const {
    const int row = selectedRow();
    return row < 0 ? QString() : model_->names()[row];
}

QStringList FileList::names() const {
    return model_->names();
}

bool FileList::select(const QString& name) {
    const int row = model_->rowOf(name);
    if (row < 0) return false;
    // Click comes by way of selectionMoved(), so choosing the entry already selected returns true
    // without a Click.
    setCurrentIndex(model_->index(row));
    return true;
}

void FileList::follow(const QString& name) {
    const int row = model_->rowOf(name);
    if (row < 0) return;
    selected_ = name;  // so the selection's move raises no Click
    setCurrentIndex(model_->index(row));
}

void FileList::apply(const QString& folder, const QStringList& names, const QString& error) {
    if (folder != path_) return;
    if (!error.isEmpty()) engine::complain(folder, error);
    {
        const Flag updating(updating_);
        model_->update(names);
        // The selection is kept by name, since rows shift: with "b.mp3" selected in row 0, a new
        // "a.mp3" puts it in row 1. A failed listing has no names, so it ends in the branch that
        // clears.
        const int row = selected_.isEmpty() ? -1 : model_->rowOf(selected_);
        if (row < 0) {
            // Once forgotten, a name that comes back later is not selected again by itself, and a
            // click on it counts as a change.
            selected_.clear();
            selectionModel()->clear();
        } else if (row != selectedRow()) {
            setCurrentIndex(model_->index(row));
        }
    }
    // Emitted after the flag has dropped, so a slot that calls select() still gets its Click.
    // Failed listings are announced too.
    emit listingApplied();
}

void FileList::selectionMoved() {
    if (updating_) return;
    const QString name = FileName();
    if (name == selected_) return;
    // Recorded before Click goes out, so a handler that changes the selection compares against the
    // current name. An emptied selection is recorded without a Click, which lets the same entry
    // raise one when picked again.
    selected_ = name;
    if (!name.isEmpty()) emit Click();
}

void FileList::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Qt makes the first entry current on focus, unselected, so the first Down
    // would skip it; with no current entry Down selects the first one.
    if (selectedRow() < 0 && currentIndex().isValid())
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

int FileList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace library
