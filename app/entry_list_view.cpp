#include "app/entry_list_view.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace kalvento {

EntryListView::EntryListView(QWidget *parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
}

int EntryListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex EntryListView::row(int r) const
{
    return model()->index(r, modelColumn(), rootIndex());
}

QSize EntryListView::rowSize() const
{
    if (!m_rowSize.isValid()) {
        const int rows = rowCount();
        QSize size(0, fontMetrics().height());
        if (rows > 0) {
            // QListView's choice: the last entry is probably the widest
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QModelIndex last = row(rows - 1);
            if (QAbstractItemDelegate *delegate = itemDelegateForIndex(last))
                size = delegate->sizeHint(option, last);
        }
        m_rowSize = QSize(qMax(size.width(), 0), qMax(size.height(), 1));
    }
    return QSize(qMax(m_rowSize.width(), viewport()->width()), m_rowSize.height());
}

int EntryListView::rowsShown() const
{
    return qMax(1, viewport()->height() / rowSize().height());
}

int EntryListView::rowTop(int r) const
{
    const qint64 top = (qint64(r) - verticalScrollBar()->value()) * rowSize().height();
    constexpr qint64 far = 1 << 28; // beyond any screen, well within int
    return int(qBound(-far, top, far));
}

void EntryListView::doItemsLayout()
{
    // QListView's layout would place every row; a row's place is its number here.
    m_rowSize = QSize();
    QAbstractItemView::doItemsLayout();
}

void EntryListView::updateGeometries()
{
    const int rows = rowCount();
    const int shown = rowsShown(); // takes the size of a row anew
    QScrollBar *vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(shown);
    vertical->setRange(0, qMax(0, rows - shown));
    QScrollBar *horizontal = horizontalScrollBar();
    const int width = rows > 0 ? m_rowSize.width() : 0;
    horizontal->setSingleStep(qMax(1, fontMetrics().averageCharWidth() * 2));
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(0, qMax(0, width - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

int EntryListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int EntryListView::verticalOffset() const
{
    return int(qMin<qint64>(qint64(verticalScrollBar()->value()) * rowSize().height(), INT_MAX));
}

QRect EntryListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || index.column() != modelColumn() || isIndexHidden(index))
        return {};
    const QSize size = rowSize();
    return QRect(QPoint(-horizontalOffset(), rowTop(index.row())), size);
}

QModelIndex EntryListView::indexAt(const QPoint &point) const
{
    const int rows = rowCount();
    const QSize size = rowSize();
    if (rows == 0 || point.y() < 0 || point.x() + horizontalOffset() < 0 || point.x() + horizontalOffset() >= size.width())
        return {};
    const qint64 r = verticalScrollBar()->value() + qint64(point.y() / size.height());
    return r < rows ? row(int(r)) : QModelIndex();
}

void EntryListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!visualRect(index).isValid())
        return;
    const int r = index.row();
    const int top = verticalScrollBar()->value();
    const int shown = rowsShown();
    switch (hint) {
    case EnsureVisible:
        if (r < top)
            verticalScrollBar()->setValue(r);
        else if (r >= top + shown)
            verticalScrollBar()->setValue(r - shown + 1);
        break;
    case PositionAtTop:
        verticalScrollBar()->setValue(r);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(r - shown + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(r - shown / 2);
        break;
    }
    // every row starts at the left edge: a row shown is shown from its start
    horizontalScrollBar()->setValue(0);
}

QModelIndex EntryListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.parent() != rootIndex())
        return row(0);
    const int r = current.row();
    int to = r;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        to = r - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = r + 1;
        break;
    case MovePageUp:
        to = r - rowsShown();
        break;
    case MovePageDown:
        to = r + rowsShown();
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break; // one column
    }
    return row(qBound(0, to, rows - 1));
}

void EntryListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QRect area = rect.normalized();
    const int rows = rowCount();
    const QSize size = rowSize();
    const int left = -horizontalOffset();
    const int top = verticalScrollBar()->value();
    QItemSelection selection;
    if (rows > 0 && area.bottom() >= 0 && area.right() >= left && area.left() < left + size.width()) {
        const qint64 first = top + qint64(qMax(area.top(), 0) / size.height());
        const qint64 last = qMin<qint64>(rows - 1, top + qint64(area.bottom() / size.height()));
        if (first <= last)
            selection.select(row(int(first)), row(int(last)));
    }
    selectionModel()->select(selection, command);
}

QRegion EntryListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex() || range.left() > modelColumn() || range.right() < modelColumn())
            continue;
        const QRect first = visualRect(row(range.top()));
        const QRect last = visualRect(row(range.bottom()));
        region += QRect(first.topLeft(), last.bottomRight()).intersected(shown);
    }
    return region;
}

void EntryListView::scrollContentsBy(int dx, int dy)
{
    const qint64 pixels = qint64(dy) * rowSize().height();
    if (qAbs(pixels) >= viewport()->height())
        viewport()->update();
    else
        viewport()->scroll(dx, int(pixels));
}

void EntryListView::paintEvent(QPaintEvent *event)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const bool focus = (hasFocus() || viewport()->hasFocus()) && currentIndex().isValid();
    const QModelIndex current = currentIndex();
    const QModelIndex hovered = viewport()->testAttribute(Qt::WA_Hover) && viewport()->underMouse()
        ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
        : QModelIndex();
    const int height = rowSize().height();
    const QRect area = event->rect();
    const int top = verticalScrollBar()->value();
    const qint64 first = top + qint64(qMax(area.top(), 0) / height);
    const qint64 last = qMin<qint64>(rows - 1, top + qint64(qMax(area.bottom(), 0) / height));
    for (qint64 r = first; r <= last; ++r) {
        const QModelIndex index = row(int(r));
        option.rect = visualRect(index);
        option.state = base;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        if (index == hovered)
            option.state |= QStyle::State_MouseOver;
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}

} // namespace kalvento
