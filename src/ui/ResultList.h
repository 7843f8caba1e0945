#pragma once

#include "core/db/Database.h"
#include "core/db/ListRows.h"
#include "core/db/TextRows.h"
#include "ui/Twips.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyleOptionViewItem>

#include <vector>

// A result list: every row added stands above the rows already there, so the list shows the
// rows in the reverse of the order in which they were added. Adding a row costs the same at
// any length; the rows are kept in arrival order and presented back to front. The rows are
// kept as UTF-8 in one buffer (TextRows) and a cell becomes a QString only when the view asks
// for it, which it does for the lines on screen: a list of a hundred thousand clients takes a
// few megabytes. A long list can instead be shown from ListRows, which reads its rows by
// blocks when the view asks for them (see ListRows for why and how); its row count and every
// cell are exact all the same, read at once when asked for.
class ReverseRowsModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReverseRowsModel)

public:
    explicit ReverseRowsModel(QObject *parent = nullptr);

    void setHeadings(const QStringList &headings);
    void clear();
    void setRowsInArrivalOrder(std::vector<QStringList> rows);
    void setRowsInArrivalOrder(TextRows rows);
    void setRows(std::unique_ptr<ListRows> rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of a shown row (0 is the top line).
    QString text(int row, int column) const;
    // Where a shown row stands among the rows in the order they were given; -1 for no row.
    int arrivalIndex(int row) const;

private:
    // Rows added one by one go after the rows of a ListRows: those are read whole first.
    void readWhole();

    QStringList m_headings;
    TextRows m_rows;
    std::unique_ptr<ListRows> m_list;
};

struct ListColumn
{
    QString heading;
    int twips;
};

// The list view of every screen: report mode, whole-line selection, the line under the mouse
// highlighted, column widths given in twips. All of its lines have one height and it keeps
// nothing for a line: a line's place is its number times that height, so that showing a list
// costs the same at any length, a million lines as ten (a table view keeps an entry per line in
// its row headings, eight megabytes for a million lines, touched whenever a list is filled). It
// draws no grid and no row headings. The keys move from line to line as in a plain list: Home
// and End go to the first and last line, Page Up and Page Down by a screenful, the arrows left
// and right scroll sideways, typing finds a line by its first column.
class ResultList : public QAbstractItemView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultList)

public:
    explicit ResultList(const QString &objectName, QWidget *parent = nullptr);

    void setColumns(const QList<ListColumn> &columns);
    void clear();
    // Empties the list and shows these rows, given in the order a store returns them (the
    // list shows them in reverse). The number of rows.
    int showRows(std::vector<QStringList> rows);
    int showRows(TextRows rows);
    // The same for rows read on demand (nullptr shows no rows).
    int showRows(std::unique_ptr<ListRows> rows);

    int count() const { return m_model->rowCount(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    // The shown index of the selected line, or -1 when none is selected.
    int selectedRow() const;
    // The selected line's place among the rows in the order they were given (the order of a
    // store's answer), or -1 when none is selected.
    int selectedArrivalIndex() const { return m_model->arrivalIndex(selectedRow()); }
    QString selectedText(int column) const;
    // Makes a line the current and selected one.
    void selectRow(int row);

    static int twipsToPixels(int twips, const QWidget *widget)
    {
        return Twips::toPixels(twips, widget);
    }

    // The column headings.
    QHeaderView *header() const { return m_header; }
    // The line under the mouse pointer, or -1.
    int hoveredRow() const { return m_hoveredRow; }

    // Lines: every line is as high as the others.
    int rowHeight(int row = 0) const;
    int rowAt(int y) const;
    int rowViewportPosition(int row) const;
    // Columns, as the headings place them.
    int columnAt(int x) const { return m_header->logicalIndexAt(x); }
    int columnViewportPosition(int column) const;
    int columnWidth(int column) const { return m_header->sectionSize(column); }
    void setColumnWidth(int column, int width) { m_header->resizeSection(column, width); }
    bool isColumnHidden(int column) const { return m_header->isSectionHidden(column); }
    void setColumnHidden(int column, bool hide) { m_header->setSectionHidden(column, hide); }
    void hideColumn(int column) { setColumnHidden(column, true); }
    void showColumn(int column) { setColumnHidden(column, false); }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    int sizeHintForRow(int row) const override;
    void keyboardSearch(const QString &search) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitLineHeight();
    void setHoveredRow(int row);
    // Lines wholly inside the viewport (at least one).
    int wholeLinesShown() const;
    // The line at a height of the viewport, above or below it included, within the list.
    int lineAt(int y) const;
    void paintCell(QPainter &painter, QStyleOptionViewItem option, const QModelIndex &index);

    ReverseRowsModel *m_model;
    QHeaderView *m_header;
    int m_lineHeight = 1;
    int m_hoveredRow = -1;
};
