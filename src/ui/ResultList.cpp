/*
 * Shows rows with the last one given on top and paints just the lines that need it. Rows enter
 * through showRows() and pass to the model, whose reset makes the view ask for cell text again, by
 * shown row. The vertical scroll bar counts lines and the horizontal one pixels; positions on
 * screen are worked out from these two values, the single line height and the header's sections.
 * updateGeometries() keeps the bars' ranges and the header in step with them, so it must run again
 * whenever the line height or a column width changes.
 */
#include "ui/ResultList.h"

#include "ui/Twips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

ReverseRowsModel::ReverseRowsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

// New headings also drop the rows, so columns have to be set before rows are shown.
void ReverseRowsModel::setHeadings(const QStringList &headings)
{
    beginResetModel();
    m_headings = headings;
    m_rows.clear();
    m_list.reset();
    endResetModel();
}

// The headings stay; only the rows go.
void ReverseRowsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_list.reset();
    endResetModel();
}

void ReverseRowsModel::readWhole()
{
    if (!m_list)
        return;
    TextRows rows;
    for (qsizetype row = m_list->size() - 1; row >= 0; --row)
        rows.append(m_list->row(row));
    m_rows = std::move(rows);
    m_list.reset();
}

void ReverseRowsModel::setRowsInArrivalOrder(std::vector<QStringList> rows)
{
    TextRows compact;
    for (const QStringList &row : rows)
        compact.append(row);
    // This vector's strings are let go before the compact copy is squeezed, so that the two are
    // not held together during that step.
    rows.clear();
    rows.shrink_to_fit();
    compact.squeeze();
    setRowsInArrivalOrder(std::move(compact));
}

void ReverseRowsModel::setRowsInArrivalOrder(TextRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // rowCount() and text() prefer m_list whenever it is set, so one left behind would hide the
    // new rows.
    m_list.reset();
    endResetModel();
}

void ReverseRowsModel::setRows(std::unique_ptr<ListRows> rows)
{
    beginResetModel();
    // Emptied as well, because a null list makes rowCount() fall back to m_rows, which must then
    // hold nothing.
    m_rows.clear();
    m_list = std::move(rows);
    endResetModel();
}

int ReverseRowsModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a cell has no rows beneath it.
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_list ? m_list->size() : m_rows.size());
}

int ReverseRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

int ReverseRowsModel::arrivalIndex(int row) const
{
    const int count = rowCount();
    return row < 0 || row >= count ? -1 : count - 1 - row;
}

QString ReverseRowsModel::text(int row, int column) const
{
    const int index = arrivalIndex(row);
    if (index < 0)
        return {};
    // A ListRows is addressed by shown line, top first, so it takes the row unchanged; m_rows is
    // in arrival order and needs the turned index. The check above guards both.
    if (m_list)
        return m_list->cell(row, column);
    return m_rows.cell(index, column);
}

QVariant ReverseRowsModel::data(const QModelIndex &index, int role) const
{
    // The tooltip gives the same text as the cell, so a cell cut short by a narrow column can
    // still be read whole.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return text(index.row(), index.column());
}

QVariant ReverseRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headings.size())
        return m_headings.at(section);
    return {};
}

namespace {

// Every cell of the line under the mouse pointer is painted hovered, not the one cell alone.
class LineDelegate : public QStyledItemDelegate
{
public:
    explicit LineDelegate(ResultList *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        // With no line hovered, hoveredRow() is -1, which matches no valid index, so the flag is
        // cleared in each cell.
        if (index.row() == m_list->hoveredRow())
            cell.state |= QStyle::State_MouseOver;
        else
            cell.state &= ~QStyle::State_MouseOver;
        QStyledItemDelegate::paint(painter, cell, index);
    }

private:
    ResultList *m_list;
};

} // namespace

ResultList::ResultList(const QString &objectName, QWidget *parent)
    : QAbstractItemView(parent), m_model(new ReverseRowsModel(this)),
      m_header(new QHeaderView(Qt::Horizontal, this))
{
    setObjectName(objectName);
    setModel(m_model);
    // The order matters: setModel() gives a view a fresh selection model, so the header receives
    // the list's one only afterwards, and the two views must already serve the same model.
    m_header->setModel(m_model);
    m_header->setSelectionModel(selectionModel());
    setItemDelegate(new LineDelegate(this));
    setTabKeyNavigation(false); // the tab key goes on to the next control
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // These modes match the units updateGeometries() gives the bars: lines downwards, pixels
    // sideways.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true); // the line under the pointer is highlighted
    setAttribute(Qt::WA_Hover);
    m_header->setStretchLastSection(false);
    m_header->setSectionsMovable(false);
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A new width shifts the columns after it and changes the total length, so both the horizontal
    // range and the painted cells are out of date.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { updateGeometries(); });
    fitLineHeight();
}

