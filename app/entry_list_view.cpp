#include "app/entry_list_view.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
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
    return model() && model()->columnCount(rootIndex()) > 0 ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex EntryListView::row(int r) const
{
    return model()->index(r, modelColumn(), rootIndex());
}

QSize EntryListView::entrySize() const
{
    if (!m_entrySize.isValid()) {
        const int rows = rowCount();
        QSize size;
        if (rows > 0) {
            // as QListView with uniform item sizes: the last entry is probably the widest
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QModelIndex last = row(rows - 1);
            if (QAbstractItemDelegate *delegate = itemDelegateForIndex(last))
                size = delegate->sizeHint(option, last);
        }
        m_entrySize = QSize(qMax(size.width(), 0), qMax(size.height(), 1));
    }
    return m_entrySize;
}

qint64 EntryListView::contentsHeight() const { return qint64(rowCount()) * entrySize().height(); }

int EntryListView::rowsShown() const { return viewport()->height() / entrySize().height(); }

int EntryListView::rowTop(int r) const
{
    const qint64 top = (qint64(r) - verticalScrollBar()->value()) * entrySize().height();
    constexpr qint64 far = qint64(1) << 28; // beyond any screen, well within int
    return int(qBound(-far, top, far));
}

void EntryListView::doItemsLayout()
{
    // QListView's layout would place every row; here a row's place is its number.
    m_entrySize = QSize();
    QAbstractItemView::doItemsLayout();
}

void EntryListView::updateGeometries()
{
    const int rows = rowCount();
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    if (geometry().isEmpty() || rows <= 0) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
    } else {
        const QSize entry = entrySize();
        const qint64 height = contentsHeight();
        // Which bars the rows want, judged on the whole area as QListView does: judged
        // on the viewport, one bar's coming and going could toggle the other forever.
        const QSize whole = contentsRect().marginsRemoved(viewportMargins()).size();
        const bool bothAsNeeded = horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
        const bool verticalWanted = height > whole.height();
        const bool horizontalWanted = entry.width() > whole.width() - (verticalWanted ? vertical->width() : 0);
        horizontal->setSingleStep(entry.width());
        horizontal->setPageStep(viewport()->width());
        horizontal->setRange(0, bothAsNeeded && !horizontalWanted ? 0 : qMax(0, entry.width() - viewport()->width()));

        // By rows: a page is the rows wholly shown, all of them when they all fit.
        const int page = height <= viewport()->height() ? rows + 1 : rowsShown();
        vertical->setSingleStep(1);
        vertical->setPageStep(page);
        vertical->setRange(0, qMax(0, rows - page));
    }
    QAbstractItemView::updateGeometries();
    if (!m_placingBars) {
        // Shows or hides the bars now, not when the layout request is handled: a
        // scroll to an entry right after a change needs the viewport's new size.
        m_placingBars = true;
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
        m_placingBars = false;
    }
}

void EntryListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // QListView lays out every row again for each insertion (37 ms a line in a shown
    // list of 1,000,000); here the bars change and the rows from the first new one
    // on, or all rows when the new last entry gives them another size.
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    const QSize before = m_entrySize;
    m_entrySize = QSize();
    updateGeometries();
    if (entrySize() != before) {
        viewport()->update();
        return;
    }
    // the new rows and all below them, which move down
    const QRect area = viewport()->rect();
    viewport()->update(area.intersected(QRect(QPoint(0, rowTop(start)), area.bottomRight())));
}

int EntryListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int EntryListView::verticalOffset() const
{
    return int(qMin<qint64>(qint64(verticalScrollBar()->value()) * entrySize().height(), INT_MAX));
}

QRect EntryListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || index.column() != modelColumn() || isIndexHidden(index))
        return {};
    // every row as wide as the viewport at least
    const QSize entry = entrySize();
    return QRect(-horizontalOffset(), rowTop(index.row()), qMax(entry.width(), viewport()->width()), entry.height());
}

QModelIndex EntryListView::indexAt(const QPoint &point) const
{
    const int rows = rowCount();
    if (rows == 0 || point.y() < 0)
        return {};
    const qint64 r = verticalScrollBar()->value() + qint64(point.y() / entrySize().height());
    if (r >= rows)
        return {};
    const QModelIndex index = row(int(r));
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void EntryListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible) {
        if (rect.top() < area.top())
            hint = PositionAtTop;
        else if (rect.bottom() > area.bottom())
            hint = PositionAtBottom;
        else
            return; // shown from top to bottom, only wider than the viewport
    }
    const int r = index.row();
    const int shown = qBound(1, rowsShown(), r + 1); // rows that fit ending with this one
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(r);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(r - shown + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(r - shown / 2);
        break;
    case EnsureVisible:
        break;
    }
}

QModelIndex EntryListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return row(0);
    const int r = current.row();
    // A page moves by the rows shown less one: the row at one edge ends at the other.
    const int page = qMax(1, rowsShown() - 1);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return row(qMax(r - 1, 0));
    case MoveDown:
    case MoveNext:
        return row(qMin(r + 1, rows - 1));
    case MovePageUp:
        return row(qMax(r - page, 0));
    case MovePageDown:
        return row(int(qMin<qint64>(qint64(r) + page, rows - 1)));
    case MoveHome:
        return row(0);
    case MoveEnd:
        return row(rows - 1);
    case MoveLeft:
    case MoveRight:
        break; // one column
    }
    return current;
}

void EntryListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    // the rows under the rectangle's two corners and all between
    const QModelIndex first = indexAt(rect.normalized().topLeft());
    const QModelIndex last = indexAt(rect.normalized().bottomRight());
    QItemSelection selection;
    if (first.isValid() && last.isValid())
        selection.select(first, last);
    selectionModel()->select(selection, command);
}

QRegion EntryListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > modelColumn()
            || range.right() < modelColumn())
            continue;
        const QRect rect(visualRect(row(range.top())).topLeft(), visualRect(row(range.bottom())).bottomRight());
        if (shown.intersects(rect))
            region += rect;
    }
    return region;
}

void EntryListView::scrollContentsBy(int dx, int dy)
{
    const qint64 pixels = qint64(dy) * entrySize().height();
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
    const QStyle::State base = option.state & ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QModelIndex hovered = viewport()->testAttribute(Qt::WA_Hover) && viewport()->underMouse()
        ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
        : QModelIndex();
    const int height = entrySize().height();
    const QRect area = event->rect();
    const qint64 top = verticalScrollBar()->value();
    const qint64 first = top + qMax(area.top(), 0) / height;
    const qint64 last = qMin<qint64>(rows - 1, top + qMax(area.bottom(), 0) / height);
    for (qint64 r = first; r <= last; ++r) {
        const QModelIndex index = row(int(r));
        option.rect = visualRect(index);
        option.state = base;
        const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
        if (enabled)
            option.state |= QStyle::State_Enabled;
        QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !isActiveWindow())
            group = QPalette::Inactive;
        option.palette.setCurrentColorGroup(group);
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
