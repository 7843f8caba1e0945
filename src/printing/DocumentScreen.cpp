#include "printing/DocumentScreen.h"

#include "ui/Validation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DocumentScreen::DocumentScreen(const QString &name, const QString &title,
                               const QList<DocumentSection> &sections,
                               const QList<Layout::Row> &rows)
    : Screen(name, title), m_rows(rows)
{
    Form::Builder form(this);
    for (const DocumentSection &section : sections) {
        QWidget *fields = section.boxHeadings.isEmpty()
                              ? buildColumns(section)
                              : Form::table(section.columns, section.boxHeadings);
        // Three outcomes: a bold heading is a label above bare fields, a missing heading leaves
        // the fields alone, and any other heading becomes a frame around them.
        if (section.boldHeading || section.heading.isEmpty()) {
            if (!section.heading.isEmpty()) {
                auto *heading = new QLabel(section.heading);
                QFont bold = heading->font();
                bold.setBold(true);
                heading->setFont(bold);
                form.add(heading);
            }
            form.add(fields);
        } else {
            auto *frame = new QGroupBox(section.heading);
            (new QVBoxLayout(frame))->addWidget(fields);
            form.add(frame);
        }
        // Fields without a label are left out, so a row can reach them only by control name.
        // Labels must be unique across the sections: a second insert of the same label replaces
        // the first.
        for (const QList<Form::Field> &column : section.columns)
            for (const Form::Field &field : column)
                if (!field.label.isEmpty())
                    m_controlByLabel.insert(field.label, field.name);
    }
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Stampa")),
            &QPushButton::clicked, this, &DocumentScreen::print);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    // A table that names a field the screen lacks is a fault of the program, found at once.
    for (const Layout::Row &row : m_rows)
        if (row.content == Layout::Content::Box || row.content == Layout::Content::List ||
            row.content == Layout::Content::Control || row.content == Layout::Content::TextBlock)
            if (!controlFor(row))
                qFatal("%s: no field \"%s\"", qPrintable(name), qPrintable(row.text));
}

QWidget *DocumentScreen::buildColumns(const DocumentSection &section)
{
    auto *host = new QWidget;
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QList<Form::Field> &column : section.columns) {
        // Each column is laid out by a builder of its own, then placed beside the others.
        auto *columnHost = new QWidget;
        Form::Builder builder(columnHost);
        QWidget *fields = builder.fields(column, section.pairsPerRow);
        // Beside other fields a box of several lines keeps to a few lines' height.
        if (section.pairsPerRow > 1 || section.columns.size() > 1)
            for (auto *multi : fields->findChildren<QPlainTextEdit *>())
                multi->setMaximumHeight(multi->fontMetrics().lineSpacing() * 4);
        // The margins go so that columns line up with the host, and the stretch keeps a short
        // column's fields at the top.
        builder.layout()->setContentsMargins(0, 0, 0, 0);
        builder.layout()->addStretch();
        layout->addWidget(columnHost, 0, Qt::AlignTop);
    }
    return host;
}

QWidget *DocumentScreen::controlFor(const Layout::Row &row) const
{
    const QString name =
        row.content == Layout::Content::Control ? row.text : m_controlByLabel.value(row.text);
    // An unknown label yields an empty name. It must not reach findChild(), where a null name
    // matches any child widget.
    return name.isEmpty() ? nullptr : findChild<QWidget *>(name);
}

QString DocumentScreen::valueOf(const Layout::Row &row) const
{
    return Validation::textOf(controlFor(row));
}

bool DocumentScreen::print()
{
    return Layout::printDocument(objectName(), m_rows + rowsAtPrinting(),
                                 [this](const Layout::Row &row) { return valueOf(row); });
}