// Every line as high as a line of text in the list's font, as a plain list draws it.
void ResultList::fitLineHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    // The style measures a sample text, so its own padding is included. At least 1, because
    // rowAt(), lineAt() and wholeLinesShown() divide by this height.
    m_lineHeight = std::max(
        1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    updateGeometries();
    viewport()->update();
}

void ResultList::changeEvent(QEvent *event)
{
    QAbstractItemView::changeEvent(event);
    // The line height was measured from the font and the style, so a change of either makes it
    // stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLineHeight();
}

int ResultList::rowHeight(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_lineHeight : 0;
}

int ResultList::sizeHintForRow(int row) const
{
    return rowHeight(row);
}

int ResultList::rowAt(int y) const
{
    if (y < 0)
        return -1;
    const qint64 row = qint64(verticalScrollBar()->value()) + y / m_lineHeight;
    return row < m_model->rowCount() ? static_cast<int>(row) : -1;
}

int ResultList::rowViewportPosition(int row) const
{
    return (row - verticalScrollBar()->value()) * m_lineHeight;
}

int ResultList::columnViewportPosition(int column) const
{
    return m_header->sectionViewportPosition(column);
}

int ResultList::wholeLinesShown() const
{
    // A line cut off at the bottom does not count: 110 pixels of 20-pixel lines give 5.
    return std::max(1, viewport()->height() / m_lineHeight);
}

int ResultList::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ResultList::verticalOffset() const
{
    // The bar counts lines, while the base class expects an offset in pixels.
    return verticalScrollBar()->value() * m_lineHeight;
}

bool ResultList::isIndexHidden(const QModelIndex &index) const
{
    // Lines cannot be hidden here, so the column alone decides.
    return isColumnHidden(index.column());
}

QRect ResultList::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model || isIndexHidden(index))
        return {};
    // Not clipped: a line scrolled out of view gets a rectangle above or below the viewport.
    return {columnViewportPosition(index.column()), rowViewportPosition(index.row()),
            columnWidth(index.column()), m_lineHeight};
}

QModelIndex ResultList::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    return row < 0 || column < 0 ? QModelIndex() : m_model->index(row, column);
}

void ResultList::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_model)
        return;
    // Rows shown a moment ago are laid out first, so that the scroll bar knows their number.
    executeDelayedItemsLayout();
    const int row = index.row();
    const int lines = wholeLinesShown();
    QScrollBar *down = verticalScrollBar();
    const int top = down->value();
    switch (hint) {
    case PositionAtTop:
        down->setValue(row);
        break;
    case PositionAtBottom:
        down->setValue(row - lines + 1);
        break;
    case PositionAtCenter:
        down->setValue(row - lines / 2);
        break;
    case EnsureVisible:
        if (row < top)
            down->setValue(row);
        else if (row >= top + lines)
            down->setValue(row - lines + 1);
        break;
    }
    if (isIndexHidden(index))
        return;
    // Sideways, the column comes into view, its left edge first.
    const int left = columnViewportPosition(index.column());
    const int right = left + columnWidth(index.column());
    QScrollBar *across = horizontalScrollBar();
    const int width = viewport()->width();
    if (left < 0)
        across->setValue(across->value() + left);
    else if (right > width)
        across->setValue(across->value() + std::min(left, right - width));
}

void ResultList::updateGeometries()
{
    const int headingHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    // The margin clears a strip above the viewport for the header. The viewport's geometry is read
    // after it, since setting the margin moves the viewport.
    setViewportMargins(0, headingHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headingHeight, area.width(), headingHeight);
    // A protected slot of QHeaderView, hence the call by name.
    QMetaObject::invokeMethod(m_header, "updateGeometries");

    const int lines = wholeLinesShown();
    QScrollBar *down = verticalScrollBar();
    down->setSingleStep(1);
    down->setPageStep(lines);
    // The largest value is the top line of the last full page: 100 rows with 12 lines shown give 0
    // to 88. A list that fits gets 0 to 0 and cannot scroll.
    down->setRange(0, std::max(0, m_model->rowCount() - lines));

    QScrollBar *across = horizontalScrollBar();
    const int width = area.width();
    across->setSingleStep(std::max(1, m_header->defaultSectionSize() / 5));
    across->setPageStep(width);
    across->setRange(0, std::max(0, m_header->length() - width));
    // Taken after setRange(), which may have clamped the value, so that headings and cells stay
    // aligned.
    m_header->setOffset(across->value());

    QAbstractItemView::updateGeometries();
}

