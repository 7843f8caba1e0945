#pragma once

#include "printing/Layout.h"
#include "ui/Form.h"
#include "ui/Screen.h"

#include <QHash>

// A group of fields under a heading.
struct DocumentSection
{
    QString heading;
    // Side by side, each filled top to bottom with `pairsPerRow` label/control pairs a row.
    QList<QList<Form::Field>> columns;
    int pairsPerRow = 1;
    bool boldHeading = false; // a bold title above the fields instead of a frame
    // Headings over the boxes of each row; a field with an empty label then joins the row of
    // the field before it (a service with its minimum and maximum).
    QStringList boxHeadings = {};
};

// The screen of every consent, certificate, report and estimate: fields from a field table,
// "Stampa" (Command1) prints the layout table under the letterhead as one page, "Esci"
// (Command2) closes. Nothing is read or stored; the values stay on screen after printing.
class DocumentScreen : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentScreen)

public:
    DocumentScreen(const QString &name, const QString &title,
                   const QList<DocumentSection> &sections, const QList<Layout::Row> &rows);

    const QList<Layout::Row> &rows() const { return m_rows; }
    // The text that a row stands for, taken from the screen at this moment.
    QString valueOf(const Layout::Row &row) const;
    // True when a page was printed.
    bool print();

protected:
    // Rows that the screen's data call for at the moment of printing, printed after the
    // table's own; none unless a document says otherwise.
    virtual QList<Layout::Row> rowsAtPrinting() const { return {}; }

private:
    QWidget *buildColumns(const DocumentSection &section);
    QWidget *controlFor(const Layout::Row &row) const;

    QList<Layout::Row> m_rows;
    QHash<QString, QString> m_controlByLabel;
};
