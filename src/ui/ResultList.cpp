#include "ui/ResultList.h"

#include "ui/Twips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

ReverseRowsModel::ReverseRowsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ReverseRowsModel::setHeadings(const QStringList &headings)
{
    beginResetModel();
    m_headings = headings;
    m_rows.clear();
    m_list.reset();
    endResetModel();
}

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
    rows.clear();
    rows.shrink_to_fit();
    compact.squeeze();
    setRowsInArrivalOrder(std::move(compact));
}

void ReverseRowsModel::setRowsInArrivalOrder(TextRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_list.reset();
    endResetModel();
}

void ReverseRowsModel::setRows(std::unique_ptr<ListRows> rows)
{
    beginResetModel();
    m_rows.clear();
    m_list = std::move(rows);
    endResetModel();
}

int ReverseRowsModel::rowCount(const QModelIndex &parent) const
{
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
    if (m_list)
        return m_list->cell(row, column);
    return m_rows.cell(index, column);
}

QVariant ReverseRowsModel::data(const QModelIndex &index, int role) const
{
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
    : QTableView(parent), m_model(new ReverseRowsModel(this))
{
    setObjectName(objectName);
    setModel(m_model);
    setItemDelegate(new LineDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false); // the tab key goes on to the next control
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true); // the line under the pointer is highlighted
    setAttribute(Qt::WA_Hover);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fitLineHeight();
}

// Every line as high as a line of text in the list's font, as a plain list draws it.
void ResultList::fitLineHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void ResultList::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLineHeight();
}

void ResultList::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    const int left = m_hoveredRow;
    m_hoveredRow = row;
    const int width = viewport()->width();
    for (const int line : {left, row}) {
        if (line >= 0)
            viewport()->update(0, rowViewportPosition(line), width, rowHeight(line));
    }
}

bool ResultList::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHoveredRow(rowAt(static_cast<QHoverEvent *>(event)->position().toPoint().y()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHoveredRow(-1);
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

QModelIndex ResultList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const int rows = m_model->rowCount();
    switch (cursorAction) {
    case MoveHome:
        return rows > 0 ? m_model->index(0, column) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? m_model->index(rows - 1, column) : QModelIndex();
    case MoveLeft:
    case MoveRight: {
        QScrollBar *bar = horizontalScrollBar();
        const int step = cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep();
        bar->setValue(bar->value() + (isRightToLeft() ? -step : step));
        return current;
    }
    case MoveNext:
    case MovePrevious:
        return QTableView::moveCursor(cursorAction == MoveNext ? MoveDown : MoveUp, modifiers);
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

// A typed word finds a line by its first column, from the line after the current one.
void ResultList::keyboardSearch(const QString &search)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(current.siblingAtColumn(0),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

void ResultList::setColumns(const QList<ListColumn> &columns)
{
    QStringList headings;
    for (const ListColumn &column : columns)
        headings << column.heading;
    m_model->setHeadings(headings);
    // A column is as wide as given, and wide enough for its whole heading; a column of no
    // width stays hidden.
    const QFontMetrics metrics = header()->fontMetrics();
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) + 2;
    for (int i = 0; i < columns.size(); ++i) {
        const int given = Twips::toPixels(columns.at(i).twips, this);
        const int heading = metrics.horizontalAdvance(columns.at(i).heading) + margins;
        header()->resizeSection(i, given > 0 ? std::max(given, heading) : given);
    }
}

void ResultList::clear()
{
    m_model->clear();
}

int ResultList::showRows(std::vector<QStringList> rows)
{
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
    return row < 0 ? QString() : m_model->text(row, column);
}