void ResultList::scrollContentsBy(int dx, int dy)
{
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    // dy is a change in the bar's value, so it counts lines and is turned into pixels here: 3
    // lines of 20 pixels move the picture by 60. dx is in pixels already.
    viewport()->scroll(dx, dy * m_lineHeight);
}

void ResultList::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // A selection is of whole lines: the lines the rectangle touches, on screen or not.
    const QRect area = rect.normalized();
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    // In an empty list lineAt() would still answer 0, a line that does not exist.
    if (rows == 0 || columns == 0)
        return;
    // lineAt() clamps, so a rectangle reaching past either end of the list selects up to the first
    // or last line. The range runs over all columns, hidden ones included.
    const QItemSelection lines(m_model->index(lineAt(area.top()), 0),
                               m_model->index(lineAt(area.bottom()), columns - 1));
    selectionModel()->select(lines, command);
}

int ResultList::lineAt(int y) const
{
    const qint64 top = verticalScrollBar()->value();
    // Division in C++ rounds towards zero, so heights above the viewport are shifted first to
    // round down. With 20-pixel lines, y = -1 gives -20 / 20 = -1, the line just above the top
    // one, where a plain division would give 0.
    const qint64 line = top + (y >= 0 ? y / m_lineHeight : (y - m_lineHeight + 1) / m_lineHeight);
    // The upper bound is held at 0 for an empty list, since clamp() needs it to be no less than
    // the lower one.
    return static_cast<int>(std::clamp<qint64>(line, 0, std::max(0, m_model->rowCount() - 1)));
}

QRegion ResultList::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.model() != m_model)
            continue;
        // Covers the full width, whatever the columns, and is then cut to the viewport, so a
        // selection reaching far off screen adds no more than what can be seen.
        const QRect lines(0, rowViewportPosition(range.top()), shown.width(),
                          (range.bottom() - range.top() + 1) * m_lineHeight);
        region += lines.intersected(shown);
    }
    return region;
}

