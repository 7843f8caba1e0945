#include "patients/WeightChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const QColor WeightChart::LineColour(0x1F, 0x4E, 0x9A);

WeightChart::WeightChart(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeightChart::setWeights(const QList<Weight> &weights)
{
    m_weights = weights;
    update();
}

QRectF WeightChart::plotArea(const QRectF &area, const QFontMetricsF &metrics)
{
    const double left = metrics.horizontalAdvance(QStringLiteral("0000,000 kg")) + 8;
    const double below = metrics.height() * 1.5;
    const double margin = metrics.height() / 2;
    return area.adjusted(left, margin, -margin - metrics.horizontalAdvance(QStringLiteral("00/")),
                         -below);
}

namespace {

// The range of the kilograms shown: the weights' own, widened so that one weight, or equal
// ones, stand in the middle.
std::pair<double, double> kgRange(const QList<Weight> &weights)
{
    const auto [lightest, heaviest] =
        std::minmax_element(weights.cbegin(), weights.cend(),
                            [](const Weight &a, const Weight &b) { return a.kg < b.kg; });
    double low = lightest->kg;
    double high = heaviest->kg;
    if (high - low < 0.001) {
        const double room = std::max(low * 0.1, 0.1);
        low -= room;
        high += room;
    }
    return {low, high};
}

} // namespace

QList<QPointF> WeightChart::points(const QList<Weight> &weights, const QRectF &plot)
{
    QList<QPointF> found;
    if (weights.isEmpty())
        return found;
    const auto [firstDay, lastDay] =
        std::minmax_element(weights.cbegin(), weights.cend(),
                            [](const Weight &a, const Weight &b) { return a.day < b.day; });
    const qint64 days = firstDay->day.daysTo(lastDay->day);
    const auto [low, high] = kgRange(weights);
    for (const Weight &weight : weights) {
        const double x = days > 0 ? plot.left() + plot.width() *
                                                      double(firstDay->day.daysTo(weight.day)) /
                                                      double(days)
                                  : plot.center().x();
        const double y = plot.bottom() - plot.height() * (weight.kg - low) / (high - low);
        found.append({x, y});
    }
    return found;
}

void WeightChart::draw(QPainter &painter, const QRectF &area, const QList<Weight> &weights)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(painter.font());
    const QRectF plot = plotArea(area, metrics);
    const double unit = std::max(1.0, metrics.height() / 12);
    painter.setPen(QPen(Qt::black, unit));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (weights.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Nessun peso registrato"));
        painter.restore();
        return;
    }
    const auto [low, high] = kgRange(weights);
    const QRectF labels(area.left(), plot.top() - metrics.height() / 2,
                        plot.left() - area.left() - 6, plot.height() + metrics.height());
    painter.drawText(labels, Qt::AlignRight | Qt::AlignTop,
                     Weights::kgText(high) + QStringLiteral(" kg"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignBottom,
                     Weights::kgText(low) + QStringLiteral(" kg"));
    const QRectF days(plot.left(), plot.bottom() + 2, plot.width(), metrics.height() * 1.5);
    const auto [firstDay, lastDay] =
        std::minmax_element(weights.cbegin(), weights.cend(),
                            [](const Weight &a, const Weight &b) { return a.day < b.day; });
    const QString format = QStringLiteral("dd/MM/yyyy");
    painter.drawText(days, Qt::AlignLeft | Qt::AlignVCenter, firstDay->day.toString(format));
    if (lastDay->day != firstDay->day)
        painter.drawText(days, Qt::AlignRight | Qt::AlignVCenter, lastDay->day.toString(format));

    const QList<QPointF> at = points(weights, plot);
    painter.setPen(QPen(LineColour, unit * 2));
    // Segments rather than one polyline: a long polyline's joins cost the stroker far more.
    QList<QLineF> segments;
    segments.reserve(at.size());
    for (qsizetype k = 1; k < at.size(); ++k)
        segments.append(QLineF(at[k - 1], at[k]));
    painter.drawLines(segments);
    // A dot on each weighing while the dots stand apart; a long history is its line alone.
    if (double(at.size()) * unit * 8 <= plot.width()) {
        painter.setBrush(LineColour);
        for (const QPointF &point : at)
            painter.drawEllipse(point, unit * 2.5, unit * 2.5);
    }
    painter.restore();
}

QSize WeightChart::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 60, metrics.height() * 12};
}

QSize WeightChart::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 40, metrics.height() * 12};
}

void WeightChart::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    draw(painter, QRectF(rect()), m_weights);
}
