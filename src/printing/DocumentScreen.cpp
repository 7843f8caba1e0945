#include "printing/DocumentScreen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
        QWidget *fields =
            section.boxHeadings.isEmpty() ? buildColumns(section) : buildRows(section);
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
        builder.layout()->setContentsMargins(0, 0, 0, 0);
        builder.layout()->addStretch();
        layout->addWidget(columnHost, 0, Qt::AlignTop);
    }
    return host;
}

QWidget *DocumentScreen::buildRows(const DocumentSection &section)
{
    auto *host = new QWidget;
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    const qsizetype boxes = section.boxHeadings.size();
    const int span = static_cast<int>(boxes) + 1;
    int base = 0;
    for (const QList<Form::Field> &column : section.columns) {
        for (qsizetype i = 0; i < boxes; ++i)
            grid->addWidget(new QLabel(section.boxHeadings[i]), 0, base + 1 + static_cast<int>(i));
        int row = 0;
        int box = 0;
        for (const Form::Field &field : column) {
            QLabel *label = nullptr;
            if (!field.label.isEmpty()) {
                ++row;
                box = 0;
                label = new QLabel(field.label);
                // As tall as a box, so that the caption stands level with its boxes even in a
                // row made tall by a box of several lines.
                label->setMinimumHeight(QLineEdit().sizeHint().height());
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                grid->addWidget(label, row, base, Qt::AlignTop);
            }
            QWidget *control = nullptr;
            if (field.kind == Form::Kind::Multi) {
                auto *multi = new QPlainTextEdit;
                multi->setTabChangesFocus(true);
                multi->setMaximumHeight(multi->fontMetrics().lineSpacing() * 3);
                control = multi;
            } else {
                control = new QLineEdit;
            }
            control->setObjectName(field.name);
            // Room for an amount such as "1250,00" in every box of the table.
            control->setMinimumWidth(
                control->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")));
            // The label names its row and belongs to the row's first box.
            if (label)
                label->setBuddy(control);
            grid->addWidget(control, row, base + 1 + box++, Qt::AlignTop);
            Form::reset(host, field);
        }
        base += span;
    }
    return host;
}

QWidget *DocumentScreen::controlFor(const Layout::Row &row) const
{
    const QString name =
        row.content == Layout::Content::Control ? row.text : m_controlByLabel.value(row.text);
    return name.isEmpty() ? nullptr : findChild<QWidget *>(name);
}

QString DocumentScreen::valueOf(const Layout::Row &row) const
{
    QWidget *control = controlFor(row);
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *multi = qobject_cast<QPlainTextEdit *>(control))
        return multi->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QString();
}

bool DocumentScreen::print()
{
    return Layout::printDocument(objectName(), m_rows,
                                 [this](const Layout::Row &row) { return valueOf(row); });
}