// The option is taken by value: state set for this cell must not carry over to the next one, which
// paintEvent() paints from the same option.
void ResultList::paintCell(QPainter &painter, QStyleOptionViewItem option, const QModelIndex &index)
{
    if (selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (option.state & QStyle::State_Enabled) {
        // In an enabled list, a cell the model reports as disabled is still drawn in the disabled
        // colours.
        if (m_model->flags(index) & Qt::ItemIsEnabled) {
            option.palette.setCurrentColorGroup(QPalette::Normal);
        } else {
            option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        option.state |= QStyle::State_HasFocus;
    // The row's background goes first; drawn after the delegate, it could cover the text.
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

// Only the lines on screen are drawn, whatever the length of the list.
void ResultList::paintEvent(QPaintEvent *event)
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows == 0 || columns == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect dirty = event->rect().intersected(viewport()->rect());
    if (dirty.isEmpty())
        return;
    // A dirty area wholly below the last line still yields that line, because lineAt() clamps. The
    // intersects() test in the loop then skips its cells, so nothing is drawn there.
    const int first = lineAt(dirty.top());
    const int last = lineAt(dirty.bottom());
    for (int row = first; row <= last; ++row) {
        const int y = rowViewportPosition(row);
        for (int column = 0; column < columns; ++column) {
            if (isColumnHidden(column))
                continue;
            const QRect cell(columnViewportPosition(column), y, columnWidth(column), m_lineHeight);
            if (!cell.intersects(dirty))
                continue;
            option.rect = cell;
            paintCell(painter, option, m_model->index(row, column));
        }
    }
}

void ResultList::setHoveredRow(int row)
{
    // The pointer sends many moves within one line; these cause no repaint.
    if (row == m_hoveredRow)
        return;
    const int left = m_hoveredRow;
    m_hoveredRow = row;
    const int width = viewport()->width();
    // Only the line left and the line entered need painting again. -1 stands for no line and is
    // passed over.
    for (const int line : {left, row}) {
        if (line >= 0)
            viewport()->update(0, rowViewportPosition(line), width, m_lineHeight);
    }
}

bool ResultList::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Over the empty space below the last line rowAt() gives -1, which removes the highlight.
        setHoveredRow(rowAt(static_cast<QHoverEvent *>(event)->position().toPoint().y()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHoveredRow(-1);
        break;
    default:
        break;
    }
    // The base class gets the event in every case, as it does its own viewport work with it,
    // tooltips included.
    return QAbstractItemView::viewportEvent(event);
}

QModelIndex ResultList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    const int rows = m_model->rowCount();
    // Handled before the check for rows, so the headings of an empty list can be scrolled too. The
    // current index is returned unchanged, so the line stays as it was. In a right-to-left layout
    // the step is reversed.
    if (cursorAction == MoveLeft || cursorAction == MoveRight) {
        QScrollBar *bar = horizontalScrollBar();
        const int step = cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep();
        bar->setValue(bar->value() + (isRightToLeft() ? -step : step));
        return current;
    }
    if (rows == 0)
        return {};
    // Without a current line, every move starts at the first line.
    if (!current.isValid())
        return m_model->index(0, 0);
    const int column = current.column();
    const int row = current.row();
    const int page = wholeLinesShown();
    int to = row;
    switch (cursorAction) {
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = rows - 1;
        break;
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MovePageUp:
        to = row - page;
        break;
    case MovePageDown:
        to = row + page;
        break;
    default:
        break;
    }
    return m_model->index(std::clamp(to, 0, rows - 1), column);
}

// A typed word finds a line by its first column, from the line after the current one.
void ResultList::keyboardSearch(const QString &search)
{
    const QModelIndex current = currentIndex();
    // The base class searches the column of the current index, so that index is moved to column 0
    // first. NoUpdate leaves the selection untouched.
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                          QItemSelectionModel::NoUpdate);
    QAbstractItemView::keyboardSearch(search);
}

void ResultList::selectRow(int row)
{
    // A row outside the list is ignored and the present selection stays.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    // scrollTo() carries out any pending layout first, so this also works straight after
    // showRows().
    scrollTo(index);
}

void ResultList::setColumns(const QList<ListColumn> &columns)
{
    QStringList headings;
    for (const ListColumn &column : columns)
        headings << column.heading;
    // Must precede the resizing below: the header has sections to resize only once the model has
    // its columns.
    m_model->setHeadings(headings);
    // A column is as wide as given, and wide enough for its whole heading; a column of no
    // width stays hidden.
    const QFontMetrics metrics = header()->fontMetrics();
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) + 2;
    for (int i = 0; i < columns.size(); ++i) {
        const int given = Twips::toPixels(columns.at(i).twips, this);
        const int heading = metrics.horizontalAdvance(columns.at(i).heading) + margins;
        // A column given 40 pixels whose heading needs 65 becomes 65 wide; one given 0 stays at 0,
        // however long its heading.
        header()->resizeSection(i, given > 0 ? std::max(given, heading) : given);
    }
}

void ResultList::clear()
{
    m_model->clear();
}

int ResultList::showRows(std::vector<QStringList> rows)
{
    // Counted before the move, after which the vector's contents can no longer be relied on.
    const int n = static_cast<int>(rows.size());
    m_model->setRowsInArrivalOrder(std::move(rows));
    return n;
}

int ResultList::showRows(TextRows rows)
{
    const int n = static_cast<int>(rows.size());
    m_model->setRowsInArrivalOrder(std::move(rows));
    return n;
}

int ResultList::showRows(std::unique_ptr<ListRows> rows)
{
    // Also read before the move, which leaves the pointer null.
    const int n = rows ? static_cast<int>(rows->size()) : 0;
    m_model->setRows(std::move(rows));
    return n;
}

int ResultList::selectedRow() const
{
    // A line is chosen when any of its cells is selected, however the selection was made.
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    return cells.isEmpty() ? -1 : cells.first().row();
}

QString ResultList::selectedText(int column) const
{
    const int row = selectedRow();
    // selectedRow() and the model's text() both count lines from the top, so the row is passed on
    // without turning it into an arrival index.
    return row < 0 ? QString() : m_model->text(row, column);
}
