#pragma once
// The list of entries in the main window. Every row is one line high, so a row's
// place follows from its number: unlike QListView's own layout, which keeps two
// positions for every row (8 MB for a list of 1,000,000 lines), this view keeps
// nothing per row. It scrolls by rows, as QListView does, and takes the size of
// a row from the last entry, as QListView does with uniform item sizes.

#include <QListView>

namespace kalvento {

class EntryListView : public QListView {
    Q_OBJECT
public:
    explicit EntryListView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    int rowCount() const;
    QModelIndex row(int r) const;
    // The size every entry is drawn at, taken from the last one.
    QSize entrySize() const;
    qint64 contentsHeight() const;
    // Rows wholly inside the viewport.
    int rowsShown() const;
    // Top of row r in the viewport, kept within what a QRect holds.
    int rowTop(int r) const;

    mutable QSize m_entrySize; // forgotten at every layout
    bool m_placingBars = false;
};

} // namespace kalvento
