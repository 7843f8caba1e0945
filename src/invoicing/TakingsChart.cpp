/*
 * Charts one day's invoices and adds them up. A run reads the invoices of a date and feeds each
 * issued one to the chart as a line followed by its amount, filling the total boxes in the same
 * pass. The chart only records segments and labels in its own coordinates; painting converts them
 * to pixels each time. The drawing calls share a current point, so their order decides where
 * things land.
 */
#include "invoicing/TakingsChart.h"

#include "core/Money.h"
#include "core/stores/Invoices.h"
#include "core/stores/StoredAmount.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Twips.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

const QColor TakingsChart::LineColour(0xFF, 0xFF, 0xFF);
// A mid grey on which both the white lines and the black amounts read clearly.
const QColor TakingsChart::Background(0x70, 0x80, 0x90);

TakingsChart::TakingsChart(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    // Qt fills the widget with the palette's Window colour before paintEvent() runs, so the
    // painting code draws no background itself.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Background);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

void TakingsChart::clear()
{
    m_current = QPointF(0, 0);
    m_segments.clear();
    m_labels.clear();
    update();
}

void TakingsChart::lineTo(const QPointF &to)
{
    m_segments.append({m_current, to});
    m_current = to;
    update();
}

void TakingsChart::print(const QString &text)
{
    m_labels.append({m_current, text});
    update();
}

// User y grows upwards and widget y downwards, hence the subtraction: on an area of 600 by 300
// pixels the point (100, 250) falls at (60, 225).
QPointF TakingsChart::toWidget(const QPointF &user) const
{
    return {user.x() * width() / Extent, height() - user.y() * height() / Extent};
}

void TakingsChart::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(LineColour, 2));
    for (const Segment &segment : m_segments)
        painter.drawLine(toWidget(segment.from), toWidget(segment.to));
    painter.setPen(palette().color(QPalette::WindowText));
    const int ascent = painter.fontMetrics().ascent();
    // drawText() takes the baseline, so the font's ascent is added to bring the top left corner of
    // the text to the stored point.
    for (const Label &label : m_labels)
        painter.drawText(toWidget(label.at) + QPointF(0, ascent), label.text);
}

TakingsScreen::TakingsScreen(const QString &name, const QString &title, const QString &dateLabel)
    : Screen(name, title)
{
    using Form::Kind;
    Form::Builder form(this);
    form.fields({{dateLabel, QStringLiteral("Text1"), Kind::Line, Form::Today}});
    m_chart = new TakingsChart(QStringLiteral("Picture1"));
    m_chart->setFixedSize(Twips::toPixels(9720, m_chart), Twips::toPixelsHigh(4935, m_chart));
    form.add(m_chart);
    form.fields(
        {{QStringLiteral("Totale Incasso Giornaliero"), QStringLiteral("Text2"), Kind::ReadOnly},
         {QStringLiteral("Totale Fatture Annullate"), QStringLiteral("Text3"), Kind::ReadOnly}});
    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Esegui Grafico")),
            &QPushButton::clicked, this, &TakingsScreen::run);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);
    m_date = control<QLineEdit>(QStringLiteral("Text1"));
    m_total = control<QLineEdit>(QStringLiteral("Text2"));
    m_cancelled = control<QLineEdit>(QStringLiteral("Text3"));
}

void TakingsScreen::run()
{
    // Every run draws a chart of its own, from the bottom left corner.
    m_chart->clear();
    m_total->clear();
    m_cancelled->clear();
    const std::optional<QString> date = dateToFind();
    if (!date)
        return;

    bool failed = false;
    const QList<Invoice> invoices = Invoices::ofDate(m_db, *date, &failed);
    if (failed)
        return;
    if (invoices.isEmpty()) {
        Messages::notice(QStringLiteral("Nessuna Fattura trovata"));
        return;
    }
    // What was taken: the issued invoices of the day, drawn and added up; a cancelled one was
    // never paid, and its sum is shown apart. Past the nineteenth the points stand beyond the
    // right edge.
    double x = FirstX;
    AmountTotal total;
    AmountTotal cancelled;
    // The boxes stay empty when the date is refused, the read fails or nothing is found; zeros
    // appear only once there are invoices.
    m_total->setText(Money::text(0.0));
    m_cancelled->setText(Money::text(0.0));
    for (const Invoice &invoice : invoices) {
        // An invoice without a total counts as 0; if issued, it still gets a point.
        const double amount = invoice.total.value_or(0.0);
        if (invoice.state == Invoices::Cancelled) {
            cancelled.add(amount);
            m_cancelled->setText(Money::text(cancelled.value()));
            continue;
        }
        // The line comes first because print() writes at the point just reached. Issued amounts of
        // 120 and 80 give lines from (0, 0) to (100, 120) and on to (150, 80), with a total of
        // 200. Cancelled invoices leave no gap, since x moves only here.
        m_chart->lineTo(QPointF(x, amount));
        m_chart->print(Money::text(amount));
        x += StepX;
        total.add(amount);
        m_total->setText(Money::text(total.value()));
    }
}
